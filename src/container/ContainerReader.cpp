#include "container/ContainerReader.h"

#include "text/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace container {

namespace {

// Bytes a marker's fields may reach: marker, name, ";", size, ";".
constexpr std::size_t lookahead = marker.size() + maxNameLength + 1 + maxSizeDigits + 1;

// A container held in memory.
class MemorySource
{
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t size() const { return m_bytes.size(); }
    // The bytes from `pos` on, as many as are at hand.
    std::string_view from(std::size_t pos) { return m_bytes.substr(std::min(pos, m_bytes.size())); }

private:
    std::string_view m_bytes;
};

// A container file read through a window that moves forward with the scan, so that a
// backup of hundreds of megabytes is never held in memory as a whole.
class FileSource
{
public:
    FileSource(int fd, std::size_t size) : m_fd(fd), m_size(size), m_window(4u << 20, '\0') {}
    std::size_t size() const { return m_size; }
    // The bytes from `pos` on that the window holds: at least `lookahead` of them unless
    // the end of the file is nearer.
    std::string_view from(std::size_t pos)
    {
        const std::size_t wanted = std::min(lookahead, m_size - std::min(pos, m_size));
        if (pos < m_start || pos + wanted > m_start + m_length) {
            load(pos);
        }
        return std::string_view(m_window.data() + (pos - m_start), m_length - (pos - m_start));
    }

private:
    void load(std::size_t pos)
    {
        m_start = pos;
        m_length = 0;
        while (m_length < m_window.size() && pos + m_length < m_size) {
            const ssize_t got =
                ::pread(m_fd, m_window.data() + m_length, m_window.size() - m_length,
                        static_cast<off_t>(pos + m_length));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                // The file shrank or cannot be read further: its end is here.
                m_size = pos + m_length;
                break;
            }
            m_length += static_cast<std::size_t>(got);
        }
    }

    int m_fd;
    std::size_t m_size;
    std::string m_window;
    std::size_t m_start = 0;
    std::size_t m_length = 0;
};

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

template <typename Source>
std::vector<Entry> scan(Source &source, bool &tooMany)
{
    std::vector<Entry> entries;
    tooMany = false;
    std::size_t pos = 0;
    for (;;) {
        // Every '[' is tried, so a marker right behind another '[' is found too.
        std::string_view view = source.from(pos);
        if (view.size() < marker.size()) {
            break;
        }
        const void *hit = std::memchr(view.data(), '[', view.size() - marker.size() + 1);
        if (hit == nullptr) {
            pos += view.size() - marker.size() + 1;
            continue;
        }
        const std::size_t at =
            pos + static_cast<std::size_t>(static_cast<const char *>(hit) - view.data());
        view = source.from(at);
        if (view.substr(0, marker.size()) != marker) {
            pos = at + 1;
            continue;
        }
        const std::size_t nameEnd = view.substr(marker.size(), maxNameLength + 1).find(';');
        if (nameEnd == std::string_view::npos) {
            // No ";" within a name's reach: no entry here.
            pos = at + 1;
            continue;
        }
        if (entries.size() == maxEntries) {
            tooMany = true;
            break;
        }
        std::string_view name = view.substr(marker.size(), nameEnd);
        if (const std::size_t zero = name.find('\0'); zero != std::string_view::npos) {
            name = name.substr(0, zero);
        }
        Entry entry{std::string(name), at, 0, 0, false};
        const std::size_t sizeStart = marker.size() + nameEnd + 1; // relative to the marker
        const std::size_t sizeEnd = view.substr(sizeStart, maxSizeDigits + 1).find(';');
        if (sizeEnd != std::string_view::npos) {
            const std::optional<std::size_t> size = parseSize(view.substr(sizeStart, sizeEnd));
            const std::size_t contentStart = at + sizeStart + sizeEnd + 1;
            if (size && *size <= source.size() - contentStart) {
                entry.offset = contentStart;
                entry.size = *size;
                entry.complete = true;
            }
        }
        entries.push_back(std::move(entry));
        // The scan goes on right behind the name's ";", through size and content.
        pos = at + sizeStart;
    }
    return entries;
}

} // namespace

