#include "text/Files.h"

#include "text/Cp1252.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {

namespace {

std::function<bool(const fs::path &)> &writeFault()
{
    static std::function<bool(const fs::path &)> hook;
    return hook;
}

void setError(std::string *error, const std::string &what, const fs::path &path, int err)
{
    if (error != nullptr) {
        *error = what + " " + path.string() + ": " + std::strerror(err);
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

namespace {

// Reads a whole file into a buffer its caller manages: reserve(n, kept) makes room for n
// bytes, keeping the first `kept`, and answers where they start. The file's size is a hint
// only, since the file may grow while it is read. Answers the bytes read, or nothing.
template <typename Reserve>
std::optional<std::size_t> readWhole(const fs::path &path, std::string *error, Reserve reserve)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "Não foi possível abrir o arquivo", path, errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        setError(error, "Não foi possível ler o arquivo", path, err);
        return std::nullopt;
    }
    std::size_t capacity = S_ISREG(st.st_mode) && st.st_size > 0
                               ? static_cast<std::size_t>(st.st_size) + 1
                               : std::size_t{1} << 16;
    char *data = reserve(capacity, 0);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            capacity *= 2;
            data = reserve(capacity, size);
        }
        const ssize_t got = ::read(fd, data + size, capacity - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            setError(error, "Não foi possível ler o arquivo", path, err);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return size;
}

} // namespace

std::optional<std::string> readFile(const fs::path &path, std::string *error)
{
    std::string content;
    const std::optional<std::size_t> size = readWhole(path, error, [&content](std::size_t n, std::size_t) {
        content.resize(n);
        return content.data();
    });
    if (!size) {
        return std::nullopt;
    }
    content.resize(*size);
    return content;
}

bool FileBuffer::read(const fs::path &path, std::string *error)
{
    // Read into the spare buffer, so a failure leaves the content, and views into it, intact;
    // the two buffers swap on success and are reused by later reads.
    const std::optional<std::size_t> size =
        readWhole(path, error, [this](std::size_t n, std::size_t kept) {
            if (n > m_spareCapacity) {
                std::unique_ptr<char[]> bigger(new char[n]);
                if (kept > 0) {
                    std::memcpy(bigger.get(), m_spare.get(), kept);
                }
                m_spare = std::move(bigger);
                m_spareCapacity = n;
            }
            return m_spare.get();
        });
    if (!size) {
        return false;
    }
    std::swap(m_data, m_spare);
    std::swap(m_capacity, m_spareCapacity);
    m_size = *size;
    return true;
}

bool writeFileAtomic(const fs::path &path, std::string_view bytes, std::string *error)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // Built step by step: GCC 12 warns falsely (-Wrestrict) on a chained concatenation here.
    std::string name = ".";
    name += path.filename().string();
    name += ".tmpXXXXXX";
    std::string pattern = (folder / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        setError(error, "Não foi possível criar arquivo temporário para", path, errno);
        return false;
    }
    const fs::path temporary = pattern;
    auto fail = [&](const char *what, int err) {
        ::close(fd);
        ::unlink(temporary.c_str());
        setError(error, what, path, err);
        return false;
    };

    // mkstemp creates the file readable by its owner only; a data file keeps the mode it
    // had, or gets the mode a plain new file would get.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        return fail("Não foi possível ajustar permissões de", errno);
    }
    if (!writeAll(fd, bytes)) {
        return fail("Não foi possível gravar o arquivo", errno);
    }
    if (::fsync(fd) != 0) {
        return fail("Não foi possível gravar o arquivo", errno);
    }
    if (writeFault() && !writeFault()(path)) {
        return fail("Não foi possível gravar o arquivo", ENOSPC);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        setError(error, "Não foi possível gravar o arquivo", path, err);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        setError(error, "Não foi possível substituir o arquivo", path, err);
        return false;
    }
    // The rename itself must reach the disk before callers build on it.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void setWriteFaultForTesting(std::function<bool(const fs::path &)> allowCommit)
{
    writeFault() = std::move(allowCommit);
}

fs::path diskName(std::string_view cp1252Name)
{
    return fs::path(cp1252ToUtf8(cp1252Name));
}

std::string cp1252Name(const fs::path &diskPath)
{
    return utf8ToCp1252(diskPath.string());
}

fs::path resolveIn(const fs::path &dir, std::string_view name)
{
    fs::path exact = dir / diskName(name);
    std::error_code ec;
    if (fs::exists(exact, ec)) {
        return exact;
    }
    const std::string wanted = toLowerCp1252(name);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (toLowerCp1252(cp1252Name(it->path().filename())) == wanted) {
            return it->path();
        }
    }
    return exact;
}

bool existsIn(const fs::path &dir, std::string_view name)
{
    std::error_code ec;
    return fs::exists(resolveIn(dir, name), ec);
}

namespace {

bool matchFrom(std::string_view name, std::string_view mask)
{
    // Iterative glob match with backtracking to the last star.
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || lowerCp1252(mask[m]) == lowerCp1252(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

} // namespace

bool matchesMask(std::string_view name, std::string_view mask)
{
    if (mask == "*.*" || mask == "*") {
        return true;
    }
    return matchFrom(name, mask);
}

std::vector<std::string> listFiles(const fs::path &dir, std::string_view mask)
{
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return names;
    }
    for (const char *dot : {".", ".."}) {
        if (matchesMask(dot, mask)) {
            names.emplace_back(dot);
        }
    }
    const auto dots = static_cast<std::ptrdiff_t>(names.size());
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = cp1252Name(it->path().filename());
        if (matchesMask(name, mask)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin() + dots, names.end());
    return names;
}

} // namespace text

#include "text/Lines.h"

namespace text {

bool appendLinesToFile(const std::vector<std::string> &lines, const fs::path &path,
                       std::string *error)
{
    const std::optional<std::string> content = readFile(path, error);
    if (!content) {
        return false;
    }
    std::vector<std::string> all = splitLines(*content);
    all.insert(all.end(), lines.begin(), lines.end());
    return writeFileAtomic(path, joinLinesCrLf(all), error);
}

} // namespace text
