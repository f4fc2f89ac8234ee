#pragma once

// The notebook's one-value settings files (dados/cfg/*.var and the like): a value and CR LF
// as the whole file, in Windows-1252 bytes as the file holds them.

#include "text/Status.h"

#include <QString>

#include <string>
#include <string_view>

namespace funclib {

class SettingsFiles
{
public:
    // Writes the value and CR LF as the whole file (atomically).
    static text::Status writeValue(std::string_view value, const QString &path);
    // Line `index` of the file; "0" when the file does not exist, "" when it has fewer
    // lines. The read is bounded: a settings file is never large.
    static std::string readValue(int index, const QString &path);
};

} // namespace funclib
