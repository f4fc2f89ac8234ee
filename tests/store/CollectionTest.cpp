#include "store/TReceitas.h"

#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"
#include "text/Random.h"

#include <gtest/gtest.h>

namespace {

using testsupport::cp1252;

using testsupport::TempDir;

std::string fixture(std::string_view name)
{
    return testsupport::readBytes(testsupport::dataPath("store") / name);
}

struct Notebook
{
    explicit Notebook(std::string_view index) : recipes(dir.path(), messages)
    {
        testsupport::makeInstallation(dir.path(), index);
    }
    TempDir dir;
    testsupport::RecordingMessages messages;
    store::TReceitas recipes;
};

TEST(Collection, LoadsRecordsCategoriesAndObjects)
{
    Notebook notebook(fixture("three_recipes.rdg"));
    ASSERT_TRUE(notebook.recipes.load());
    const store::TReceitas &r = notebook.recipes;
    ASSERT_EQ(r.getCount(), 3u);
    EXPECT_EQ(r.getRecipe(0).getName(), cp1252("Bolo de Fubá"));
    EXPECT_EQ((r.getRecipe(1).getCategories()),
              (std::vector<std::string>{cp1252("Pães"), "bolos"}));
    EXPECT_EQ(r.getRecipe(2).getImage(0), "[OBJ];[IMAGE];caldo.jpg;2;10;90;120;");
    EXPECT_EQ(r.getRecipe(2).getRichText(0), "[OBJ];[RICHTEXT];caldo;0;100;pagewidth;textheight;");
    // The notebook keeps a category as first written, blanks included.
    EXPECT_EQ(r.getCategories(),
              (std::vector<std::string>{"Bolos", "Doces", cp1252("Pães"), "  bolos  ", "Sopas"}));
}

TEST(Collection, CategoryLookupIgnoresCaseAndTrimsItsArgument)
{
    Notebook notebook(fixture("three_recipes.rdg"));
    ASSERT_TRUE(notebook.recipes.load());
    EXPECT_EQ(notebook.recipes.getRecipesOfCategory("BOLOS"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(notebook.recipes.getRecipesOfCategory("  bolos  "),
              (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(notebook.recipes.getRecipesOfCategory("Sopas"), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(notebook.recipes.getRecipesOfCategory("Bebidas").empty());
}

TEST(Collection, OddLinesFollowTheGrammar)
{
    Notebook notebook(fixture("odd_lines.rdg"));
    ASSERT_TRUE(notebook.recipes.load());
    const store::TReceitas &r = notebook.recipes;
    // Six lines hold the marker somewhere; three start a record, the rest stay empty.
    ASSERT_EQ(r.getCount(), 6u);
    EXPECT_EQ(r.getRecipe(0).getName(), "A");
    EXPECT_EQ((r.getRecipe(0).getCategories()), (std::vector<std::string>{"Carnes"}));
    EXPECT_EQ(r.getRecipe(0).countImages(), 1); // the picture named "[recName].jpg"
    EXPECT_EQ(r.getRecipe(1).getName(), "");
    EXPECT_EQ(r.getRecipe(2).getName(), cp1252("Linha com CR só"));
    EXPECT_EQ((r.getRecipe(2).getCategories()), (std::vector<std::string>{"Aves"}));
    for (int n = 3; n < 6; ++n) {
        EXPECT_EQ(r.getRecipe(n).getName(), "");
        EXPECT_EQ(r.getRecipe(n).countCategories() + r.getRecipe(n).countImages(), 0);
    }
    // Lines before the first recipe belong to none.
    EXPECT_EQ(r.getCategories(), (std::vector<std::string>{"Carnes", "", "Aves"}));
}

TEST(Collection, EmptyAndMarkerlessFilesLoadAsEmptyNotebooks)
{
    for (std::string_view index : {std::string_view(""), std::string_view("\r\n\n\r"),
                                   std::string_view("[catName];X;\r\n[OBJ];[IMAGE];a;1;1;1;1;")}) {
        Notebook notebook(index);
        ASSERT_TRUE(notebook.recipes.load());
        EXPECT_EQ(notebook.recipes.getCount(), 0u);
        EXPECT_TRUE(notebook.recipes.getCategories().empty());
    }
}

TEST(Collection, LongLinesAndBinaryBytesLoad)
{
    std::string index = "[recName];" + std::string(1 << 20, 'x') + ";\r\n";
    for (int b = 0; b < 256; ++b) {
        index.push_back(static_cast<char>(b));
    }
    index += "\r\n[catName];" + std::string(100000, ';') + "\r\n";
    Notebook notebook(index);
    ASSERT_TRUE(notebook.recipes.load());
    EXPECT_EQ(notebook.recipes.getCount(), 1u);
    EXPECT_EQ(notebook.recipes.getRecipe(0).getName().size(), 1u << 20);
}

TEST(Collection, AnUnreadableIndexFailsAndKeepsTheLoadedNotebook)
{
    Notebook notebook(fixture("three_recipes.rdg"));
    ASSERT_TRUE(notebook.recipes.load());
    std::filesystem::remove(notebook.dir / "dados/rdg/index.rdg");
    const text::Status status = notebook.recipes.load();
    EXPECT_EQ(status.kind(), text::Status::Kind::NotFound);
    EXPECT_NE(status.message().find("index.rdg"), std::string::npos);
    EXPECT_EQ(notebook.recipes.getCount(), 3u);
}

TEST(Collection, LookupsByNameFindTheFirstAndFallBackToZero)
{
    Notebook notebook("[recName];Bolo;\r\n[recName];Pudim;\r\n[catName];Doces;\r\n"
                      "[OBJ];[IMAGE];p.jpg;0;0;1;1;\r\n[OBJ];[RICHTEXT];p;0;1;1;1;\r\n"
                      "[recName];Pudim;\r\n");
    testsupport::RecordingMessages &messages = notebook.messages;
    ASSERT_TRUE(notebook.recipes.load());
    EXPECT_EQ(notebook.recipes.indexOfName("Pudim"), 1);
    EXPECT_TRUE(notebook.recipes.existsName("Bolo"));
    EXPECT_FALSE(notebook.recipes.existsName("bolo"));
    EXPECT_TRUE(messages.shown.empty());

    EXPECT_EQ(notebook.recipes.indexOfName("pudim"), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], " ERROR :: Impossível obter receita :: Nome da Receita=pudim"
                                 "\n\nRetornando [receita 0]\n\nESTA RECEITA FOI EXCLUÍDA.");
    EXPECT_EQ(messages.exitRequests, 0);
}

TEST(Collection, CopyRecipeFillsTheTargetInOrder)
{
    Notebook notebook("[recName];Pudim;\r\n[catName];Doces;\r\n[catName];Festas;\r\n"
                      "[OBJ];[IMAGE];p.jpg;0;0;1;1;\r\n[OBJ];[RICHTEXT];p;0;1;1;1;\r\n");
    testsupport::RecordingMessages &messages = notebook.messages;
    ASSERT_TRUE(notebook.recipes.load());
    store::TReceita target;
    target.addCategory("Antiga");
    notebook.recipes.copyRecipe("Pudim", target);
    EXPECT_EQ(target.getName(), "Pudim");
    EXPECT_EQ((target.getCategories()), (std::vector<std::string>{"Doces", "Festas"}));
    EXPECT_EQ(target.countImages(), 1);
    EXPECT_EQ(target.countRichTexts(), 1);

    notebook.recipes.copyRecipe("Ausente", target);
    EXPECT_EQ(target.getName(), "Pudim");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], " ERROR :: Impossível obter receita :: Nome da Receita=Ausente"
                                 "\n\nApplication Will Exit");
    EXPECT_EQ(messages.exitRequests, 1);
}

TEST(Collection, GetRecipeOutOfRangeAsksToExitAndAnswersRecordZero)
{
    Notebook notebook("[recName];Primeira;\r\n[recName];Segunda;\r\n");
    testsupport::RecordingMessages &messages = notebook.messages;
    ASSERT_TRUE(notebook.recipes.load());
    EXPECT_EQ(notebook.recipes.getRecipe(-1).getName(), "Primeira");
    EXPECT_EQ(notebook.recipes.getRecipe(2).getName(), "Primeira");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0],
              " ERROR :: Impossível obter receita :: nR > nReceitas\n\nApplication Will Exit");
    EXPECT_EQ(messages.exitRequests, 2);

    Notebook empty("");
    ASSERT_TRUE(empty.recipes.load());
    EXPECT_EQ(empty.recipes.getRecipe(0).getName(), "");
}

class FakeBar : public store::ProgressBar
{
public:
    void setMaximum(int m) override { maximum = m; }
    void setPosition(int p) override { pos = std::min(p, maximum); }
    int position() const override { return pos; }
    int maximum = 100;
    int pos = -1;
};

class FakeSplash : public store::SplashImage
{
public:
    explicit FakeSplash(const FakeBar &bar) : m_bar(bar) {}
    void showPicture(const std::filesystem::path &picture) override
    {
        changedAt.push_back(m_bar.position());
        pictures.push_back(picture.filename().string());
    }
    std::vector<int> changedAt;
    std::vector<std::string> pictures;

private:
    const FakeBar &m_bar;
};

// The loading window shows pictures of the notebook's recipes: ".jpg" pictures the index
// names, never one outside the picture folder.
TEST(Collection, SplashPictureChangesAtTheFirstRecipeAndEvery200)
{
    const char *const named[] = {"a.jpg", "B.JPG", "c.png", "../x.jpg", "sub/y.jpg", "z\\w.jpg"};
    std::string index;
    for (int i = 0; i < 450; ++i) {
        index += "[recName];R" + std::to_string(i) + ";\r\n[catName];C;\r\n";
        index += std::string("[OBJ];[IMAGE];") + named[i % 6] + ";0;0;10;10;\r\n";
    }
    Notebook notebook(index);
    FakeBar bar;
    FakeSplash splash(bar);
    int seconds = 0;
    text::Random random([&seconds] { return seconds++; });
    notebook.recipes.setProgressDisplay(&splash, &bar, &random);
    ASSERT_TRUE(notebook.recipes.load());

    EXPECT_EQ(bar.maximum, 450);
    EXPECT_EQ(bar.position(), 450);
    EXPECT_EQ(splash.changedAt, (std::vector<int>{1, 200, 400}));
    for (const auto &picture : splash.pictures) {
        EXPECT_TRUE(picture == "a.jpg" || picture == "B.JPG") << picture;
    }

    // An index that names no such picture changes nothing, and the bar still moves;
    // without a bar nothing is shown.
    Notebook withoutPictures("[recName];R;\r\n[OBJ];[IMAGE];a.png;0;0;1;1;\r\n"
                             "[recName];S;\r\n[OBJ];[RICHTEXT];a.jpg;0;0;1;1;\r\n");
    FakeBar otherBar;
    FakeSplash otherSplash(otherBar);
    withoutPictures.recipes.setProgressDisplay(&otherSplash, &otherBar, &random);
    ASSERT_TRUE(withoutPictures.recipes.load());
    EXPECT_TRUE(otherSplash.changedAt.empty());
    EXPECT_EQ(otherBar.position(), 2);
    splash.changedAt.clear();
    notebook.recipes.setProgressDisplay(&splash, nullptr, &random);
    ASSERT_TRUE(notebook.recipes.load());
    EXPECT_TRUE(splash.changedAt.empty());
}

} // namespace
