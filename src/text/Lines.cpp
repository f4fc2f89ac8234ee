#include "text/Lines.h"

namespace text {

std::vector<std::string> splitLines(std::string_view content)
{
    std::vector<std::string> lines;
    forEachLine(content, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string joinLinesCrLf(const std::vector<std::string> &lines)
{
    std::size_t total = 0;
    for (const auto &line : lines) {
        total += line.size() + 2;
    }
    std::string out;
    out.reserve(total);
    for (const auto &line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace text
