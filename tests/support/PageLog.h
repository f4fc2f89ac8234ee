#pragma once

// The viewer's page log (PANELUME_PAGE_LOG) as end-to-end tests read it: one line per
// rendering ("page<TAB>left recipe<TAB>right recipe") and one per showing of a window
// ("capa", "caderno" or "bt_..." with its place).

#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace testsupport {

// The last line that tells a rendering; empty when there is none yet.
inline std::string lastPageLine(const std::filesystem::path &log)
{
    const std::string text = std::filesystem::exists(log) ? readBytes(log) : std::string();
    std::string last;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && !line.starts_with("capa\t") && !line.starts_with("caderno\t")
            && !line.starts_with("bt_")) {
            last = line;
        }
        start = end + 1;
    }
    return last;
}

} // namespace testsupport
