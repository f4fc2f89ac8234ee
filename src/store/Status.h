#pragma once

// The outcome of a store operation that touches files or checks its input.

#include <string>

namespace store {

class [[nodiscard]] Status
{
public:
    enum class Kind { Ok, ReadFailed, WriteFailed, InvalidText, NoSuchBlock, NotANumber };

    Status() = default;
    static Status failure(Kind kind, std::string detail, int line = 0);

    bool ok() const { return m_kind == Kind::Ok; }
    explicit operator bool() const { return ok(); }
    Kind kind() const { return m_kind; }
    // 1-based line of the file the failure concerns; 0 when none.
    int line() const { return m_line; }
    // What failed, in Portuguese, ready for the user (UTF-8).
    const std::string &detail() const { return m_detail; }

private:
    Kind m_kind = Kind::Ok;
    int m_line = 0;
    std::string m_detail;
};

} // namespace store
