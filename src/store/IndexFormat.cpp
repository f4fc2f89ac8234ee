#include "store/IndexFormat.h"

namespace store::index {

std::vector<Block> blocksOf(const std::vector<std::string> &lines)
{
    std::vector<Block> blocks;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (startsRecipe(lines[k])) {
            if (!blocks.empty()) {
                blocks.back().end = k;
            }
            blocks.push_back({k, lines.size()});
        }
    }
    return blocks;
}

namespace {

std::string fields(std::initializer_list<std::string_view> parts)
{
    std::string line;
    for (const std::string_view part : parts) {
        line += part;
        line += separator;
    }
    return line;
}

} // namespace

std::string recipeLine(std::string_view name)
{
    return fields({recipeMarker, name});
}

std::string categoryLine(std::string_view category)
{
    return fields({categoryMarker, category});
}

std::string imageLine(std::string_view file, int left, int top, std::string_view widthAndHeight)
{
    return fields({objectMarker, imageObject, file, std::to_string(left), std::to_string(top),
                   widthAndHeight});
}

std::string richTextLine(std::string_view document, int left, int top)
{
    return fields({objectMarker, richTextObject, document, std::to_string(left),
                   std::to_string(top), "pagewidth", "textheight"});
}

bool fitsField(std::string_view text)
{
    return text.find_first_of(";\r\n") == std::string_view::npos;
}

void appendLine(std::string &out, std::string_view line)
{
    out += line;
    out += lineEnd;
}

} // namespace store::index
