#include "store/IndexFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace index = store::index;
using index::LineKind;

TEST(IndexFormat, ReadsEachKindOfLineByItsExactMarker)
{
    struct Case
    {
        std::string_view line;
        LineKind kind;
        std::string_view value;
    };
    const Case cases[] = {
        {"[recName];P\xE3o de queijo;", LineKind::Recipe, "P\xE3o de queijo"},
        {"[recName];Sem fim", LineKind::Recipe, "Sem fim"},
        {"[recName]", LineKind::Recipe, ""},
        {"[recName];;", LineKind::Recipe, ""},
        {"[catName];Doces;", LineKind::Category, "Doces"},
        {"[OBJ];[IMAGE];bolo.jpg;2;10;120;90;", LineKind::Image, "bolo.jpg"},
        {"[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;", LineKind::RichText, "bolo"},
        {"[OBJ];[IMAGE]", LineKind::Image, ""},
        {"[OBJ];[SOM];bolo.wav;", LineKind::Object, "bolo.wav"},
        // Markers are compared exactly, as the old programs did: nothing trimmed, case kept.
        {" [recName];Bolo;", LineKind::Other, ""},
        {"[recname];Bolo;", LineKind::Other, ""},
        {"[recNameX];Bolo;", LineKind::Other, ""},
        {"[OBJ] ;[IMAGE];bolo.jpg;", LineKind::Other, ""},
        {"[OBJ];[image];bolo.jpg;", LineKind::Object, "bolo.jpg"},
        {"", LineKind::Other, ""},
        {"texto solto", LineKind::Other, ""},
    };
    for (const Case &c : cases) {
        const index::Line read = index::readLine(c.line);
        EXPECT_EQ(read.kind, c.kind) << c.line;
        EXPECT_EQ(read.value, c.value) << c.line;
        EXPECT_EQ(index::startsRecipe(c.line), c.kind == LineKind::Recipe) << c.line;
    }
}

TEST(IndexFormat, ComposedLinesAreTheFilesBytesAndReadBack)
{
    std::string file;
    index::appendLine(file, index::recipeLine("P\xE3o"));
    index::appendLine(file, index::categoryLine("Massas"));
    index::appendLine(file, index::imageLine("pao.jpg", 2, 10, "real;real"));
    index::appendLine(file, index::richTextLine("pao", 0, 140));
    EXPECT_EQ(file, "[recName];P\xE3o;\r\n"
                    "[catName];Massas;\r\n"
                    "[OBJ];[IMAGE];pao.jpg;2;10;real;real;\r\n"
                    "[OBJ];[RICHTEXT];pao;0;140;pagewidth;textheight;\r\n");

    EXPECT_EQ(index::readLine(index::recipeLine("P\xE3o")).value, "P\xE3o");
    const std::string composed = index::imageLine("pao.jpg", 2, 10, "120;90");
    const index::Line picture = index::readLine(composed); // views into `composed`
    EXPECT_EQ(picture.kind, LineKind::Image);
    EXPECT_EQ(picture.value, "pao.jpg");
}

TEST(IndexFormat, FieldsRefuseSeparatorsAndLineBreaks)
{
    EXPECT_TRUE(index::fitsField("Bolo de milho"));
    EXPECT_TRUE(index::fitsField(""));
    for (const std::string_view bad : {"a;b", "a\rb", "a\nb", ";"}) {
        EXPECT_FALSE(index::fitsField(bad)) << bad;
    }
}

TEST(IndexFormat, BlocksRunFromOneRecipeLineToTheNext)
{
    const std::vector<std::string> lines = {
        "[catName];Solta;", // before the first recipe: in no block
        "[recName];A;",
        "[catName];Doces;",
        "[recName];B;",
        "[recName];C;",
        "[OBJ];[RICHTEXT];c;0;100;pagewidth;textheight;",
    };
    const std::vector<index::Block> blocks = index::blocksOf(lines);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].begin, 1u);
    EXPECT_EQ(blocks[0].end, 3u);
    EXPECT_EQ(blocks[1].begin, 3u);
    EXPECT_EQ(blocks[1].end, 4u);
    EXPECT_EQ(blocks[2].begin, 4u);
    EXPECT_EQ(blocks[2].end, 6u);
    EXPECT_TRUE(index::blocksOf({"[catName];Solta;"}).empty());
}

} // namespace
