#include "store/TReceitas.h"

#include "store/Messages.h"
#include "store/TStringTokenizer.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Random.h"
#include "text/Strings.h"

#include <algorithm>

namespace store {

namespace {

constexpr std::string_view recipeMarker = "[recName]";
constexpr int splashEvery = 200;

std::string notFoundMessage(std::string_view name, std::string_view tail)
{
    return text::utf8ToCp1252(" ERROR :: Impossível obter receita :: Nome da Receita=")
        + std::string(name) + text::utf8ToCp1252(tail);
}

} // namespace

TReceitas::TReceitas(std::filesystem::path installDir)
    : m_installDir(std::move(installDir))
{
}

void TReceitas::setProgressDisplay(SplashImage *image, ProgressBar *bar)
{
    m_splashImage = image;
    m_progressBar = bar;
}

std::filesystem::path TReceitas::indexPath() const
{
    return m_installDir / "dados" / "rdg" / "index.rdg";
}

Status TReceitas::load()
{
    std::string error;
    const std::optional<std::string> content = text::readFile(indexPath(), &error);
    if (!content) {
        return Status::failure(Status::Kind::ReadFailed, error);
    }
    std::vector<std::string_view> lines;
    lines.reserve(content->size() / 24);
    text::forEachLine(*content, [&lines](std::string_view line) { lines.push_back(line); });

    m_categories.clear();
    m_recipes.clear();

    // Any line holding the marker counts, wherever it stands; records past the last real
    // "[recName]" line stay empty.
    const auto count = std::count_if(lines.begin(), lines.end(), [](std::string_view line) {
        return line.find(recipeMarker) != std::string_view::npos;
    });
    m_recipes.resize(static_cast<std::size_t>(count));

    const std::filesystem::path pictureDir = m_installDir / "dados" / "rdg" / "img";
    std::vector<std::string> pictures;
    int nextPictureAt = 0;
    if (m_progressBar != nullptr) {
        m_progressBar->setPosition(0);
        m_progressBar->setMaximum(static_cast<int>(count));
        pictures = text::listFiles(pictureDir, "*.jpg");
    }

    long current = -1;
    for (const std::string_view line : lines) {
        const std::string_view kind = fieldView(line, 0);
        if (kind == recipeMarker) {
            ++current;
            m_recipes[static_cast<std::size_t>(current)].setName(std::string(fieldView(line, 1)));
            if (m_progressBar != nullptr) {
                m_progressBar->setPosition(m_progressBar->position() + 1);
                if (m_progressBar->position() >= nextPictureAt) {
                    if (!pictures.empty() && m_splashImage != nullptr) {
                        text::randomize();
                        const auto pick = text::randomBelow(static_cast<std::uint32_t>(pictures.size()));
                        m_splashImage->showPicture(pictureDir / text::diskName(pictures[pick]));
                    }
                    nextPictureAt += splashEvery;
                }
            }
        } else if (current < 0) {
            continue;
        } else if (kind == "[catName]") {
            const std::string_view category = fieldView(line, 1);
            m_recipes[static_cast<std::size_t>(current)].addCategory(category);
            const bool known = std::any_of(m_categories.begin(), m_categories.end(),
                                           [category](const std::string &c) {
                                               return text::equalsIgnoreCase(c, category);
                                           });
            if (!known) {
                m_categories.emplace_back(category);
            }
        } else if (kind == "[OBJ]") {
            m_recipes[static_cast<std::size_t>(current)].addObject(line);
        }
    }
    return {};
}

const TReceita &TReceitas::getRecipe(int nR) const
{
    if (static_cast<unsigned>(nR) < getCount()) {
        return m_recipes[static_cast<std::size_t>(nR)];
    }
    applicationWillExit(text::utf8ToCp1252(
        " ERROR :: Impossível obter receita :: nR > nReceitas\n\nApplication Will Exit"));
    static const TReceita none;
    return m_recipes.empty() ? none : m_recipes.front();
}

int TReceitas::indexOfName(std::string_view name) const
{
    for (std::size_t i = 0; i < m_recipes.size(); ++i) {
        if (m_recipes[i].getName() == name) {
            return static_cast<int>(i);
        }
    }
    messages().showMessage(notFoundMessage(
        name, "\n\nRetornando [receita 0]\n\nESTA RECEITA FOI EXCLUÍDA."));
    return 0;
}

std::vector<int> TReceitas::recipeNumbersOfCategory(std::string_view category) const
{
    const std::string_view trimmed = text::trimView(category);
    std::vector<int> numbers;
    for (std::size_t i = 0; i < m_recipes.size(); ++i) {
        if (m_recipes[i].hasCategory(trimmed)) {
            numbers.push_back(static_cast<int>(i));
        }
    }
    return numbers;
}

std::vector<std::string> TReceitas::getRecipesOfCategory(std::string_view category) const
{
    std::vector<std::string> numbers;
    for (int n : recipeNumbersOfCategory(category)) {
        numbers.push_back(std::to_string(n));
    }
    return numbers;
}

bool TReceitas::existsName(std::string_view name) const
{
    return std::any_of(m_recipes.begin(), m_recipes.end(),
                       [name](const TReceita &r) { return r.getName() == name; });
}

void TReceitas::copyRecipe(std::string_view name, TReceita &target) const
{
    const auto found = std::find_if(m_recipes.begin(), m_recipes.end(),
                                    [name](const TReceita &r) { return r.getName() == name; });
    if (found == m_recipes.end()) {
        applicationWillExit(notFoundMessage(name, "\n\nApplication Will Exit"));
        return;
    }
    const TReceita source = *found; // the target may be a record of this collection
    target.clear();
    target.setName(std::string(name));
    for (const auto &category : source.getCategories()) {
        target.addCategory(category);
    }
    for (int i = 0; i < source.countRichTexts(); ++i) {
        target.addObject(source.getRichText(i));
    }
    for (int i = 0; i < source.countImages(); ++i) {
        target.addObject(source.getImage(i));
    }
}

} // namespace store
