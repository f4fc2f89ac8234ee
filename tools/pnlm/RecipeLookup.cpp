#include "RecipeLookup.h"

#include "notebook/KeptText.h"
#include "notebook/SearchIndex.h"
#include "store/TReceitas.h"
#include "text/Cp1252.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace pnlm {

RecipeLookup findRecipe(const store::TReceitas &recipes, const std::string &utf8Name)
{
    RecipeLookup lookup;
    lookup.message = "receita não encontrada: " + utf8Name;
    // Converted, such a name would turn into "?"s and could name another recipe.
    if (!notebook::unkeepableCharacters(QString::fromStdString(utf8Name)).isEmpty()) {
        return lookup;
    }
    const std::string name = text::utf8ToCp1252(utf8Name);
    if (recipes.existsName(name)) {
        lookup.number = recipes.indexOfName(name);
        lookup.name = name;
        lookup.message.clear();
        return lookup;
    }
    const std::string folded = notebook::SearchIndex::fold(name);
    std::vector<int> numbers;
    std::vector<std::string> names; // each once: an index may hold a name twice
    for (unsigned n = 0; n < recipes.getCount(); ++n) {
        const std::string candidate(recipes.getRecipe(static_cast<int>(n)).getName());
        if (notebook::SearchIndex::fold(candidate) == folded
            && std::find(names.begin(), names.end(), candidate) == names.end()) {
            numbers.push_back(static_cast<int>(n));
            names.push_back(candidate);
        }
    }
    if (names.size() == 1) {
        lookup.number = numbers.front();
        lookup.name = names.front();
        lookup.message.clear();
    } else if (names.size() > 1) {
        lookup.message = "várias receitas respondem por " + utf8Name
                         + " (maiúsculas e acentos à parte); escreva o nome exato de uma delas:";
        for (const std::string &candidate : names) {
            lookup.message += "\n  " + text::cp1252ToUtf8(candidate);
        }
    }
    return lookup;
}

} // namespace pnlm
