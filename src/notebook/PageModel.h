#pragma once

// Which page pair of the open notebook is shown and what it holds: the owner's page, the
// index, two recipes, or the end of the notebook. Pure arithmetic on the page number and
// the number of recipes; the notebook window renders what `render` decides.

#include <cstdint>
#include <string>

namespace store {
class Messages;
class TReceita;
} // namespace store

namespace text {
class Random;
}

namespace notebook {

// Page numbers of the notebook: -1 closing, 0 the owner's page, 1 the index, P >= 2 the
// recipe pair 2P - 4 and 2P - 3.
inline constexpr int closingPage = -1;
inline constexpr int firstPages = 0;
inline constexpr int indexPage = 1;

// What one rendering does, in the order the window applies it.
struct PageView
{
    enum class Clear { Nothing, FirstPages, Index, BothRecipePages };
    enum class Kind { Closing, FirstPages, Index, Recipes };
    enum class EndOfNotebook { None, OnLeftHalf, OnRightHalf };

    Clear clear = Clear::Nothing; // what the previous pair showed and must go first
    Kind kind = Kind::FirstPages;
    int page = 0; // after bounding
    // Recipe pages: which recipes are shown. With the end on the left half neither is; with
    // it on the right half only the left one is, and the right page is hidden.
    bool showLeft = false;
    bool showRight = false;
    unsigned left = 0;
    unsigned right = 0;
    EndOfNotebook end = EndOfNotebook::None;
};

class PageModel
{
public:
    int paginaAtual() const { return m_paginaAtual; }
    int paginaAnterior() const { return m_paginaAnterior; }
    unsigned receitaEsq() const { return m_receitaEsq; }
    unsigned receitaDir() const { return m_receitaDir; }
    bool fimDoCaderno() const { return m_fimDoCaderno; }

    // The last page pair of a notebook of `count` recipes.
    static int lastPage(unsigned count) { return static_cast<int>(count / 2u) + 2; }
    // The pair a recipe opens on.
    static int pageOfRecipe(unsigned recipe) { return static_cast<int>(recipe / 2u) + 2; }

    // The moves. Each changes the state only; the caller renders afterwards.
    void turnLeft() { moveTo(m_paginaAtual - 1); }
    // Does nothing at the end of the notebook; answers whether the page moved.
    bool turnRight();
    void turnTenLeft() { moveTo(m_paginaAtual - 10); }
    // Not held back by the end of the notebook: the rendering bounds the page.
    void turnTenRight() { moveTo(m_paginaAtual + 10); }
    void goToIndex();
    // A pair from 1 (the index) to count/2 + 1, drawn after reseeding from the clock.
    void randomPage(unsigned count, text::Random &random);
    // recipe: the number indexOfName answered.
    void openAtRecipe(int recipe);
    // Opening from the cover starts at the owner's page; the previous page is kept, so the
    // rendering clears what was shown when the notebook was last closed.
    void openNotebook() { m_paginaAtual = firstPages; }

    // Applies the rendering rules for a notebook of `count` recipes: bounds the page, sets
    // the recipes of the pair and the end-of-notebook flag, and says what to show.
    PageView render(unsigned count);

private:
    void moveTo(int page)
    {
        m_paginaAnterior = m_paginaAtual;
        m_paginaAtual = page;
    }

    int m_paginaAtual = 0;
    int m_paginaAnterior = 0;
    unsigned m_receitaEsq = 0;
    unsigned m_receitaDir = 0;
    bool m_fimDoCaderno = false;
};

// The header over a recipe page: "<first category> :: <name> (<index + 1>/<count>)", in
// Windows-1252. A recipe without categories gets the out-of-range message and its fallback.
std::string recipeHeader(const store::TReceita &recipe, unsigned index, unsigned count,
                         store::Messages &messages);

} // namespace notebook
