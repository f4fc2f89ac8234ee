/*
 * Checks how the notebook's page number becomes what an open pair of pages shows. A string of
 * moves is replayed on a model with a rendering after each one, so every turn starts from a state
 * that was already rendered. The table rows compare the last view with the model's getters, while
 * the later tests follow one model through clearing, a reload and random draws. The header line is
 * checked apart, without a page model.
 */
#include "notebook/PageModel.h"

#include "support/NamedCase.h"
#include "support/TestServices.h"

#include "store/TReceita.h"
#include "text/Random.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using notebook::PageView;
using testsupport::PrintTo;
using End = PageView::EndOfNotebook;
using Kind = PageView::Kind;

// A script of moves, one letter each, rendered after every move as the kernel does:
// l/r one page, </> ten pages, i index, o open from the cover, a<n> open at recipe n.
void play(notebook::PageModel &model, unsigned count, std::string_view moves)
{
    for (std::size_t k = 0; k < moves.size(); ++k) {
        switch (moves[k]) {
        case 'l':
            model.turnLeft();
            break;
        case 'r':
            model.turnRight();
            break;
        case '<':
            model.turnTenLeft();
            break;
        case '>':
            model.turnTenRight();
            break;
        case 'i':
            model.goToIndex();
            break;
        case 'o':
            model.openNotebook();
            break;
        case 'a': {
            int n = 0;
            // The digits are read by looking one ahead, so k stops on the last of them and the
            // loop's own ++k goes on to the next move: "a13r" opens at 13, then turns right. An a
            // without digits opens at recipe 0.
            while (k + 1 < moves.size() && moves[k + 1] >= '0' && moves[k + 1] <= '9') {
                n = n * 10 + (moves[++k] - '0');
            }
            model.openAtRecipe(n);
            break;
        }
        default:
            // FAIL returns from play alone; the calling test still goes on to its own checks.
            FAIL() << "unknown move " << moves[k];
        }
        model.render(count);
    }
}

struct TurnCase
{
    const char *name;
    unsigned count;
    std::string_view moves;
    int page; // after the last rendering
    Kind kind;
    bool showLeft, showRight;
    // Recipe indexes counted from zero. The left one is compared only on recipe pages and the
    // right one only when the right half is shown, so in the other rows these numbers have no
    // effect.
    unsigned left, right;
    End end;
};

// From page 2 on, a pair starts at recipe (page - 2) * 2, and the last page is 2 + count / 2. With
// 8 recipes that is page 6, whose left index 8 equals the count, so the end stands on the left.
// With 7 it is page 5: recipe 6 is shown and the end stands on the right. Opening at 12 or at 13
// gives 12 / 2 + 2 = 8 either way.
constexpr TurnCase turnCases[] = {
    {"nominal_first_pages", 8, "o", 0, Kind::FirstPages, false, false, 0, 0, End::None},
    {"nominal_index", 8, "or", 1, Kind::Index, false, false, 0, 0, End::None},
    {"nominal_first_recipe_pair", 8, "orr", 2, Kind::Recipes, true, true, 0, 1, End::None},
    {"nominal_n8_pair5_two_recipes", 8, "orrrrr", 5, Kind::Recipes, true, true, 6, 7, End::None},
    {"nominal_n8_pair6_end_on_left", 8, "orrrrrr", 6, Kind::Recipes, false, false, 8, 9,
     End::OnLeftHalf},
    {"nominal_n7_pair5_end_on_right", 7, "orrrrr", 5, Kind::Recipes, true, false, 6, 7,
     End::OnRightHalf},
    {"robust_n7_no_turn_past_the_end", 7, "orrrrrrr", 5, Kind::Recipes, true, false, 6, 7,
     End::OnRightHalf},
    {"robust_n0_recipes_page_is_the_end", 0, "orr", 2, Kind::Recipes, false, false, 0, 0,
     End::OnLeftHalf},
    {"robust_n0_ten_right_bounded", 0, "o>", 2, Kind::Recipes, false, false, 0, 0, End::OnLeftHalf},
    {"nominal_ten_right_from_index_bounded", 8, "or>", 6, Kind::Recipes, false, false, 8, 9,
     End::OnLeftHalf},
    {"nominal_ten_left_below_10_closes", 40, "orrrrr<", -1, Kind::Closing, false, false, 6, 7,
     End::None},
    {"nominal_ten_left_from_10_first_pages", 40, "o><", 0, Kind::FirstPages, false, false, 6, 7,
     End::None},
    {"nominal_left_from_first_pages_closes", 8, "ol", -1, Kind::Closing, false, false, 0, 0,
     End::None},
    {"nominal_reopen_starts_at_first_pages", 8, "olo", 0, Kind::FirstPages, false, false, 0, 0,
     End::None},
    {"nominal_open_at_13", 20, "oa13", 8, Kind::Recipes, true, true, 12, 13, End::None},
    {"nominal_open_at_12", 20, "oa12", 8, Kind::Recipes, true, true, 12, 13, End::None},
    {"nominal_index_clears_the_end", 7, "orrrrrir", 2, Kind::Recipes, true, true, 0, 1, End::None},
};

