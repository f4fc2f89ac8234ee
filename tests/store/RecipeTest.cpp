#include "store/TReceita.h"

#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

namespace {

TEST(Recipe, AddCategoryTestsUntrimmedButStoresTrimmed)
{
    store::TReceita recipe;
    recipe.addCategory("Doces");
    recipe.addCategory("DOCES");  // same name in other case: nothing
    recipe.addCategory(" Doces"); // untrimmed text differs: a second, equal entry
    recipe.addCategory(text::utf8ToCp1252("  Pães "));
    EXPECT_EQ((recipe.getCategories()),
              (std::vector<std::string>{"Doces", "Doces", text::utf8ToCp1252("Pães")}));
    EXPECT_TRUE(recipe.hasCategory(text::utf8ToCp1252("PÃES")));
    EXPECT_FALSE(recipe.hasCategory(" Doces")); // no trimming here
}

TEST(Recipe, KeepsOnlyRichTextAndImageLinesAsTheyStand)
{
    store::TReceita recipe;
    recipe.addObject("[OBJ];[IMAGE];a.jpg;0;0;real;real;");
    recipe.addObject("[OBJ];[RICHTEXT];a;0;100;pagewidth;textheight;");
    recipe.addObject("[OBJ];[image];b.jpg;0;0;1;1;");
    recipe.addObject("[OBJ];[OBJ];c;");
    recipe.addObject("");
    ASSERT_EQ(recipe.countImages(), 1);
    ASSERT_EQ(recipe.countRichTexts(), 1);
    EXPECT_EQ(recipe.getImage(0), "[OBJ];[IMAGE];a.jpg;0;0;real;real;");
    EXPECT_EQ(recipe.getRichText(0), "[OBJ];[RICHTEXT];a;0;100;pagewidth;textheight;");

    recipe.setName("Bolo");
    recipe.clear();
    EXPECT_EQ(recipe.getName(), "Bolo");
    EXPECT_EQ(recipe.countImages() + recipe.countRichTexts() + recipe.countCategories(), 0);
}

TEST(Recipe, GetCategoryOutOfRangeAnswersGeralAfterAMessage)
{
    testsupport::RecordingMessages messages;
    store::TReceita recipe;
    EXPECT_EQ(recipe.getCategory(0, messages), "Geral[?]");
    recipe.addCategory("Sopas");
    EXPECT_EQ(recipe.getCategory(0, messages), "Sopas");
    EXPECT_EQ(recipe.getCategory(-1, messages), "Geral[?]");
    EXPECT_EQ(messages.shown,
              (std::vector<std::string>(2, "OUT OF RANGE ERROR :: categoria Out of Range")));
    EXPECT_EQ(messages.exitRequests, 0);
}

} // namespace

#include "store/ObjectLine.h"

namespace {

TEST(ObjectLine, ReadsNumbersAndKeywordsOfItsKind)
{
    store::ObjectLine o;
    ASSERT_TRUE(store::parseObjectLine("[OBJ];[IMAGE];bolo.jpg;2;10; Real ;90;", o));
    EXPECT_EQ(o.kind, store::ObjectLine::Kind::Image);
    EXPECT_EQ(o.file, "bolo.jpg");
    EXPECT_EQ(o.left, 2);
    EXPECT_EQ(o.top, 10);
    EXPECT_EQ(o.widthKind, store::ObjectLine::Size::Real);
    EXPECT_EQ(o.heightKind, store::ObjectLine::Size::Pixels);
    EXPECT_EQ(o.height, 90);

    ASSERT_TRUE(store::parseObjectLine("[OBJ];[RICHTEXT];bolo;0;100;PAGEWIDTH;textheight;", o));
    EXPECT_EQ(o.kind, store::ObjectLine::Kind::RichText);
    EXPECT_EQ(o.widthKind, store::ObjectLine::Size::PageWidth);
    EXPECT_EQ(o.heightKind, store::ObjectLine::Size::TextHeight);
}

TEST(ObjectLine, ReportsFieldsThatAreNoNumber)
{
    store::ObjectLine o;
    for (std::string_view line :
         {"[OBJ];[IMAGE];a.jpg;x;0;1;1;", "[OBJ];[IMAGE];a.jpg;0; 0 ;1;1;",
          "[OBJ];[IMAGE];a.jpg;0;0;pagewidth;1;", "[OBJ];[RICHTEXT];a;0;0;1;real;",
          "[OBJ];[IMAGE];a.jpg;0;0;99999999999;1;", "[OBJ];[IMAGE];a.jpg"}) {
        EXPECT_EQ(store::parseObjectLine(line, o).kind(), text::Status::Kind::Damaged) << line;
    }
    EXPECT_EQ(store::parseObjectLine("[OBJ];[image];a;0;0;1;1;", o).kind(),
              text::Status::Kind::Damaged);
}

} // namespace
