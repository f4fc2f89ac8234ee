#include "notebook/RecipeExport.h"

#include "platform/InstallPaths.h"
#include "richtext/RtfReader.h"
#include "store/TReceitas.h"
#include "support/QtPath.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/TextBytes.h"
#include "text/Strings.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

using testsupport::withUnixLineEndsTrimmed;

using testsupport::qtPath;

using testsupport::TempDir;

TEST(ExportedProgram, RunsByItselfAndShowsTheRecipesText)
{
    const std::filesystem::path bin = PANELUME_BIN_DIR;
    if (::access("/usr/bin/xvfb-run", X_OK) != 0
        || ::access((bin / "x11_copy_text").c_str(), X_OK) != 0) {
        GTEST_SKIP() << "needs xvfb-run and the X11 client library";
    }
    // The demo notebook beside the programs, only read; everything written goes below `out`.
    TempDir out;
    TempDir temporary;
    testsupport::TestServices ts(bin, qtPath(temporary.path()) + QLatin1Char('/'));
    store::TReceitas recipes(bin, ts.messages);
    ASSERT_TRUE(recipes.load().ok());
    const std::string name = "Bolo de Fub\xE1";
    ASSERT_TRUE(recipes.existsName(name));
    const store::TReceita &recipe = recipes.getRecipe(recipes.indexOfName(name));
    notebook::RecipeExport exporter(ts.services());
    const int width = notebook::RecipeExport::designTextWidth(recipe);
    const std::unique_ptr<QTextDocument> page = exporter.loadStoredDocument(recipe, width);
    ASSERT_NE(page, nullptr);

    // Exported from the notebook's flow, the save dialog answered and the program run on Yes.
    ts.dialogs.saveFileNext(qtPath(out / "bolo"));
    ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    ASSERT_EQ(exporter.run(notebook::ExportKind::Program, {recipe, *page, width}),
              notebook::RecipeExport::Outcome::Opened)
        << ts.dialogs.lastMessage().toStdString();
    const std::filesystem::path program = out / "bolo.exe";
    ASSERT_EQ(ts.desktop.started, QStringList{qtPath(program) + QLatin1Char(' ')});

    // The exported file run directly on a virtual screen; its text copied out of its window.
    // (libxkbcommon-x11 upsets AddressSanitizer's strndup check: see the Folheto test.)
    const char *asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string(asan != nullptr && *asan != '\0' ? asan + std::string(":") : "")
        + "intercept_strndup=0";
    const auto shown = testsupport::runProgram(
        "/usr/bin/env",
        {"-u", "QT_QPA_PLATFORM", "TMPDIR=" + temporary.path().string(),
         "ASAN_OPTIONS=" + asanOptions, "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
         (bin / "x11_copy_text").string(), "Receita Autoexecutável", program.string()});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;

    const std::string stored = testsupport::readBytes(
        bin / "dados/rdg/rtf" / (text::getField(2, recipe.getRichText(0), ';') + ".rtf"));
    const std::string expected = richtext::rtfToPlainText(stored).toStdString();
    ASSERT_NE(expected.find("Bolo de Fubá"), std::string::npos);
    EXPECT_EQ(withUnixLineEndsTrimmed(shown.out), withUnixLineEndsTrimmed(expected));
    // The program went away cleanly, taking the recipe it had unpacked with it.
    EXPECT_EQ(shown.err.find("did not close"), std::string::npos) << shown.err;
    for (const auto &entry : std::filesystem::directory_iterator(temporary.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("folheto-")) << entry.path();
    }
}

} // namespace
