#pragma once

// Text as the tests write it: UTF-8 source text as the Windows-1252 bytes the store holds,
// and a program's printed text compared without its line-end style.

#include "text/Cp1252.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string cp1252(std::string_view utf8)
{
    return text::utf8ToCp1252(utf8);
}

// Drops carriage returns, then trailing line ends and blanks.
inline std::string withUnixLineEndsTrimmed(std::string text)
{
    std::erase(text, '\r');
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

} // namespace testsupport
