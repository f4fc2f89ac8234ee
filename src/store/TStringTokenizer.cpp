#include "store/TStringTokenizer.h"

namespace store {

TStringTokenizer::TStringTokenizer(std::string_view text, char separator)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == separator) {
            m_tokens.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    m_tokens.emplace_back(text.substr(start));
}

std::string TStringTokenizer::nextToken()
{
    if (m_cursor >= countTokens()) {
        return {};
    }
    return m_tokens[static_cast<std::size_t>(m_cursor++)];
}

std::string_view fieldView(std::string_view line, std::size_t k, char separator)
{
    // Fields are short: a plain loop beats a library search call per field.
    const char *p = line.data();
    const char *const end = p + line.size();
    for (std::size_t field = 0; field < k; ++field) {
        while (p < end && *p != separator) {
            ++p;
        }
        if (p == end) {
            return {};
        }
        ++p;
    }
    const char *start = p;
    while (p < end && *p != separator) {
        ++p;
    }
    return {start, static_cast<std::size_t>(p - start)};
}

} // namespace store
