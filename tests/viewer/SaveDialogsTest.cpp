// The file each save dialog proposes: the recipe's or the notebook's name with the day's
// date, in the user's documents folder.

#include "notebook/BackupRestore.h"
#include "notebook/RecipeExport.h"
#include "platform/InstallPaths.h"
#include "platform/widgets/Printing.h"
#include "store/TReceita.h"
#include "viewer/book/BookPrint.h"

#include "support/NamedCase.h"
#include "support/NotebookBuilder.h"
#include "support/QtPath.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"
#include "support/TestServices.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fs = std::filesystem;
using notebook::ExportKind;
using testsupport::cp1252;
using testsupport::PrintTo;
using testsupport::qtPath;
using testsupport::writeBytes;

class SilentReport : public notebook::BackupReport
{
public:
    void statusChanged(const QString &) override {}
    void logCleared() override {}
    void logLineAdded(const QString &, const QString &) override {}
};

// A notebook signed by its owner, with one recipe whose name a file name cannot hold as it
// is; the clock at noon (UTC) of 18 December 2026, so the date holds in any time zone.
struct Notebook
{
    Notebook()
    {
        testsupport::makeInstallation(
            install.path(), testsupport::NotebookBuilder()
                                .recipeBlock(cp1252("Bolo 1/2: Fubá"), {"Doces"}, "bolo",
                                             "semilustracao.jpg")
                                .text());
        writeBytes(install / "dados/rdg/rtf/bolo.rtf", "{\\rtf1 Bolo\\par}");
        writeBytes(install / "dados/cfg/pertencea.rdg", cp1252("Maria Conceição\r\n"));
        ts.clockSeconds = 1797595200;
        ts.paths.setDocumentsDir(qtPath(documents.path()));
        recipe.setName(cp1252("Bolo 1/2: Fubá"));
        document.setPlainText(QStringLiteral("Bolo"));
    }

    testsupport::TempDir install;
    testsupport::TempDir documents;
    testsupport::TestServices ts{install.path()};
    store::TReceita recipe;
    QTextDocument document;
};

struct DialogCase
{
    const char *name;
    std::function<void(Notebook &)> ask; // shows the save dialog, which the test cancels
    const char *suggested;               // the file proposed in the documents folder
};

void exportAs(Notebook &n, ExportKind kind)
{
    EXPECT_EQ(notebook::RecipeExport(n.ts.services()).run(kind, {n.recipe, n.document, 300}),
              notebook::RecipeExport::Outcome::Cancelled);
}

const DialogCase dialogCases[] = {
    {"backup",
     [](Notebook &n) {
         SilentReport report;
         EXPECT_EQ(notebook::BackupRestore(n.ts.services(), report).realizarBackup(),
                   notebook::BackupRestore::Outcome::Cancelled);
     },
     "Caderno de receitas de Maria Conceição 2026-12-18.bkr"},
    {"html", [](Notebook &n) { exportAs(n, ExportKind::Html); }, "Bolo 1-2- Fubá 2026-12-18.html"},
    {"program", [](Notebook &n) { exportAs(n, ExportKind::Program); },
     "Bolo 1-2- Fubá 2026-12-18.exe"},
    {"rtf", [](Notebook &n) { exportAs(n, ExportKind::RichText); }, "Bolo 1-2- Fubá 2026-12-18.rtf"},
    {"txt", [](Notebook &n) { exportAs(n, ExportKind::PlainText); },
     "Bolo 1-2- Fubá 2026-12-18.txt"},
    {"jpg", [](Notebook &n) { exportAs(n, ExportKind::Picture); }, "Bolo 1-2- Fubá 2026-12-18.jpg"},
    {"book_pdf",
     [](Notebook &n) {
         const viewer::BookPrint::Outcome outcome =
             viewer::BookPrint(n.ts.services()).print({}, {});
         EXPECT_EQ(outcome.printed, platform::PrintOutcome::Cancelled);
     },
     "Caderno de receitas de Maria Conceição 2026-12-18.pdf"},
};

class SaveDialog : public ::testing::TestWithParam<DialogCase>
{
};
INSTANTIATE_TEST_SUITE_P(Viewer, SaveDialog, ::testing::ValuesIn(dialogCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(SaveDialog, ProposesTheNameAndDateInTheDocumentsFolder)
{
    if (GetParam().name == std::string_view("book_pdf") && platform::printerAvailable()) {
        GTEST_SKIP() << "a printer is installed: the book asks for no file";
    }
    Notebook n;
    n.ts.dialogs.saveFileNext(std::nullopt);
    GetParam().ask(n);
    const auto &prompts = n.ts.dialogs.prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts.front().file.suggestedPath,
              qtPath(n.documents.path()) + QLatin1Char('/') + QString::fromUtf8(GetParam().suggested));
    EXPECT_TRUE(n.ts.dialogs.allAnswersUsed());
}

} // namespace
