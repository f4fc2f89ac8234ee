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

text::Status TFuncLib::saveBitmapAsJpeg(const QImage &bitmap, const QString &path) const
{
    return richtext::writeJpeg(bitmap, path, 90);
}

int TFuncLib::estimateTextHeight(const platform::RichEdit &control) const
{
    return richtext::estimateTextHeight(control.flatText());
}

} // namespace funclib
