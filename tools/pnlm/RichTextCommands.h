#pragma once

#include "Command.h"

namespace pnlm {

// rtf2txt FILE: the plain text, one line per paragraph.
int rtfToText(const Context &context);
// rtf2html FILE: the HTML conversion of the viewer's export, as UTF-8.
int rtfToHtml(const Context &context);
// rtf2rtf IN OUT: read and write again.
int rtfToRtf(const Context &context);
// render FILE WIDTH OUT.jpg [--image PICTURE]: the picture export.
int renderRecipe(const Context &context);

} // namespace pnlm
