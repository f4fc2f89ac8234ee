#pragma once

// Line reading and writing of the store's text files: a line ends at CR LF, CR or LF
// when reading, and every line, the last included, ends with CR LF when writing.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Splits a whole file into lines. A final line without an end is kept; an empty text,
// or one that ends right after a line end, adds no empty last line.
std::vector<std::string> splitLines(std::string_view content);

// Calls f(std::string_view line) for each line, without copying.
template <typename F>
void forEachLine(std::string_view content, F &&f)
{
    const char *p = content.data();
    const char *const end = p + content.size();
    while (p < end) {
        // Most files end their lines with CR LF or LF: find the LF fast, then look for a
        // lone CR before it.
        const auto *lf =
            static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char *stop = lf != nullptr ? lf : end;
        const auto *cr =
            static_cast<const char *>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
        if (cr != nullptr && cr + 1 != lf) {
            f(std::string_view(p, static_cast<std::size_t>(cr - p))); // a lone CR
            p = cr + 1;
            continue;
        }
        const char *lineEnd = cr != nullptr ? cr : stop;
        f(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
        p = lf != nullptr ? lf + 1 : end;
    }
}

// Every line followed by CR LF.
std::string joinLinesCrLf(const std::vector<std::string> &lines);

} // namespace text
