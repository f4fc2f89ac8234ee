#include "text/Files.h"

#include "text/Cp1252.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace text {

std::string systemReason(int err)
{
    // The common causes in the user's language; the system's own text for the rest.
    switch (err) {
    case ENOENT:
        return "arquivo ou pasta inexistente";
    case EACCES:
    case EPERM:
        return "permissão negada";
    case ENOSPC:
    case EDQUOT:
        return "disco cheio";
    case EROFS:
        return "sistema de arquivos somente para leitura";
    case EISDIR:
        return "é uma pasta";
    case ENOTDIR:
        return "um componente do caminho não é uma pasta";
    case EEXIST:
        return "o arquivo já existe";
    case EIO:
        return "erro de entrada e saída";
    case ENAMETOOLONG:
        return "nome de arquivo longo demais";
    case ENXIO:
        return "dispositivo ou endereço inexistente";
    case ELOOP:
        return "links simbólicos em excesso";
    case EFBIG:
        return "arquivo grande demais";
    case ENOTEMPTY:
        return "a pasta não está vazia";
    case EBUSY:
    case ETXTBSY:
        return "o arquivo está em uso";
    default:
        return std::strerror(err);
    }
}

std::string describeError(std::string_view what, const fs::path &path, int err)
{
    std::string text(what);
    text += ' ';
    text += path.string();
    text += ": ";
    text += systemReason(err);
    return text;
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

void syncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool flushFileSystem(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::syncfs(fd) == 0;
    ::close(fd);
    return flushed;
}

bool copyContent(int from, int to)
{
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied == 0) {
            return true;
        }
        if (copied > 0 || errno == EINTR) {
            continue;
        }
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            return false;
        }
        break; // not across these file systems: copy through a buffer
    }
    std::string buffer(1 << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            return false;
        }
    }
}

bool removeTree(const fs::path &root)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_symlink(typeError) || !it->is_directory(typeError)) {
            files.push_back(it->path());
        }
    }
    // Unlinking a file that is on disk waits on the file system's journal; a few workers
    // overlap those waits, which makes dropping a folder of thousands of files several
    // times faster than one file after the other.
    const std::size_t workers = std::min<std::size_t>(8, files.size() / 256 + 1);
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::jthread> pool;
        for (std::size_t w = 0; w < workers; ++w) {
            pool.emplace_back([&] {
                for (std::size_t i = next++; i < files.size(); i = next++) {
                    ::unlink(files[i].c_str());
                }
            });
        }
    }
    fs::remove_all(root, ec);
    std::error_code existsError;
    return !ec && !fs::exists(fs::symlink_status(root, existsError));
}

RemoveOnExit::~RemoveOnExit()
{
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
    }
}

std::string randomSuffix()
{
    static thread_local std::mt19937_64 generator(std::random_device{}());
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(10, 'x');
    for (char &c : suffix) {
        c = digits[generator() % (sizeof digits - 1)];
    }
    return suffix;
}

