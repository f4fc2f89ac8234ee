#pragma once

// What a recipe reader handed over in a test: every recipe given to the sink, in order, and
// the summary the reading returned.
//
//   testsupport::CollectedRecipes read;
//   read.summary = MealMasterReader().read(file, read.sink());

#include "notebook/import/ImportedRecipe.h"

#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

struct CollectedRecipes
{
    using ImportedRecipe = notebook::import::ImportedRecipe;

    std::vector<ImportedRecipe> recipes;
    notebook::import::ReadSummary summary;

    // A sink that keeps every recipe and never stops the reading. `each` sees each recipe
    // while it is handed over: a picture the reader carries lives only that long.
    notebook::import::RecipeSink sink(std::function<void(const ImportedRecipe &)> each = {})
    {
        return [this, each = std::move(each)](ImportedRecipe &&recipe) {
            if (each) {
                each(recipe);
            }
            recipes.push_back(std::move(recipe));
            return true;
        };
    }
};

// Ingredient or method lines as one list to compare: a heading is written "## text".
inline QStringList texts(const std::vector<notebook::import::RecipeLine> &lines)
{
    QStringList out;
    for (const notebook::import::RecipeLine &line : lines) {
        const bool heading = line.kind == notebook::import::RecipeLine::Kind::Heading;
        out << (heading ? QStringLiteral("## ") : QString()) + line.text;
    }
    return out;
}

} // namespace testsupport
