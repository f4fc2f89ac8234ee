#pragma once

// The code pages an RTF document's bytes may be written in: which converter decodes each,
// which code page a font's charset stands for, and where a two-byte character starts.

#include <vector>

namespace richtext {

// The name the system's text converter knows a Windows or Mac code page by; null for a code
// page the reader does not decode (its bytes are then read as Windows-1252).
const char *converterNameOfCodePage(int codePage);
// Every code page the reader decodes, for checking that this system has their converters.
std::vector<int> readerCodePages();

// The code page of a font's \fcharset; ANSI, default, symbol and unknown charsets are read
// in the document's own code page.
int codePageOfCharset(int charset, int ansiCodePage);

// Whether a byte starts a two-byte character in a code page of the Far East; its second
// byte may then be a plain ASCII character in the RTF text.
bool isLeadByte(int codePage, unsigned char byte);

} // namespace richtext
