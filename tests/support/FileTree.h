#pragma once

// What a folder holds, to compare before and after an operation: each file's path relative
// to the folder with its bytes. The change lock is left out: it holds no data and every
// change leaves it behind.

#include "support/TempDir.h"

#include <filesystem>
#include <map>
#include <string>

namespace testsupport {

using FileTree = std::map<std::string, std::string>;

enum class Folders { Skip, List };

// With Folders::List, every folder is listed too (as "<pasta>"), so an empty folder made or
// removed shows.
inline FileTree fileTree(const std::filesystem::path &root, Folders folders = Folders::Skip)
{
    FileTree entries;
    for (const auto &item : std::filesystem::recursive_directory_iterator(root)) {
        if (item.path().filename() == "caderno.lock") {
            continue;
        }
        const std::string name = item.path().lexically_relative(root).string();
        if (item.is_regular_file()) {
            entries[name] = readBytes(item.path());
        } else if (item.is_directory() && folders == Folders::List) {
            entries[name] = "<pasta>";
        }
    }
    return entries;
}

} // namespace testsupport
