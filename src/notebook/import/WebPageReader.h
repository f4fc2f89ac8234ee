#pragma once

// Web pages saved from a browser (.html, .htm, with their "_files" folder): the recipes a
// page describes with schema.org Recipe, in JSON-LD or in microdata.

#include "notebook/import/RecipeReader.h"

#include <string_view>

namespace notebook::import {

class WebPageReader : public RecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) override;

    // The same over a page in memory; `file` is where the page's files folder is looked
    // for (may be empty: no pictures then).
    static ReadSummary readBytes(std::string_view bytes, const std::filesystem::path &file,
                                 const RecipeSink &sink);

    // A saved page larger than this is refused rather than parsed.
    static constexpr std::size_t maxPageBytes = 64 * 1024 * 1024;
};

} // namespace notebook::import
