#include "text/Strings.h"

#include "text/Cp1252.h"

#include <limits>

namespace text {

std::string_view trimView(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') {
        ++b;
    }
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') {
        --e;
    }
    return s.substr(b, e - b);
}

std::string trim(std::string_view s)
{
    return std::string(trimView(s));
}

std::optional<std::int32_t> parseInt(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<std::int32_t>::max()
        || value < std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string getField(std::size_t k, std::string_view s, char separator)
{
    std::size_t start = 0;
    for (std::size_t field = 0; field < k; ++field) {
        const std::size_t next = s.find(separator, start);
        if (next == std::string_view::npos) {
            return {};
        }
        start = next + 1;
    }
    const std::size_t end = s.find(separator, start);
    return std::string(s.substr(start, end == std::string_view::npos ? s.npos : end - start));
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    if (from.empty()) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    for (std::size_t pos = s.find(from); pos != std::string_view::npos; pos = s.find(from, start)) {
        out.append(s.substr(start, pos - start));
        out.append(to);
        start = pos + from.size();
    }
    out.append(s.substr(start));
    return out;
}

namespace {

template <typename Pred>
std::string removeIf(std::string_view s, Pred drop)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (!drop(c)) {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string removeLineBreaks(std::string_view s)
{
    return removeIf(s, [](char c) { return c == '\r' || c == '\n'; });
}

std::string removeSpaces(std::string_view s)
{
    return removeIf(s, [](char c) { return c == ' '; });
}

std::string stripAccents(std::string_view s)
{
    // Indexed by byte - 0xC0; 0 keeps the byte.
    static constexpr char plain[64] = {
        'A', 'A', 'A', 'A', 'A', 0,   0,   'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I', //
        0,   'N', 'O', 'O', 'O', 'O', 'O', 0,   0,   'U', 'U', 'U', 'U', 0,   0,   0,   //
        'a', 'a', 'a', 'a', 'a', 0,   0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i', //
        0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   0,   'u', 'u', 'u', 'u', 0,   0,   0,   //
    };
    std::string out(s);
    for (char &c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xC0 && plain[b - 0xC0] != 0) {
            c = plain[b - 0xC0];
        }
    }
    return out;
}

std::string capitalizeWords(std::string_view s)
{
    const std::string lowered = toLowerCp1252(s);
    std::string word;
    std::string result;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        const char c = lowered[i];
        word.push_back(c);
        if (word.size() == 1) {
            word[0] = upperCp1252(word[0]);
        }
        if (c == ' ') {
            word = trim(word);
            if (word.size() <= 3 && i >= 4) {
                word = toLowerCp1252(word);
            }
            result += ' ';
            result += word;
            word.clear();
        }
    }
    result += ' ';
    result += word;
    return trim(result);
}

std::string getFileExtension(std::string_view name)
{
    for (std::size_t i = name.size(); i-- > 1;) {
        if (name[i] == '.') {
            return std::string(name.substr(i + 1));
        }
    }
    return std::string(noExtension);
}

std::string ensureExtension(std::string_view name, std::string_view extension)
{
    const std::string current = getFileExtension(name);
    if (current == noExtension || current != extension) {
        std::string out(name);
        out += '.';
        out += extension;
        return out;
    }
    return std::string(name);
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace text
