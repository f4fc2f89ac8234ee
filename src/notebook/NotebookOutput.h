#pragma once

// Files the user names as the output of a command (a book, an export, a backup, a converted
// document) go anywhere but into the notebook's own data folder: there they would replace
// the recipe index, a recipe's document or a picture with something else.

#include "text/Status.h"

#include <filesystem>

namespace notebook {

// Whether a file written at `target` would land inside `dataFolder` (the folder itself
// included). Links are followed on both sides, a target that does not exist yet is placed
// by its closest existing folder, and a folder reached by another way (a bind mount) is
// recognised by its identity on disk.
bool isInsideNotebook(const std::filesystem::path &target, const std::filesystem::path &dataFolder);

// Ok when `target` lies outside `dataFolder`; otherwise the refusal that names it.
text::Status outputOutsideNotebook(const std::filesystem::path &target,
                                   const std::filesystem::path &dataFolder);

} // namespace notebook
