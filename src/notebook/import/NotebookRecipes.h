#pragma once

// Reads another notebook's recipes for a merge, wherever its files come from (a backup's
// entries, a notebook folder): each block of its recipe index becomes a recipe carried
// byte for byte, with its name, categories and page layout. A block whose document cannot
// be had is skipped with the reason; one whose picture cannot be had comes in without it.

#include "notebook/import/ImportedRecipe.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace notebook::import {

// A file the index names, by the recipe folder's subfolder (documents or pictures) and bare
// name (Windows-1252); nothing when it is not there.
using NotebookFileFetch =
    std::function<std::optional<std::string>(std::string_view folder, std::string_view name)>;

// Hands every recipe of the index to the sink; `source` is what the recipes say they came
// from. Stops, with `cancelled`, when the sink answers false.
void readNotebookIndex(std::string_view index, const NotebookFileFetch &fetch,
                       const QString &source, const RecipeSink &sink, ReadSummary &summary);

} // namespace notebook::import
