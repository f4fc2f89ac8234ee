#pragma once

// Another notebook's folder, merged directly: the installation folder holding dados/, its
// dados/ folder, or its recipe folder rdg/. Only read: nothing is ever written there.

#include "notebook/import/RecipeReader.h"

#include <optional>

namespace notebook::import {

class NotebookFolderReader : public RecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &folder, const RecipeSink &sink) override;

    // The recipe folder (the one holding index.rdg) of a notebook given by any of the
    // three folders above; nothing when the folder holds no notebook.
    static std::optional<std::filesystem::path> recipeFolderOf(const std::filesystem::path &dir);
};

} // namespace notebook::import
