#include "platform/widgets/Printing.h"

#include "platform/InstallPaths.h"
#include "support/CheckedDialogs.h"
#include "support/QtPath.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"
#include "text/Status.h"

#include <QIODevice>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using testsupport::qtPath;

using platform::PrintOutcome;
using testsupport::readBytes;
using testsupport::TempDir;

// Puts PANELUME_PRINT_TO_PDF as the test wants it and back as it was.
class PrintToPdf
{
public:
    explicit PrintToPdf(const QByteArray &folder)
        : m_had(qEnvironmentVariableIsSet("PANELUME_PRINT_TO_PDF")),
          m_old(qgetenv("PANELUME_PRINT_TO_PDF"))
    {
        if (folder.isEmpty()) {
            qunsetenv("PANELUME_PRINT_TO_PDF");
        } else {
            qputenv("PANELUME_PRINT_TO_PDF", folder);
        }
    }
    ~PrintToPdf()
    {
        if (m_had) {
            qputenv("PANELUME_PRINT_TO_PDF", m_old);
        } else {
            qunsetenv("PANELUME_PRINT_TO_PDF");
        }
    }

private:
    bool m_had;
    QByteArray m_old;
};

std::vector<std::string> namesIn(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

PrintOutcome printBoth(bool image, platform::Dialogs &dialogs, text::Status *why = nullptr)
{
    QTextDocument document(QStringLiteral("Bolo de Fubá"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return image ? platform::printImage(picture, QStringLiteral("Receita"), dialogs, why)
                 : platform::printDocument(document, QStringLiteral("Receita"), dialogs, why);
}

class PrintingWithoutAPrinter : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (platform::printerAvailable()) {
            GTEST_SKIP() << "this machine has a printer; no job is sent to it";
        }
    }
};
INSTANTIATE_TEST_SUITE_P(Printing, PrintingWithoutAPrinter, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "image" : "text"; });

TEST_P(PrintingWithoutAPrinter, OffersToSaveAPdfFile)
{
    PrintToPdf unset("");
    TempDir out;
    testsupport::CheckedDialogs dialogs;
    dialogs.saveFileNext(qtPath(out / "receita"));
    EXPECT_EQ(printBoth(GetParam(), dialogs), PrintOutcome::SavedAsPdf);
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].file.filter, QStringLiteral("Documento PDF (*.pdf)|*.pdf"));
    EXPECT_TRUE(dialogs.prompts()[0].file.confirmOverwrite);
    // The name gets its extension; nothing else is left in the folder.
    EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{"receita.pdf"});
    EXPECT_TRUE(readBytes(out / "receita.pdf").starts_with("%PDF"));
}

TEST_P(PrintingWithoutAPrinter, CancelledOrUnwritableLeavesNoFile)
{
    PrintToPdf unset("");
    TempDir out;
    testsupport::CheckedDialogs dialogs;
    dialogs.saveFileNext(std::nullopt);
    EXPECT_EQ(printBoth(GetParam(), dialogs), PrintOutcome::Cancelled);
    dialogs.saveFileNext(qtPath(out / "falta" / "receita.pdf"));
    EXPECT_EQ(printBoth(GetParam(), dialogs), PrintOutcome::Failed);
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    // A file the user chose to replace is replaced whole.
    testsupport::writeBytes(out / "velho.PDF", "old");
    dialogs.saveFileNext(qtPath(out / "velho.PDF"));
    EXPECT_EQ(printBoth(GetParam(), dialogs), PrintOutcome::SavedAsPdf);
    EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{"velho.PDF"});
    EXPECT_TRUE(readBytes(out / "velho.PDF").starts_with("%PDF"));
}

