#include "container/ContainerReader.h"

#include "text/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace container {

namespace {

// Offset of the next marker at or after `from`, or npos. memchr finds the candidates
// quickly; every '[' is tried, so a marker right behind another '[' is found too.
std::size_t findMarker(std::string_view bytes, std::size_t from)
{
    const char *const begin = bytes.data();
    const std::size_t n = bytes.size();
    while (from + marker.size() <= n) {
        const void *hit = std::memchr(begin + from, '[', n - from - marker.size() + 1);
        if (hit == nullptr) {
            return std::string_view::npos;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char *>(hit) - begin);
        if (std::memcmp(begin + at, marker.data(), marker.size()) == 0) {
            return at;
        }
        from = at + 1;
    }
    return std::string_view::npos;
}

// Offset of the first ';' among the `limit` + 1 bytes from `from` (a field of at most
// `limit` bytes and its separator), or npos.
std::size_t findSeparator(std::string_view bytes, std::size_t from, std::size_t limit)
{
    if (from >= bytes.size()) {
        return std::string_view::npos;
    }
    const std::size_t span = std::min(limit + 1, bytes.size() - from);
    const void *hit = std::memchr(bytes.data() + from, ';', span);
    if (hit == nullptr) {
        return std::string_view::npos;
    }
    return static_cast<std::size_t>(static_cast<const char *>(hit) - bytes.data());
}

// A size field: 1 to maxSizeDigits decimal digits within a 32-bit signed count.
std::optional<std::size_t> parseSize(std::string_view field)
{
    if (field.empty() || field.size() > maxSizeDigits) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(value);
}

} // namespace

std::vector<Entry> scanEntries(std::string_view bytes)
{
    std::vector<Entry> entries;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = findMarker(bytes, pos);
        if (at == std::string_view::npos) {
            break;
        }
        const std::size_t nameStart = at + marker.size();
        const std::size_t nameEnd = findSeparator(bytes, nameStart, maxNameLength);
        if (nameEnd == std::string_view::npos) {
            // No ";" within a name's reach: no entry here.
            pos = at + 1;
            continue;
        }
        std::string_view name = bytes.substr(nameStart, nameEnd - nameStart);
        if (const std::size_t zero = name.find('\0'); zero != std::string_view::npos) {
            name = name.substr(0, zero);
        }
        Entry entry{std::string(name), at, 0, 0, false};
        const std::size_t sizeStart = nameEnd + 1;
        const std::size_t sizeEnd = findSeparator(bytes, sizeStart, maxSizeDigits);
        if (sizeEnd != std::string_view::npos) {
            const std::optional<std::size_t> size =
                parseSize(bytes.substr(sizeStart, sizeEnd - sizeStart));
            const std::size_t contentStart = sizeEnd + 1;
            if (size && *size <= bytes.size() - contentStart) {
                entry.offset = contentStart;
                entry.size = *size;
                entry.complete = true;
            }
        }
        entries.push_back(std::move(entry));
        // The scan goes on right behind the name's ";", through size and content.
        pos = sizeStart;
    }
    return entries;
}

const Entry *findEntry(const std::vector<Entry> &entries, std::string_view name)
{
    for (const Entry &entry : entries) {
        if (entry.name == name) {
            return entry.complete ? &entry : nullptr;
        }
    }
    return nullptr;
}

namespace {

// Reads a whole file into memory that is mapped in one go: a backup of thousands of recipes
// is hundreds of megabytes, and faulting its pages in one by one while copying costs more
// than reading it.
std::shared_ptr<const char> readWhole(const fs::path &path, std::size_t &size, std::string *error)
{
    auto fail = [&](const char *what, int err) {
        if (error != nullptr) {
            *error = std::string(what) + " " + path.string() + ": " + std::strerror(err);
        }
        return std::shared_ptr<const char>();
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail("Não foi possível abrir o arquivo", errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno != 0 ? errno : EISDIR;
        ::close(fd);
        return fail("Não foi possível ler o arquivo", err);
    }
    // One byte more than the file holds, so that growth while reading is noticed.
    const std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
    void *memory = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) {
        const int err = errno;
        ::close(fd);
        return fail("Não foi possível ler o arquivo", err);
    }
    std::shared_ptr<const char> buffer(static_cast<const char *>(memory),
                                       [capacity](const char *p) {
                                           ::munmap(const_cast<char *>(p), capacity);
                                       });
    char *out = static_cast<char *>(memory);
    std::size_t got = 0;
    while (got < capacity) {
        const ssize_t n = ::read(fd, out + got, capacity - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            return fail("Não foi possível ler o arquivo", err);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got == capacity) {
        return fail("O arquivo mudou durante a leitura:", EAGAIN);
    }
    size = got;
    return buffer;
}

} // namespace

bool ContainerReader::open(const fs::path &containerPath, std::string *error)
{
    std::size_t size = 0;
    m_owned.clear();
    m_buffer = readWhole(containerPath, size, error);
    m_bytes = m_buffer ? std::string_view(m_buffer.get(), size) : std::string_view();
    index();
    return m_buffer != nullptr;
}

void ContainerReader::setBytes(std::string bytes)
{
    m_buffer.reset();
    m_owned = std::move(bytes);
    m_bytes = m_owned;
    index();
}

void ContainerReader::index()
{
    m_entries = scanEntries(m_bytes);
    m_first.clear();
    m_first.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_first.try_emplace(m_entries[i].name, i);
    }
}

const Entry *ContainerReader::find(std::string_view name) const
{
    const auto it = m_first.find(std::string(name));
    if (it == m_first.end()) {
        return nullptr;
    }
    const Entry &entry = m_entries[it->second];
    return entry.complete ? &entry : nullptr;
}

std::string_view ContainerReader::content(const Entry &entry) const
{
    return m_bytes.substr(entry.offset, entry.size);
}

} // namespace container
