#pragma once

// A table row prints as its name when a parameterised test fails, instead of as raw bytes.
// Each test file with such a table says `using testsupport::PrintTo;` in its own namespace,
// where GoogleTest's lookup finds it.

#include <ostream>
#include <string_view>

namespace testsupport {

template <typename Case>
requires requires(const Case &row)
{
    std::string_view(row.name);
}
void PrintTo(const Case &row, std::ostream *out)
{
    *out << std::string_view(row.name);
}

} // namespace testsupport
