#include "text/Status.h"

#include "text/Files.h"

#include <cerrno>

namespace text {

Status Status::failure(Kind kind, std::string message, int line)
{
    Status status;
    status.m_kind = kind;
    status.m_message = std::move(message);
    status.m_line = line;
    return status;
}

Status Status::failure(Kind kind, std::string message, std::string reason, std::string item)
{
    Status status = failure(kind, std::move(message));
    status.m_reason = std::move(reason);
    status.m_item = std::move(item);
    return status;
}

Status Status::fromErrno(int err, std::string_view what, const std::filesystem::path &path)
{
    return failure(kindOf(err), describeError(what, path, err), systemReason(err), path.string());
}

Status::Kind Status::kindOf(int err)
{
    switch (err) {
    case ENOENT:
        return Kind::NotFound;
    case EISDIR:
    case ENXIO:
        return Kind::NotRegularFile;
    case EFBIG:
        return Kind::TooLarge;
    case EACCES:
    case EPERM:
    case EROFS:
        return Kind::Permission;
    case ENOSPC:
    case EDQUOT:
        return Kind::NoSpace;
    case EEXIST:
        return Kind::Exists;
    case ECANCELED:
        return Kind::Cancelled;
    default:
        return Kind::Other;
    }
}

std::string Status::reasonSentence() const
{
    if (m_reason.empty()) {
        return {};
    }
    std::string sentence = m_reason;
    const auto first = static_cast<unsigned char>(sentence[0]);
    if (first >= 'a' && first <= 'z') {
        sentence[0] = static_cast<char>(first - 'a' + 'A');
    } else if (sentence.size() > 1 && first == 0xC3) {
        // A lower-case accented Latin letter in UTF-8 ("é uma pasta"): its capital is
        // 0x20 below in the second byte.
        const auto second = static_cast<unsigned char>(sentence[1]);
        if (second >= 0xA0 && second <= 0xBE && second != 0xB7) {
            sentence[1] = static_cast<char>(second - 0x20);
        }
    }
    if (sentence.back() != '.') {
        sentence += '.';
    }
    return sentence;
}

std::string Status::withReason(std::string_view message) const
{
    std::string text(message);
    const std::string sentence = reasonSentence();
    if (sentence.empty()) {
        return text;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) {
        text.pop_back();
    }
    // "... em X." reads "... em X: Permissão negada."; an ellipsis, an exclamation or a
    // question stays whole and the reason follows as a sentence of its own.
    if (text.ends_with('.') && !text.ends_with("..")) {
        text.pop_back();
    }
    if (!text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?')) {
        text += ' ';
    } else {
        text += ": ";
    }
    return text + sentence;
}

} // namespace text
