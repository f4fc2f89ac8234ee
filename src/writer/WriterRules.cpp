#include "writer/WriterRules.h"

#include "notebook/RecipeCategories.h"
#include "store/TReceitas.h"

#include <algorithm>
#include <cstring>

namespace writer {

namespace {

void sortCaptions(std::vector<std::string> &captions)
{
    std::stable_sort(
        captions.begin(), captions.end(),
        [](const std::string &a, const std::string &b) { return notebook::captionLess(a, b); });
}

} // namespace

bool acceptsCommandLine(int argc, const char *const *argv)
{
    return argc == 2 && argv[1] != nullptr && std::strcmp(argv[1], "from_pnlm") == 0;
}

std::vector<std::string> categoryCaptions(const store::TReceitas &recipes)
{
    std::vector<std::string> captions = recipes.getCategories();
    sortCaptions(captions);
    captions.insert(captions.begin(), std::string(notebook::allRecipesCaption));
    return captions;
}

std::vector<std::string> recipeCaptions(const store::TReceitas &recipes,
                                        const std::string &category)
{
    std::vector<std::string> captions;
    if (category == notebook::allRecipesCaption) {
        for (unsigned n = 0; n < recipes.getCount(); ++n) {
            captions.emplace_back(recipes.getRecipe(static_cast<int>(n)).getName());
        }
    } else {
        for (int n : recipes.recipeNumbersOfCategory(category)) {
            captions.emplace_back(recipes.getRecipe(n).getName());
        }
    }
    sortCaptions(captions);
    return captions;
}

FontSizeStep fontSizeStep(const QString &text)
{
    // Read like the original's number parser: blanks, a sign, digits up to the first
    // other character; a very long run of digits saturates instead of wrapping.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), 1'000'000);
    }
    if (negative) {
        value = -value;
    }
    FontSizeStep step;
    if (value == 0) {
        return step;
    }
    if (value < 1) {
        step.kind = FontSizeStep::Kind::Replace;
        step.text = QStringLiteral("4");
        step.message = QStringLiteral("Tamanho de fonte abaixo de 4");
    } else if (value > 100) {
        step.kind = FontSizeStep::Kind::Replace;
        step.text = QStringLiteral("100");
        step.message = QStringLiteral("Tamanho de fonte acima 100");
    } else {
        step.kind = FontSizeStep::Kind::Apply;
        step.points = static_cast<int>(value);
    }
    return step;
}

QSize pictureControlSize(bool naturalSize, QSize picture)
{
    if (naturalSize) {
        return picture.isValid() ? picture : QSize(0, 0);
    }
    if (picture.width() > picture.height()) {
        return {120, 90};
    }
    if (picture.height() > picture.width()) {
        return {90, 120};
    }
    return {120, 120};
}

} // namespace writer
