#pragma once

// Splits one line of a store file at one separator: n separators always give n + 1
// tokens, empty fields included, nothing trimmed, no quoting.

#include <string>
#include <string_view>
#include <vector>

namespace store {

class TStringTokenizer
{
public:
    TStringTokenizer(std::string_view text, char separator);

    // The next token, or the empty string once all were handed out.
    std::string nextToken();
    int countTokens() const { return static_cast<int>(m_tokens.size()); }

private:
    std::vector<std::string> m_tokens;
    int m_cursor = 0;
};

// Field k of a line split as the tokenizer splits it, without copying; empty past the end.
std::string_view fieldView(std::string_view line, std::size_t k, char separator = ';');

} // namespace store
