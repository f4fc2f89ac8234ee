#pragma once

// Documents and pictures of a notebook that no recipe names any more: left behind by edits
// (the old document stays), by programs stopped halfway and by older versions that lost
// recipes. The shipped placeholder picture is never one.

#include "text/Status.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace notebook {

class OrphanFiles
{
public:
    explicit OrphanFiles(std::filesystem::path installDir);

    // The orphans of the notebook as its index names files now, relative to the
    // installation (the documents' folder, then the file), sorted. A name the index holds in
    // another letter case counts as named, as the notebook would open that file.
    [[nodiscard]] text::Status find(std::vector<std::filesystem::path> &orphans) const;
    // Removes the orphans under the notebook's lock, so that the files of a change not yet
    // published are never taken for orphans. `removing` hears each file before it goes.
    [[nodiscard]] text::Status remove(
        std::vector<std::filesystem::path> &removed,
        const std::function<void(const std::filesystem::path &)> &removing = {}) const;

    // The orphans among the files of the documents' and pictures' folders for these index
    // lines.
    static std::vector<std::filesystem::path> among(const std::filesystem::path &installDir,
                                                    const std::vector<std::string> &indexLines);

private:
    std::filesystem::path m_installDir;
};

} // namespace notebook
