#pragma once

// Recipes in the MealMaster text format: several recipes per file, each opened by a
// "MMMMM-----" or "----------" header line (or another program's header naming the format),
// with Title, Categories and Yield lines, a column-laid ingredient list (one or two
// columns, read down the first, then the second), the method, and an end line ("MMMMM" or
// "-----") or the file's end.

#include "notebook/import/RecipeReader.h"
#include "notebook/import/TextLines.h"

#include <functional>

#include <string_view>

namespace notebook::import {

class MealMasterReader : public RecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) override;

    // The same over bytes in memory; `source` is what the recipes name as their source.
    static ReadSummary readBytes(std::string_view bytes, const QString &source,
                                 const RecipeSink &sink);

    // For formats that are MealMaster in other words (RezKonv): each decoded line passes
    // through `translate` before it is parsed; `format` names the format in the message
    // of a file without recipes.
    using LineTranslator = std::function<QString(const QString &line)>;
    static ReadSummary readBytes(std::string_view bytes, const QString &source,
                                 const RecipeSink &sink, const LineTranslator &translate,
                                 const QString &format);
    static ReadSummary readFile(const std::filesystem::path &file, const RecipeSink &sink,
                                const LineTranslator &translate, const QString &format);

    // Lines longer than this are cut there, and their recipe is skipped.
    static constexpr std::size_t maxLineBytes = TextLines::maxLineBytes;
    // A recipe with more lines than this is skipped (a file without end markers would
    // otherwise be held whole).
    static constexpr int maxRecipeLines = 20'000;
};

} // namespace notebook::import
