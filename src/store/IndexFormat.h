#pragma once

// The grammar of the recipe index (dados/rdg/index.rdg), read and written here only. Each
// line is fields ended by ";", Windows-1252, CR LF after every line:
//   [recName];NAME;                                  starts a recipe's block
//   [catName];CATEGORY;                              one of the recipe's categories
//   [OBJ];[IMAGE];FILE;LEFT;TOP;WIDTH;HEIGHT;        its picture, FILE with extension
//   [OBJ];[RICHTEXT];DOCUMENT;LEFT;TOP;WIDTH;HEIGHT; its text, DOCUMENT without ".rtf"
// A line belongs to the block of the last recipe line above it; a line before the first
// recipe line, or of a kind not listed, belongs to no recipe and is kept as it stands.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace store::index {

inline constexpr std::string_view recipeMarker = "[recName]";
inline constexpr std::string_view categoryMarker = "[catName]";
inline constexpr std::string_view objectMarker = "[OBJ]";
inline constexpr std::string_view imageObject = "[IMAGE]";
inline constexpr std::string_view richTextObject = "[RICHTEXT]";
inline constexpr char separator = ';';
inline constexpr std::string_view lineEnd = "\r\n";

enum class LineKind {
    Other,    // no line the grammar knows
    Recipe,   // [recName]
    Category, // [catName]
    Image,    // [OBJ];[IMAGE]
    RichText, // [OBJ];[RICHTEXT]
    Object,   // [OBJ] with another kind of object
};

// One index line, read: its kind, and what it names (the recipe's name, the category, or
// the object's file). Views into the line.
struct Line
{
    LineKind kind = LineKind::Other;
    std::string_view value;
    // For object lines, field 1 as it stands ("[IMAGE]", "[RICHTEXT]" or another).
    std::string_view object;

    bool isObject() const
    {
        return kind == LineKind::Image || kind == LineKind::RichText || kind == LineKind::Object;
    }
};

namespace detail {

inline bool hasKind(std::string_view line, std::string_view marker)
{
    return line.size() >= marker.size()
           && std::memcmp(line.data(), marker.data(), marker.size()) == 0
           && (line.size() == marker.size() || line[marker.size()] == separator);
}

// The field that starts at `from`, up to the next separator or the end.
inline std::string_view fieldAt(std::string_view line, std::size_t from)
{
    if (from >= line.size()) {
        return {};
    }
    line.remove_prefix(from);
    return line.substr(0, line.find(separator));
}

} // namespace detail

// Reads one line (without its line end). Field 0 must be a marker exactly: nothing is
// trimmed and letter case counts, as the programs of the old system did. Called for every
// line of the largest indexes, so it stays in the header.
inline Line readLine(std::string_view line)
{
    Line out;
    if (line.empty() || line.front() != '[') {
        return out;
    }
    if (detail::hasKind(line, recipeMarker)) {
        out.kind = LineKind::Recipe;
        out.value = detail::fieldAt(line, recipeMarker.size() + 1);
    } else if (detail::hasKind(line, categoryMarker)) {
        out.kind = LineKind::Category;
        out.value = detail::fieldAt(line, categoryMarker.size() + 1);
    } else if (detail::hasKind(line, objectMarker)) {
        const std::size_t kindAt = objectMarker.size() + 1;
        out.object = detail::fieldAt(line, kindAt);
        out.kind = out.object == imageObject      ? LineKind::Image
                   : out.object == richTextObject ? LineKind::RichText
                                                  : LineKind::Object;
        out.value = detail::fieldAt(line, kindAt + out.object.size() + 1);
    }
    return out;
}

inline bool startsRecipe(std::string_view line)
{
    return detail::hasKind(line, recipeMarker);
}

// Where each recipe's block starts and ends in a list of lines: block n is
// lines [begin, end). Blocks are numbered from 0 in file order, as the viewer numbers the
// recipes.
struct Block
{
    std::size_t begin = 0;
    std::size_t end = 0;
};
std::vector<Block> blocksOf(const std::vector<std::string> &lines);

// The lines of the grammar, composed without their line end. The texts are put in as they
// are: a caller that takes them from a person checks them with fitsField() first.
std::string recipeLine(std::string_view name);
std::string categoryLine(std::string_view category);
// widthAndHeight is the pair as it is written, "real;real" or "120;90" for instance.
std::string imageLine(std::string_view file, int left, int top, std::string_view widthAndHeight);
// A text that fills the page's width, below `top`, as tall as it needs.
std::string richTextLine(std::string_view document, int left, int top);

// Whether a text can stand in a field: one holding ";" or a line break would break the
// file's grammar.
bool fitsField(std::string_view text);

// Appends the line and its line end.
void appendLine(std::string &out, std::string_view line);

} // namespace store::index
