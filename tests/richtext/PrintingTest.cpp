#include "platform/widgets/Printing.h"

#include "platform/InstallPaths.h"
#include "support/CheckedDialogs.h"
#include "support/QtPath.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"
#include "text/Status.h"

#include <QImage>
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
}

} // namespace
