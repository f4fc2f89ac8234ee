#include "platform/Printing.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <memory>

namespace platform {

QString pdfPathForJob(const QString &jobTitle)
{
    const QString folder = qEnvironmentVariable("PANELUME_PRINT_TO_PDF");
    if (folder.isEmpty()) {
        return {};
    }
    QString name = jobTitle;
    // A title is free text; keep the file inside the folder whatever it says.
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32) {
            c = QLatin1Char('_');
        }
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        name = QStringLiteral("impressao");
    }
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

namespace {

std::unique_ptr<QPrinter> makePrinter(const QString &jobTitle)
{
    const QString pdf = pdfPathForJob(jobTitle);
    if (pdf.isEmpty() && QPrinterInfo::defaultPrinter().isNull()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobTitle);
    if (!pdf.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    }
    return printer;
}

} // namespace

bool printDocument(const QTextDocument &document, const QString &jobTitle)
{
    const std::unique_ptr<QPrinter> printer = makePrinter(jobTitle);
    if (!printer) {
        return false;
    }
    document.print(printer.get());
    return printer->printerState() != QPrinter::Error;
}

bool printImage(const QImage &image, const QString &jobTitle)
{
    const std::unique_ptr<QPrinter> printer = makePrinter(jobTitle);
    if (!printer || image.isNull()) {
        return false;
    }
    QPainter painter;
    if (!painter.begin(printer.get())) {
        return false;
    }
    const QRect page = painter.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    return painter.end();
}

} // namespace platform
