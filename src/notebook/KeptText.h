#pragma once

// What the notebook can keep of a typed recipe name or category. Its files hold
// Windows-1252 text on lines split at ";", so a character outside Windows-1252 would be
// stored as "?" and a control character would reach every terminal and tab-separated
// listing raw; both are refused where the text is typed, before anything is stored.

#include <QString>

#include <string_view>

namespace notebook {

// The characters of `typed` that Windows-1252 cannot hold, each once, in the order they
// first appear (U+FFFD stands for bytes that were no UTF-8).
QString unkeepableCharacters(const QString &typed);

// Whether a Windows-1252 text holds a control character: C0, DEL, or one of the bytes
// Windows-1252 leaves undefined (they read back as C1 controls).
bool hasControlCharacter(std::string_view cp1252);
// Whether a Windows-1252 text is empty or made only of blanks (spaces, no-break spaces,
// control characters).
bool onlyBlanks(std::string_view cp1252);

enum class TypedKind { RecipeName, Category };
// Why a typed recipe name or category cannot be kept as typed, or empty: the message
// names the characters that would be lost.
QString unkeepableRefusal(const QString &typed, TypedKind kind);

} // namespace notebook
