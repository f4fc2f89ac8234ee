#include "notebook/PageModel.h"

#include "store/TReceita.h"
#include "text/Random.h"

namespace notebook {

bool PageModel::turnRight()
{
    if (m_fimDoCaderno) {
        return false;
    }
    moveTo(m_paginaAtual + 1);
    return true;
}

void PageModel::goToIndex()
{
    moveTo(indexPage);
    m_fimDoCaderno = false;
}

void PageModel::randomPage(unsigned count, text::Random &random)
{
    m_paginaAnterior = m_paginaAtual;
    random.randomize();
    m_paginaAtual = static_cast<int>(random.below(count / 2u + 1u)) + 1;
    m_fimDoCaderno = false;
}

void PageModel::openAtRecipe(int recipe)
{
    moveTo(pageOfRecipe(recipe < 0 ? 0u : static_cast<unsigned>(recipe)));
}

PageView PageModel::render(unsigned count)
{
    PageView view;
    if (m_paginaAnterior == firstPages) {
        view.clear = PageView::Clear::FirstPages;
    } else if (m_paginaAnterior == indexPage) {
        view.clear = PageView::Clear::Index;
    } else if (m_paginaAtual <= indexPage) {
        view.clear = PageView::Clear::BothRecipePages;
    }

    if (m_paginaAtual < 0) {
        m_paginaAtual = closingPage;
    }
    const int last = lastPage(count);
    if (m_paginaAtual > last) {
        m_paginaAtual = last;
    }
    view.page = m_paginaAtual;

    if (m_paginaAtual == closingPage) {
        view.kind = PageView::Kind::Closing;
        return view;
    }
    if (m_paginaAtual == firstPages) {
        view.kind = PageView::Kind::FirstPages;
        return view;
    }
    if (m_paginaAtual == indexPage) {
        view.kind = PageView::Kind::Index;
        return view;
    }

    view.kind = PageView::Kind::Recipes;
    m_receitaEsq = static_cast<unsigned>(2 * m_paginaAtual - 4);
    view.left = m_receitaEsq;
    if (m_receitaEsq >= count) {
        m_fimDoCaderno = true;
        view.end = PageView::EndOfNotebook::OnLeftHalf;
        return view;
    }
    m_fimDoCaderno = false;
    view.showLeft = true;
    m_receitaDir = m_receitaEsq + 1;
    view.right = m_receitaDir;
    if (m_receitaDir >= count) {
        m_fimDoCaderno = true;
        view.end = PageView::EndOfNotebook::OnRightHalf;
        return view;
    }
    view.showRight = true;
    return view;
}

std::string recipeHeader(const store::TReceita &recipe, unsigned index, unsigned count,
                         store::Messages &messages)
{
    std::string header = recipe.getCategory(0, messages);
    header += " :: ";
    header += recipe.getName();
    header += " (" + std::to_string(index + 1u) + '/' + std::to_string(count) + ')';
    return header;
}

} // namespace notebook
