#pragma once

// The cover the user chose on the desk, as its one-value setting names it. The desk shows
// it at every start and the book prints it on its first page: both ask here, so the two
// never disagree about which picture is the notebook's cover.

#include <QString>

#include <optional>

namespace platform {

class InstallPaths;

// The picture file that "imgcoverpnlm.var" names, when a file is there. Nothing when the
// setting is missing, holds "0" or the empty text, or names a file that is gone: the user
// chose no cover that can be shown (the desk then draws one of the gallery at random).
std::optional<QString> chosenCoverPath(const InstallPaths &paths);

} // namespace platform