std::vector<Entry> scanEntries(std::string_view bytes, bool *tooMany)
{
    MemorySource source(bytes);
    bool more = false;
    std::vector<Entry> entries = scan(source, more);
    if (tooMany != nullptr) {
        *tooMany = more;
    }
    return entries;
}

namespace {

std::string tooManyEntries(const std::string &what)
{
    return what + ": mais de " + std::to_string(maxEntries)
           + " entradas; o arquivo está danificado ou não é um backup nem uma receita exportada";
}

} // namespace

const Entry *findEntry(const std::vector<Entry> &entries, std::string_view name)
{
    for (const Entry &entry : entries) {
        if (entry.name == name) {
            return entry.complete ? &entry : nullptr;
        }
    }
    return nullptr;
}

ContainerReader::~ContainerReader()
{
    closeFile();
}

void ContainerReader::closeFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

text::Status ContainerReader::open(const fs::path &containerPath)
{
    closeFile();
    m_bytes.clear();
    m_entries.clear();
    m_first.clear();
    // O_NONBLOCK: opening a FIFO would wait for a writer; fstat then refuses it.
    m_fd = ::open(containerPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st
    {
    };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        const bool opened = m_fd >= 0;
        closeFile();
        const std::string what = "Não foi possível ler o arquivo";
        if (!opened) {
            return text::Status::fromErrno(err, what, containerPath);
        }
        if (S_ISDIR(st.st_mode)) {
            return text::Status::fromErrno(EISDIR, what, containerPath);
        }
        const std::string reason = "não é um arquivo comum";
        return text::Status::failure(text::Status::Kind::NotRegularFile,
                                     what + " " + containerPath.string() + ": " + reason, reason,
                                     containerPath.string());
    }
    FileSource source(m_fd, static_cast<std::size_t>(st.st_size));
    bool tooMany = false;
    m_entries = scan(source, tooMany);
    if (tooMany) {
        m_entries = {};
        closeFile();
        return text::Status::failure(text::Status::Kind::Damaged,
                                     tooManyEntries(containerPath.string()), {},
                                     containerPath.string());
    }
    indexNames();
    return {};
}

text::Status ContainerReader::setBytes(std::string bytes)
{
    closeFile();
    m_first.clear();
    m_bytes = std::move(bytes);
    bool tooMany = false;
    m_entries = scanEntries(m_bytes, &tooMany);
    if (tooMany) {
        m_entries = {};
        m_bytes.clear();
        indexNames();
        return text::Status::failure(text::Status::Kind::Damaged, tooManyEntries("O contêiner"));
    }
    indexNames();
    return {};
}

void ContainerReader::indexNames()
{
    m_first.clear();
    m_first.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_first.try_emplace(m_entries[i].name, i);
    }
}

const Entry *ContainerReader::find(std::string_view name) const
{
    const auto it = m_first.find(name);
    if (it == m_first.end()) {
        return nullptr;
    }
    const Entry &entry = m_entries[it->second];
    return entry.complete ? &entry : nullptr;
}

std::optional<std::string_view> ContainerReader::content(const Entry &entry)
{
    if (!entry.complete) {
        return std::nullopt;
    }
    if (m_fd < 0) {
        if (entry.offset + entry.size > m_bytes.size()) {
            return std::nullopt;
        }
        return std::string_view(m_bytes).substr(entry.offset, entry.size);
    }
    if (m_buffer.size() < entry.size) {
        m_buffer.resize(entry.size);
    }
    std::size_t got = 0;
    while (got < entry.size) {
        const ssize_t n = ::pread(m_fd, m_buffer.data() + got, entry.size - got,
                                  static_cast<off_t>(entry.offset + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    return std::string_view(m_buffer.data(), entry.size);
}

} // namespace container
