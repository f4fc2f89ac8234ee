#pragma once

// The boundary between our text and Qt's: the store's Windows-1252 bytes and file paths on
// one side, QString on the other. Every conversion across it lives here.

#include "text/Status.h"

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Windows-1252 bytes of the store to a QString, and back ('?' for what it cannot hold).
QString fromCp1252(std::string_view bytes);
std::string toCp1252(const QString &text);

// File paths, as UTF-8 on both sides.
QString toQString(const std::filesystem::path &path);
std::filesystem::path toPath(const QString &path);

// A message of the programs' own followed by why it failed (text::Status::withReason).
QString withReason(const QString &message, const text::Status &why);

} // namespace platform
