#include "store/RecipeIndexEditor.h"
#include "store/TReceitas.h"

#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "text/Cp1252.h"
#include "text/Files.h"

#include <gtest/gtest.h>

namespace {

using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

store::BlockFields pudim()
{
    store::BlockFields f;
    f.name = "Pudim";
    f.categories = {"Doces", "Festas"};
    f.pictureFile = "pudim.jpg";
    f.pictureLeft = 2;
    f.pictureTop = 10;
    f.sizePair = "120;90";
    f.documentName = "pudim";
    f.textTop = 100;
    return f;
}

TEST(IndexEditor, ComposesTheWritersBlock)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(store::RecipeIndexEditor::composeBlock(pudim(), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[recName];Pudim;",
                         "[catName];Doces;",
                         "[catName];Festas;",
                         "[OBJ];[IMAGE];pudim.jpg;2;10;120;90;",
                         "[OBJ];[RICHTEXT];pudim;0;100;pagewidth;textheight;",
                     }));
    store::BlockFields noCategories = pudim();
    noCategories.categories.clear();
    ASSERT_TRUE(store::RecipeIndexEditor::composeBlock(noCategories, lines));
    EXPECT_EQ(lines.size(), 3u);
}

TEST(IndexEditor, RefusesTextsThatWouldBreakTheGrammar)
{
    const auto withName = [](std::string name) {
        store::BlockFields f = pudim();
        f.name = std::move(name);
        return f;
    };
    store::BlockFields badCategory = pudim();
    badCategory.categories.push_back("Doces;Salgados");
    store::BlockFields badPicture = pudim();
    badPicture.pictureFile = "a;b.jpg";
    for (const store::BlockFields &f :
         {withName("Bolo; de milho"), withName("Bolo\r\nx"), badCategory, badPicture}) {
        SCOPED_TRACE(f.name + " | " + f.pictureFile);
        std::vector<std::string> lines{"sentinel"};
        const text::Status status = store::RecipeIndexEditor::composeBlock(f, lines);
        EXPECT_EQ(status.kind(), text::Status::Kind::Invalid);
        EXPECT_NE(status.message().find(";"), std::string::npos);
        EXPECT_TRUE(lines.empty());
    }
}

TEST(IndexEditor, SizePairFollowsTheOrientation)
{
    EXPECT_EQ(store::sizePairFor(false, 300, 200), "120;90");
    EXPECT_EQ(store::sizePairFor(false, 200, 300), "90;120");
    EXPECT_EQ(store::sizePairFor(false, 250, 250), "120;120");
    EXPECT_EQ(store::sizePairFor(true, 300, 200), "real;real");
}

const char *threeRecipes = "preambulo\r\n"
                           "[recName];A;\r\n[catName];X;\r\n"
                           "[recName];B;\r\n[catName];Y;\r\nlinha estranha\r\n"
                           "[recName];C;\r\n[catName];Z;\r\n";

struct IndexFile
{
    IndexFile() : path(dir / "index.rdg"), editor(path) { writeBytes(path, threeRecipes); }
    TempDir dir;
    std::filesystem::path path;
    store::RecipeIndexEditor editor;
};

TEST(IndexEditor, ReplacingMovesTheEditedRecipeToTheEnd)
{
    IndexFile index;
    ASSERT_TRUE(index.editor.replaceBlock(0, {"[recName];A2;", "[catName];X;"}));
    EXPECT_EQ(readBytes(index.path), "preambulo\r\n"
                                     "[recName];B;\r\n[catName];Y;\r\nlinha estranha\r\n"
                                     "[recName];C;\r\n[catName];Z;\r\n"
                                     "[recName];A2;\r\n[catName];X;\r\n");
    // The collection numbers follow the file: the edited recipe is now number 2.
    std::filesystem::create_directories(index.dir / "dados/rdg");
    std::filesystem::copy_file(index.path, index.dir / "dados/rdg/index.rdg");
    testsupport::RecordingMessages messages;
    store::TReceitas recipes(index.dir.path(), messages);
    ASSERT_TRUE(recipes.load());
    EXPECT_EQ(recipes.indexOfName("A2"), 2);
}

TEST(IndexEditor, RemovingTakesForeignLinesAndKeepsThePreamble)
{
    IndexFile index;
    ASSERT_TRUE(index.editor.removeBlock(1));
    EXPECT_EQ(readBytes(index.path), "preambulo\r\n[recName];A;\r\n[catName];X;\r\n"
                                     "[recName];C;\r\n[catName];Z;\r\n");
    ASSERT_TRUE(index.editor.removeBlock(1)); // the last block, to the end of the file
    EXPECT_EQ(readBytes(index.path), "preambulo\r\n[recName];A;\r\n[catName];X;\r\n");
    ASSERT_TRUE(index.editor.removeBlock(0));
    EXPECT_EQ(readBytes(index.path), "preambulo\r\n");
}

TEST(IndexEditor, AppendingAddsAfterTheLastLine)
{
    IndexFile index;
    writeBytes(index.path, "[recName];A;"); // no final line end
    ASSERT_TRUE(index.editor.appendBlock({"[recName];B;"}));
    EXPECT_EQ(readBytes(index.path), "[recName];A;\r\n[recName];B;\r\n");
}

TEST(IndexEditor, FailuresLeaveTheFileByteForByte)
{
    IndexFile index;
    EXPECT_EQ(index.editor.removeBlock(3).kind(), text::Status::Kind::NotFound);
    EXPECT_EQ(index.editor.replaceBlock(-1, {"x"}).kind(), text::Status::Kind::NotFound);
    EXPECT_EQ(readBytes(index.path), threeRecipes);

    index.editor.setCommitCheckForTesting([](const std::filesystem::path &) { return false; });
    const text::Status status = index.editor.replaceBlock(0, {"[recName];A2;"});
    const text::Status appended = index.editor.appendBlock({"[recName];D;"});
    index.editor.setCommitCheckForTesting(nullptr);
    EXPECT_EQ(status.kind(), text::Status::Kind::NoSpace);
    EXPECT_EQ(appended.kind(), text::Status::Kind::NoSpace);
    EXPECT_EQ(readBytes(index.path), threeRecipes);

    store::RecipeIndexEditor missing(index.dir / "missing.rdg");
    EXPECT_EQ(missing.appendBlock({"x"}).kind(), text::Status::Kind::NotFound);
    EXPECT_FALSE(std::filesystem::exists(index.dir / "missing.rdg"));
}

} // namespace
