#pragma once

// The outcome of an operation that can fail: what went wrong, the system's reason and the
// item it concerns, with the text the user reads.

#include <filesystem>
#include <string>
#include <string_view>

namespace text {

class [[nodiscard]] Status
{
public:
    enum class Kind {
        Ok,
        NotFound,       // the file, folder or item is not there
        NotRegularFile, // a folder, a FIFO or a device where a file belongs
        TooLarge,       // more than the reader takes of its kind of file
        Permission,     // the system refused access (also a read-only file system)
        NoSpace,        // the disk or the quota is full
        Exists,         // a file that must not be replaced is already there
        Damaged,        // the content breaks its format's rules
        Invalid,        // the caller's input is not admitted (a name with a separator, ...)
        Cancelled,      // the user or the caller gave up
        Other,
    };

    Status() = default;
    // A failure whose message is already composed; `reason` and `item` may stay empty.
    static Status failure(Kind kind, std::string message, int line = 0);
    static Status failure(Kind kind, std::string message, std::string reason, std::string item);
    // A failed system call on `path`: "<what> <path>: <reason>", the kind taken from `err`.
    static Status fromErrno(int err, std::string_view what, const std::filesystem::path &path);
    static Kind kindOf(int err);

    bool ok() const { return m_kind == Kind::Ok; }
    explicit operator bool() const { return ok(); }
    Kind kind() const { return m_kind; }
    // 1-based line of the file the failure concerns; 0 when none.
    int line() const { return m_line; }
    // Why it failed in the system's words, in Portuguese where known ("permissão negada");
    // empty when the failure has no system cause.
    const std::string &reason() const { return m_reason; }
    // The path or the item the failure concerns; may be empty.
    const std::string &item() const { return m_item; }
    // What failed and why, in Portuguese, ready for the user (UTF-8).
    const std::string &message() const { return m_message; }

    // The reason as a sentence of its own: "Permissão negada."; empty without a reason.
    std::string reasonSentence() const;
    // A message of the programs' own followed by the reason: "Não foi possível gravar o
    // nome em X." becomes "Não foi possível gravar o nome em X: Permissão negada."; the
    // message is returned unchanged when there is no reason.
    std::string withReason(std::string_view message) const;

private:
    Kind m_kind = Kind::Ok;
    int m_line = 0;
    std::string m_reason;
    std::string m_item;
    std::string m_message;
};

} // namespace text
