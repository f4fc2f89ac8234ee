// TFuncLib's rich-text operations: they read the programs' rich-text control and hand its
// text and attributes to the richtext library.

#include "funclib/TFuncLib.h"

#include "platform/InstallPaths.h"
#include "platform/widgets/RichEdit.h"
#include "richtext/FlatText.h"
#include "richtext/HtmlExport.h"
#include "richtext/Jpeg.h"
#include "text/Cp1252.h"
#include "text/Files.h"

namespace funclib {

std::string TFuncLib::richTextToHtml(const platform::RichEdit &control) const
{
    return richtext::htmlToCp1252(richtext::richTextToHtml(control.flatText()));
}

std::string TFuncLib::fontToHtml(const richtext::CharAttributes &font) const
{
    return richtext::htmlToCp1252(richtext::fontToHtml(font));
}

std::string TFuncLib::colorToHtml(quint32 color) const
{
    return richtext::colorToHtml(color).toStdString();
}

bool TFuncLib::sameFont(const richtext::CharAttributes &selection,
                        const richtext::CharAttributes &font) const
{
    return richtext::sameFont(selection, font);
}

richtext::Picture TFuncLib::renderRichTextToPicture(const platform::RichEdit &control,
                                                    int width) const
{
    return richtext::renderRichTextToPicture(control.flatText(), width);
}

richtext::Picture TFuncLib::stackPictures(const richtext::Picture &upper,
                                          const richtext::Picture &lower) const
{
    return richtext::stackPictures(upper, lower);
}

bool TFuncLib::saveBitmapAsJpeg(const QImage &bitmap, const QString &path) const
{
    return richtext::writeJpeg(bitmap, path, 90);
}

bool TFuncLib::saveRichTextAsPlainText(const platform::RichEdit &control, const QString &path) const
{
    std::string content;
    for (const QString &line : control.displayedLines()) {
        content += text::utf8ToCp1252(line.toStdString());
        content += "\r\n";
    }
    return text::writeFileAtomic(platform::toPath(path), content);
}

int TFuncLib::estimateTextHeight(const platform::RichEdit &control) const
{
    return richtext::estimateTextHeight(control.flatText());
}

} // namespace funclib