std::string temporaryPrefix(const fs::path &target)
{
    constexpr std::string_view tail = ".tmp";
    constexpr std::size_t suffixBytes = 10; // randomSuffix()
    const std::size_t room = maxNameBytes - 1 - tail.size() - suffixBytes;
    std::string name = target.filename().string();
    if (name.size() > room) {
        std::size_t cut = room;
        // Never half a UTF-8 character: back up over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    return "." + name + std::string(tail);
}

unsigned processUmask()
{
    // Read, not set: umask() would change it for every thread of the process for a moment.
    Status ignored; // without /proc, the usual mask
    if (const std::optional<std::string> status = readFile("/proc/self/status", ignored)) {
        const std::size_t at = status->find("\nUmask:");
        if (at != std::string::npos) {
            return static_cast<unsigned>(std::strtoul(status->c_str() + at + 7, nullptr, 8))
                   & 0777u;
        }
    }
    return 022;
}

namespace {

Status tooLarge(const fs::path &path, std::size_t maxBytes)
{
    std::string reason =
        "o arquivo é grande demais (mais de " + std::to_string(maxBytes) + " bytes)";
    return Status::failure(Status::Kind::TooLarge,
                           "Não foi possível ler o arquivo " + path.string() + ": " + reason,
                           reason, path.string());
}

// Reads a whole regular file into a buffer its caller manages: reserve(n, kept) makes room
// for n bytes, keeping the first `kept`, and answers where they start. The file's size is a
// hint only, since the file may grow while it is read; past `maxBytes` the read fails.
// Answers the bytes read, or nothing.
template <typename Reserve>
std::optional<std::size_t> readWhole(const fs::path &path, Status &error, std::size_t maxBytes,
                                     Reserve reserve)
{
    // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device
    // may do something of its own. O_NONBLOCK covers a file swapped for a FIFO in between;
    // fstat then decides on what was really opened.
    auto notRegular = [&](const struct stat &st) {
        const std::string reason =
            S_ISDIR(st.st_mode) ? systemReason(EISDIR) : std::string("não é um arquivo comum");
        error = Status::failure(Status::Kind::NotRegularFile,
                                "Não foi possível ler o arquivo " + path.string() + ": " + reason,
                                reason, path.string());
        return std::nullopt;
    };
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return notRegular(st);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = Status::fromErrno(errno, "Não foi possível abrir o arquivo", path);
        return std::nullopt;
    }
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        error = Status::fromErrno(err, "Não foi possível ler o arquivo", path);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegular(st);
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        error = tooLarge(path, maxBytes);
        return std::nullopt;
    }
    // One byte more than the size, so the end is seen without growing the buffer.
    std::size_t capacity = std::min(static_cast<std::size_t>(st.st_size), maxBytes) + 1;
    char *data = reserve(capacity, 0);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            if (size > maxBytes) {
                ::close(fd);
                error = tooLarge(path, maxBytes);
                return std::nullopt;
            }
            capacity = std::min(capacity * 2, maxBytes + 1);
            data = reserve(capacity, size);
        }
        const ssize_t got = ::read(fd, data + size, capacity - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            error = Status::fromErrno(err, "Não foi possível ler o arquivo", path);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (size > maxBytes) {
        error = tooLarge(path, maxBytes);
        return std::nullopt;
    }
    return size;
}

} // namespace

std::optional<FileStamp> fileStamp(const fs::path &path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL
                       + static_cast<long long>(st.st_mtim.tv_nsec);
    stamp.size = static_cast<long long>(st.st_size);
    return stamp;
}

std::optional<std::string> readFile(const fs::path &path, Status &status, std::size_t maxBytes)
{
    status = {};
    std::string content;
    const std::optional<std::size_t> size =
        readWhole(path, status, maxBytes, [&content](std::size_t n, std::size_t) {
            content.resize(n);
            return content.data();
        });
    if (!size) {
        return std::nullopt;
    }
    content.resize(*size);
    return content;
}

Status FileBuffer::read(const fs::path &path, std::size_t maxBytes)
{
    Status status;
    // Read into the spare buffer, so a failure leaves the content, and views into it, intact;
    // the two buffers swap on success and are reused by later reads.
    const std::optional<std::size_t> size =
        readWhole(path, status, maxBytes, [this](std::size_t n, std::size_t kept) {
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
        return status;
    }
    std::swap(m_data, m_spare);
    std::swap(m_capacity, m_spareCapacity);
    m_size = *size;
    return status;
}

Status atomicWrite(const fs::path &path, std::string_view bytes, const CommitCheck &check)
{
    return AtomicFile::write(path, bytes, check);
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
    // The names straight from the directory, without a path object per entry: a folder of
    // ten thousand pictures is listed at every start.
    if (DIR *stream = ::opendir(dir.c_str()); stream != nullptr) {
        while (const dirent *entry = ::readdir(stream)) {
            const std::string_view raw(entry->d_name);
            if (raw == "." || raw == "..") {
                continue;
            }
            std::string name = utf8ToCp1252(raw);
            if (matchesMask(name, mask)) {
                names.push_back(std::move(name));
            }
        }
        ::closedir(stream);
    }
    std::sort(names.begin() + dots, names.end());
    return names;
}

} // namespace text

#include "text/Lines.h"

namespace text {

Status appendLines(const std::vector<std::string> &lines, const fs::path &path,
                   const CommitCheck &check)
{
    Status status;
    const std::optional<std::string> content = readFile(path, status);
    if (!content) {
        return status;
    }
    std::vector<std::string> all = splitLines(*content);
    all.insert(all.end(), lines.begin(), lines.end());
    return atomicWrite(path, joinLinesCrLf(all), check);
}

} // namespace text
