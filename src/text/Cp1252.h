#pragma once

// Windows-1252 <-> UTF-8. Store files hold Windows-1252 bytes; every conversion to the
// text of Qt controls and file names on disk passes through here.

#include <string>
#include <string_view>

namespace text {

// Every one of the 256 bytes maps to a code point; the five bytes Windows-1252 leaves
// undefined map to the C1 controls of the same value, so bytes survive a round trip.
char32_t cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, or '?' when it has none.
char unicodeToCp1252(char32_t codePoint);

std::string cp1252ToUtf8(std::string_view cp1252);

// Invalid UTF-8 sequences and characters outside Windows-1252 become '?'.
std::string utf8ToCp1252(std::string_view utf8);

// A plain text file's bytes as UTF-8: a UTF-8 byte order mark is dropped, and a text with a
// UTF-16 mark (either byte order) is converted, an unpaired surrogate or a last odd byte
// becoming U+FFFD. Text without a mark is taken to be UTF-8 already and left as it is.
std::string unicodeTextToUtf8(std::string_view bytes);

// Case mapping of Windows-1252 letters (ASCII, the Latin-1 letters, Š Œ Ž Ÿ).
char lowerCp1252(char c);
char upperCp1252(char c);
std::string toLowerCp1252(std::string_view s);
std::string toUpperCp1252(std::string_view s);

// Case-insensitive equality of two Windows-1252 texts, letter by letter.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

} // namespace text
