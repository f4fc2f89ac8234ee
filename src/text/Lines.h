#pragma once

// Line reading and writing of the store's text files: a line ends at CR LF, CR or LF
// when reading, and every line, the last included, ends with CR LF when writing.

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
    std::size_t start = 0;
    const std::size_t n = content.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            f(content.substr(start, i - start));
            if (c == '\r' && i + 1 < n && content[i + 1] == '\n') {
                ++i;
            }
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n) {
        f(content.substr(start));
    }
}

// Every line followed by CR LF.
std::string joinLinesCrLf(const std::vector<std::string> &lines);

} // namespace text