TEST_P(PrintingWithoutAPrinter, AFolderThatCannotBeWrittenSaysWhy)
{
    PrintToPdf unset("");
    TempDir out;
    testsupport::ReadOnlyFolder folder(out / "travada");
    if (!folder.lock()) {
        GTEST_SKIP() << "no read-only folder can be made here";
    }
    testsupport::CheckedDialogs dialogs;
    dialogs.saveFileNext(qtPath(folder / "receita.pdf"));
    text::Status why;
    EXPECT_EQ(printBoth(GetParam(), dialogs, &why), PrintOutcome::Failed);
    EXPECT_EQ(why.kind(), text::Status::Kind::Permission) << why.message();
    EXPECT_EQ(why.item(), (folder / "receita.pdf").string());
    EXPECT_EQ(platform::withReason(QStringLiteral("Não foi possível imprimir a receita."), why),
              QStringLiteral("Não foi possível imprimir a receita: ")
                  + QString::fromStdString(why.reasonSentence()));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(Printing, PrintToPdfFolderNeedsNoDialog)
{
    TempDir out;
    PrintToPdf folder(QByteArray::fromStdString(out.path().string()));
    testsupport::CheckedDialogs dialogs;
    EXPECT_EQ(printBoth(false, dialogs), PrintOutcome::Printed);
    EXPECT_TRUE(dialogs.prompts().empty());
    EXPECT_TRUE(readBytes(out / "Receita.pdf").starts_with("%PDF"));
    EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{"Receita.pdf"});
}

// A long job under PANELUME_PRINT_TO_PDF: what the finishing step writes is what lands at
// the job's name, from the drawn file beside it; a cancel or a failure at any step leaves
// the former file as it was and nothing beside it.
struct PagesCase
{
    const char *name;
    platform::PagesDrawn drawn;
    bool finishingFails;
    PrintOutcome outcome;
};
const PagesCase pagesCases[] = {
    {"nominal_finished", platform::PagesDrawn::Done, false, PrintOutcome::Printed},
    {"robust_drawing_cancelled", platform::PagesDrawn::Cancelled, false, PrintOutcome::Cancelled},
    {"robust_drawing_failed", platform::PagesDrawn::Failed, false, PrintOutcome::Failed},
    {"robust_finishing_failed", platform::PagesDrawn::Done, true, PrintOutcome::Failed},
};
class PrintPages : public ::testing::TestWithParam<PagesCase>
{
};
INSTANTIATE_TEST_SUITE_P(Printing, PrintPages, ::testing::ValuesIn(pagesCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(PrintPages, PutsOnlyAFinishedPdfInPlace)
{
    TempDir out;
    PrintToPdf folder(QByteArray::fromStdString(out.path().string()));
    testsupport::writeBytes(out / "Livro.pdf", "old");
    testsupport::CheckedDialogs dialogs;
    int finishings = 0;
    text::Status why;
    const PrintOutcome outcome = platform::printPages(
        QStringLiteral("Livro"), QPageSize(QPageSize::A5), dialogs,
        [&](QPagedPaintDevice &device, bool toPrinter) {
            EXPECT_FALSE(toPrinter);
            QPainter painter(&device);
            painter.drawText(100, 100, QStringLiteral("Pudim"));
            painter.end();
            return GetParam().drawn;
        },
        &why,
        [&](const std::filesystem::path &drawn, const std::filesystem::path &target,
            QIODevice &complete) {
            ++finishings;
            EXPECT_EQ(target, out / "Livro.pdf");
            EXPECT_EQ(drawn.parent_path(), out.path()) << "drawn beside the target";
            const std::string bytes = readBytes(drawn);
            EXPECT_TRUE(bytes.starts_with("%PDF"));
            complete.write(bytes.data(), static_cast<qint64>(bytes.size()));
            complete.write("%acabado\n");
            return GetParam().finishingFails
                       ? text::Status::failure(text::Status::Kind::Other, "livro incompleto")
                       : text::Status();
        });

    EXPECT_EQ(outcome, GetParam().outcome);
    EXPECT_EQ(finishings, GetParam().drawn == platform::PagesDrawn::Done ? 1 : 0);
    EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{"Livro.pdf"});
    const std::string now = readBytes(out / "Livro.pdf");
    if (outcome == PrintOutcome::Printed) {
        EXPECT_TRUE(now.starts_with("%PDF"));
        EXPECT_TRUE(now.ends_with("%%EOF\n%acabado\n")) << now.substr(now.size() - 20);
    } else {
        EXPECT_EQ(now, "old");
    }
    if (GetParam().finishingFails) {
        EXPECT_EQ(why.message(), "livro incompleto");
    }
}

} // namespace
