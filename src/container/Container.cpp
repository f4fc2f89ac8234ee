#include "container/Container.h"

#include <optional>

#include "text/Files.h"

#include "container/ContainerReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace container {

namespace {

void setError(std::string *error, const std::string &what, const fs::path &path, int err)
{
    if (error != nullptr) {
        *error = what + " " + path.string() + ": " + text::systemReason(err);
    }
}

// Writes both pieces, continuing after short writes.
bool writeBoth(int fd, std::string_view header, std::string_view content)
{
    iovec parts[2] = {{const_cast<char *>(header.data()), header.size()},
                      {const_cast<char *>(content.data()), content.size()}};
    int first = 0;
    while (first < 2) {
        const ssize_t written = ::writev(fd, parts + first, 2 - first);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        auto left = static_cast<std::size_t>(written);
        while (first < 2 && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<char *>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}

} // namespace

bool isReservedName(std::string_view name)
{
    return name.find(';') != std::string_view::npos
           || name.find("[FILEID]") != std::string_view::npos;
}

std::string entryHeader(std::string_view name, std::size_t size)
{
    std::string header;
    header.reserve(marker.size() + name.size() + 13);
    header += marker;
    header += name;
    header += ';';
    header += std::to_string(size);
    header += ';';
    return header;
}

ContainerWriter::~ContainerWriter()
{
    close();
}

bool ContainerWriter::open(const fs::path &containerPath, std::string *error)
{
    close();
    m_fd = ::open(containerPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        setError(error, "Não foi possível abrir o contêiner", containerPath, errno);
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, "O contêiner não é um arquivo comum:", containerPath, EINVAL);
        close();
        return false;
    }
    m_path = containerPath;
    m_written = 0;
    return true;
}

void ContainerWriter::startWriteback()
{
    if (m_fd >= 0) {
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

void ContainerWriter::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

namespace {

// Why a name cannot stand in a container, or nothing when it can.
std::optional<AddResult> refuseName(std::string_view name)
{
    if (isReservedName(name)) {
        return AddResult::ReservedName;
    }
    if (name.size() > maxNameLength) {
        return AddResult::NameTooLong;
    }
    return std::nullopt;
}

} // namespace

AddResult ContainerWriter::addFile(std::string_view name, const fs::path &source,
                                   std::string *error)
{
    if (const std::optional<AddResult> refused = refuseName(name)) {
        return *refused;
    }
    std::optional<std::string> content = text::readFile(source, error);
    if (!content) {
        return AddResult::SourceUnreadable;
    }
    return addBytes(name, *content, error);
}

AddResult ContainerWriter::addBytes(std::string_view name, std::string_view content,
                                    std::string *error)
{
    if (const std::optional<AddResult> refused = refuseName(name)) {
        return *refused;
    }
    if (content.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return AddResult::TooLarge;
    }
    if (m_fd < 0) {
        setError(error, "Contêiner não aberto:", m_path, EBADF);
        return AddResult::WriteFailed;
    }
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0) {
        setError(error, "Não foi possível examinar o contêiner", m_path, errno);
        return AddResult::WriteFailed;
    }
    m_buffer = entryHeader(name, content.size());
    if (!writeBoth(m_fd, m_buffer, content)) {
        const int err = errno;
        // A header without its content would mislead every later reader: take back what
        // was written so the container keeps its former bytes.
        if (::ftruncate(m_fd, st.st_size) != 0) {
            // Nothing more can be done; the failure is reported either way.
        }
        setError(error, "Não foi possível gravar no contêiner", m_path, err);
        return AddResult::WriteFailed;
    }
    m_written += m_buffer.size() + content.size();
    return AddResult::Added;
}

AddResult addFile(std::string_view name, const fs::path &source, const fs::path &containerPath,
                  std::string *error)
{
    if (const std::optional<AddResult> refused = refuseName(name)) {
        return *refused;
    }
    // Read the source before the container is opened, so that an unreadable source leaves
    // no trace (not even a newly created, empty container).
    std::optional<std::string> content = text::readFile(source, error);
    if (!content) {
        return AddResult::SourceUnreadable;
    }
    ContainerWriter writer;
    if (!writer.open(containerPath, error)) {
        return AddResult::WriteFailed;
    }
    return writer.addBytes(name, *content, error);
}

bool extractFile(std::string_view name, const fs::path &containerPath, const fs::path &output,
                 std::string *error)
{
    ContainerReader reader;
    if (!reader.open(containerPath, error)) {
        return false;
    }
    const Entry *entry = reader.find(name);
    if (entry == nullptr) {
        if (error != nullptr) {
            *error = "Entrada não encontrada no contêiner";
        }
        return false;
    }
    const std::optional<std::string_view> content = reader.content(*entry);
    if (!content) {
        if (error != nullptr) {
            *error = "O contêiner mudou durante a leitura";
        }
        return false;
    }
    return text::writeFileAtomic(output, *content, error);
}

} // namespace container
