#pragma once

// One input format: reads a file and hands each recipe found to a sink as soon as it is
// complete, so that a large file is never held as recipes all at once.

#include "notebook/import/ImportedRecipe.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace notebook::import {

class RecipeReader
{
public:
    virtual ~RecipeReader() = default;
    virtual ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) = 0;
};

// The reader for a file: a backup (.bkr, or a file starting as one), a program carrying a
// recipe (.exe, or any program file), another notebook's folder; otherwise by the
// extension (.mmf, .mm, .txt; .html, .htm). Null for a file no reader takes.
std::unique_ptr<RecipeReader> readerFor(const std::filesystem::path &file);

} // namespace notebook::import
