#pragma once

// The fields of one object line of a recipe, read and checked: the document or picture
// it names, where it goes, and how wide and high it is (a number or a size keyword).

#include "text/Status.h"

#include <string>
#include <string_view>

namespace store {

struct ObjectLine
{
    enum class Kind { RichText, Image };
    // How a width or height is given: a number of pixels, or a keyword whose meaning
    // depends on the page the object is placed on.
    enum class Size { Pixels, PageWidth, PageHeight, TextHeight, Real };

    Kind kind = Kind::Image;
    std::string file; // document name without ".rtf", or picture file name
    int left = 0;
    int top = 0;
    Size widthKind = Size::Pixels;
    int width = 0;
    Size heightKind = Size::Pixels;
    int height = 0;
};

// Reads a "[OBJ];[RICHTEXT];..." or "[OBJ];[IMAGE];..." line. Left and top are read as
// they stand; width and height are lowered and trimmed before they are compared with the
// keywords of their kind of line. A field that is neither a keyword nor a decimal number
// fails as Damaged, naming the field.
text::Status parseObjectLine(std::string_view line, ObjectLine &out);

} // namespace store
