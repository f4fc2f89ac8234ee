#pragma once

// Small operations on Windows-1252 texts shared by the store, the container and the
// programs' helpers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Removes leading and trailing bytes up to and including the space (blanks and control
// characters), as the original programs trimmed.
std::string_view trimView(std::string_view s);
std::string trim(std::string_view s);

// A decimal 32-bit integer: optional leading blanks, optional sign, digits, nothing after.
// Anything else (empty text, letters, overflow) answers no number.
std::optional<std::int32_t> parseInt(std::string_view s);

// Field k of a text split at every separator; empty when the text has fewer fields.
std::string getField(std::size_t k, std::string_view s, char separator);

// Every occurrence of `from` replaced by `to`, scanning left to right, case-sensitive.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);

std::string removeLineBreaks(std::string_view s);
std::string removeSpaces(std::string_view s);

// Accented Latin letters (À-Ö, Ù-Ü, Ç, Ñ and their small forms) become plain letters.
std::string stripAccents(std::string_view s);

// Title case in which short inner words (de, da, com, e) stay small: "pão de ló" gives
// "Pão de Ló".
std::string capitalizeWords(std::string_view s);

// The text after the last dot, looking from the last character to the second, or ".erro"
// when there is none.
std::string getFileExtension(std::string_view name);
inline constexpr std::string_view noExtension = ".erro";

// The name with "." and the extension appended unless it already has exactly that
// extension (case-sensitive).
std::string ensureExtension(std::string_view name, std::string_view extension);

bool startsWith(std::string_view s, std::string_view prefix);

} // namespace text
