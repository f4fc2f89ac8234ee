#pragma once

// What a reader of a PDF sees of it, through poppler's tools: the text of every page, laid
// out as on the page, and how much of a page shows a colour. Two books whose pages give the
// same text are laid out alike: pdftotext -layout puts each word in the column and on the
// line where the page has it.

#include "support/QtPath.h"
#include "support/TempDir.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>

namespace testsupport {

inline bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The text of every page, in order; empty when the file cannot be read.
inline QStringList pdfPageTexts(const std::filesystem::path &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), qtPath(pdf), QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    pages.removeLast(); // after the last page's form feed
    return pages;
}

// The share, from 0 to 1, of the pixels of page `page` (from 1) close to `colour`, the page
// rendered small; -1 when it cannot be rendered.
inline double shareOfColour(const std::filesystem::path &pdf, int page, const QColor &colour)
{
    TempDir dir;
    QProcess process;
    const QString number = QString::number(page);
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("12"),
                   QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                   QStringLiteral("-singlefile"), qtPath(pdf), qtPath(dir / "page")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return -1;
    }
    const QImage image = QImage(qtPath(dir / "page.png")).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        return -1;
    }
    long long close = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel(image.pixel(x, y));
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 60) {
                ++close;
            }
        }
    }
    return double(close) / (double(image.width()) * image.height());
}

} // namespace testsupport
