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
    std::size_t start = 0;
    for (std::size_t field = 0; field < k; ++field) {
        const std::size_t next = line.find(separator, start);
        if (next == std::string_view::npos) {
            return {};
        }
        start = next + 1;
    }
    const std::size_t end = line.find(separator, start);
    return line.substr(start, end == std::string_view::npos ? line.npos : end - start);
}

} // namespace store
