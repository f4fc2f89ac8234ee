#include "store/ObjectLine.h"

#include "store/IndexFormat.h"
#include "store/TStringTokenizer.h"
#include "text/Cp1252.h"
#include "text/Strings.h"

namespace store {

using text::Status;

namespace {

Status notANumber(std::string_view what, std::string_view value, std::string_view line)
{
    return Status::failure(Status::Kind::Damaged, std::string(what) + " \""
                                                      + text::cp1252ToUtf8(value)
                                                      + "\" não é um número na linha \""
                                                      + text::cp1252ToUtf8(line) + "\".");
}

} // namespace

Status parseObjectLine(std::string_view line, ObjectLine &out)
{
    const std::string_view kind = fieldView(line, 1);
    if (kind == index::richTextObject) {
        out.kind = ObjectLine::Kind::RichText;
    } else if (kind == index::imageObject) {
        out.kind = ObjectLine::Kind::Image;
    } else {
        return Status::failure(Status::Kind::Damaged,
                               "Linha de objeto desconhecida: " + text::cp1252ToUtf8(line));
    }
    out.file = std::string(fieldView(line, 2));

    const auto left = text::parseInt(fieldView(line, 3));
    if (!left) {
        return notANumber("A posição esquerda", fieldView(line, 3), line);
    }
    const auto top = text::parseInt(fieldView(line, 4));
    if (!top) {
        return notANumber("A posição superior", fieldView(line, 4), line);
    }
    out.left = *left;
    out.top = *top;

    const bool richText = out.kind == ObjectLine::Kind::RichText;
    const std::string width = text::trim(text::toLowerCp1252(fieldView(line, 5)));
    if (richText && width == "pagewidth") {
        out.widthKind = ObjectLine::Size::PageWidth;
    } else if (!richText && width == "real") {
        out.widthKind = ObjectLine::Size::Real;
    } else if (const auto value = text::parseInt(width)) {
        out.widthKind = ObjectLine::Size::Pixels;
        out.width = *value;
    } else {
        return notANumber("A largura", fieldView(line, 5), line);
    }

    const std::string height = text::trim(text::toLowerCp1252(fieldView(line, 6)));
    if (richText && height == "pageheight") {
        out.heightKind = ObjectLine::Size::PageHeight;
    } else if (richText && height == "textheight") {
        out.heightKind = ObjectLine::Size::TextHeight;
    } else if (!richText && height == "real") {
        out.heightKind = ObjectLine::Size::Real;
    } else if (const auto value = text::parseInt(height)) {
        out.heightKind = ObjectLine::Size::Pixels;
        out.height = *value;
    } else {
        return notANumber("A altura", fieldView(line, 6), line);
    }
    return {};
}

} // namespace store