class PageTurns : public ::testing::TestWithParam<TurnCase>
{
};
// GoogleTest makes the row's name part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PageModel, PageTurns, ::testing::ValuesIn(turnCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(PageTurns, LandOnThePairTheRulesGive)
{
    const TurnCase &c = GetParam();
    notebook::PageModel model;
    play(model, c.count, c.moves);
    // Rendering again without a move shows the same pair.
    const PageView view = model.render(c.count);
    EXPECT_EQ(model.paginaAtual(), c.page);
    EXPECT_EQ(view.page, c.page);
    EXPECT_EQ(view.kind, c.kind);
    EXPECT_EQ(view.showLeft, c.showLeft);
    EXPECT_EQ(view.showRight, c.showRight);
    if (c.kind == Kind::Recipes) {
        EXPECT_EQ(view.left, c.left);
        EXPECT_EQ(model.receitaEsq(), c.left);
    }
    if (c.showRight) {
        EXPECT_EQ(view.right, c.right);
    }
    EXPECT_EQ(view.end, c.end);
    EXPECT_EQ(model.fimDoCaderno(), c.end != End::None);
}

// The value expected after each turn depends on the page rendered before it, so the turns can't be
// reordered or dropped one by one.
TEST(PageModel, RenderingClearsWhatThePreviousPairShowed)
{
    notebook::PageModel model;
    model.openNotebook();
    EXPECT_EQ(model.render(8).clear, PageView::Clear::FirstPages); // from the start state
    model.turnRight();
    EXPECT_EQ(model.render(8).clear, PageView::Clear::FirstPages);
    model.turnRight();
    EXPECT_EQ(model.render(8).clear, PageView::Clear::Index);
    model.turnRight();
    EXPECT_EQ(model.render(8).clear, PageView::Clear::Nothing); // recipe pair to recipe pair
    model.goToIndex();
    EXPECT_EQ(model.render(8).clear, PageView::Clear::BothRecipePages);
}

TEST(PageModel, AReloadKeepsThePageAndBoundsItToTheNewCount)
{
    // Pair 6 of 12 recipes; three are deleted (N = 9, last pair 6): recipe 8 is the last.
    notebook::PageModel model;
    // Recipe 8 lies on page 8 / 2 + 2 = 6.
    model.openAtRecipe(8);
    PageView view = model.render(12);
    ASSERT_EQ(view.page, 6);
    ASSERT_TRUE(view.showRight);
    view = model.render(9);
    // Page 6 still starts at recipe 8, but its right index 9 now equals the count, so the end
    // takes that half.
    EXPECT_EQ(view.page, 6);
    EXPECT_TRUE(view.showLeft);
    EXPECT_EQ(view.left, 8u);
    EXPECT_FALSE(view.showRight);
    EXPECT_EQ(view.end, End::OnRightHalf);
    // Down to 4 recipes: the page comes back to the last pair, which holds none.
    view = model.render(4);
    // The last page is now 2 + 4 / 2 = 4, and its left index (4 - 2) * 2 = 4 equals the count.
    EXPECT_EQ(view.page, 4);
    EXPECT_EQ(view.end, End::OnLeftHalf);
}

TEST(PageModel, RandomPageLiesBetweenTheIndexAndTheLastFullPair)
{
    testsupport::TestServices ts{"."};
    notebook::PageModel model;
    // With no recipes there is no pair to draw, which leaves the index.
    model.randomPage(0, ts.random);
    EXPECT_EQ(model.paginaAtual(), 1);
    for (std::int64_t second = 0; second < 200; ++second) {
        ts.clockSeconds = second;
        model.randomPage(7, ts.random);
        EXPECT_GE(model.paginaAtual(), 1);
        // Seven recipes fill pages 2 to 4; page 5 has recipe 6 beside the end, so a draw must stop
        // short of it.
        EXPECT_LE(model.paginaAtual(), 4);
    }
    // Reseeded from the clock: the same second draws the same pair.
    ts.clockSeconds = 77;
    model.randomPage(100, ts.random);
    const int drawn = model.paginaAtual();
    model.randomPage(100, ts.random);
    EXPECT_EQ(model.paginaAtual(), drawn);
    // The second draw set out from the page the first one gave, so with equal draws the previous
    // page equals the current one.
    EXPECT_EQ(model.paginaAnterior(), drawn);
}

TEST(PageModel, HeaderNamesCategoryRecipeAndPosition)
{
    testsupport::RecordingMessages messages;
    store::TReceita recipe;
    recipe.setName("Bolo");
    recipe.addCategory("Doces");
    // The position is passed counted from zero and printed counted from one: 6 becomes 7.
    EXPECT_EQ(notebook::recipeHeader(recipe, 6, 120, messages), "Doces :: Bolo (7/120)");
    EXPECT_TRUE(messages.shown.empty());
    store::TReceita bare;
    bare.setName("Sopa");
    // A recipe without a category gets a substitute in the header, and exactly one message reports
    // it.
    EXPECT_EQ(notebook::recipeHeader(bare, 0, 1, messages), "Geral[?] :: Sopa (1/1)");
    EXPECT_EQ(messages.shown.size(), 1u);
}

} // namespace
