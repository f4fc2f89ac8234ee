#include "notebook/BookOutline.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {

using notebook::BookOutline;

// A PDF of two pages, as Qt writes it.
std::filesystem::path twoPages(const testsupport::TempDir &dir)
{
    const std::filesystem::path path = dir / "rascunho.pdf";
    QPdfWriter writer(QString::fromStdString(path.string()));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("um"));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("dois"));
    painter.end();
    return path;
}

// What cannot be completed is refused whole: a reason, and nothing handed on as a book.
TEST(BookOutline, RefusesWhatItCannotCompleteAndWritesNothing)
{
    testsupport::TempDir dir;
    const std::filesystem::path pdf = twoPages(dir);
    testsupport::writeBytes(dir / "nada.pdf", "isto n\xE3o \xE9 um PDF");
    struct Case
    {
        const char *name;
        std::filesystem::path input;
        BookOutline::Link link;
        bool readOnlyOutput;
    };
    for (const Case &c : {Case{"link to a page the document lacks", pdf, {1, {}, 3}, false},
                          Case{"link on a page the document lacks", pdf, {0, {}, 1}, false},
                          Case{"not a PDF", dir / "nada.pdf", {1, {}, 1}, false},
                          Case{"output refuses writing", pdf, {1, {}, 2}, true}}) {
        SCOPED_TRACE(c.name);
        BookOutline outline;
        outline.metadata = {QStringLiteral("Livro"), QString(), QStringLiteral("Panelume"),
                            QDateTime::currentDateTimeUtc()};
        outline.links.push_back(c.link);
        QByteArray written;
        QBuffer output(&written);
        ASSERT_TRUE(output.open(c.readOnlyOutput ? QIODevice::ReadOnly : QIODevice::WriteOnly));
        EXPECT_FALSE(outline.write(QString::fromStdString(c.input.string()), output).isEmpty());
        if (!c.readOnlyOutput) {
            EXPECT_TRUE(written.isEmpty()); // nothing is written before everything is in place
        }
    }
}

} // namespace
