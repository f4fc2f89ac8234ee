#pragma once

// Lays out a large notebook for benchmarks: n recipes, each with its own rich-text document
// and JPEG-sized picture, a recipe index and a search index.

#include <cstddef>
#include <filesystem>

namespace bench {

struct NotebookShape
{
    std::size_t recipes = 10000;
    std::size_t documentBytes = 2 * 1024;
    std::size_t pictureBytes = 30 * 1024;
};

// Writes installDir/dados/rdg/{index.rdg,search.rdg,rtf/,img/}; answers the bytes written.
std::size_t generateNotebook(const std::filesystem::path &installDir, const NotebookShape &shape);

// A second installation naming only the first `recipes` recipes of `source`, whose files
// are hard links to the source's (nothing is copied).
void linkSubset(const std::filesystem::path &source, const std::filesystem::path &installDir,
                std::size_t recipes);

} // namespace bench
