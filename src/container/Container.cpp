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

AddOutcome notAdded(AddResult result, text::Status why)
{
    return {result, std::move(why)};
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

text::Status ContainerWriter::open(const fs::path &containerPath)
{
    close();
    m_fd = ::open(containerPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        return text::Status::fromErrno(errno, "Não foi possível abrir o contêiner", containerPath);
    }
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        const text::Status why =
            text::Status::fromErrno(EINVAL, "O contêiner não é um arquivo comum:", containerPath);
        return text::Status::failure(text::Status::Kind::NotRegularFile, why.message(),
                                     why.reason(), why.item());
    }
    m_path = containerPath;
    m_written = 0;
    return {};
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
std::optional<AddOutcome> refuseName(std::string_view name)
{
    if (isReservedName(name)) {
        return notAdded(AddResult::ReservedName,
                        text::Status::failure(text::Status::Kind::Invalid,
                                              "O nome da entrada contém \"[FILEID]\" ou \";\""));
    }
    if (name.size() > maxNameLength) {
        return notAdded(AddResult::NameTooLong,
                        text::Status::failure(text::Status::Kind::Invalid,
                                              "O nome da entrada tem mais de "
                                                  + std::to_string(maxNameLength) + " bytes"));
    }
    return std::nullopt;
}

AddOutcome sourceUnreadable(const text::Status &why)
{
    return notAdded(AddResult::SourceUnreadable, why);
}

} // namespace

AddOutcome ContainerWriter::addFile(std::string_view name, const fs::path &source)
{
    if (std::optional<AddOutcome> refused = refuseName(name)) {
        return std::move(*refused);
    }
    text::Status read;
    std::optional<std::string> content = text::readFile(source, read);
    if (!content) {
        return sourceUnreadable(read);
    }
    return addBytes(name, *content);
}

AddOutcome ContainerWriter::addBytes(std::string_view name, std::string_view content)
{
    if (std::optional<AddOutcome> refused = refuseName(name)) {
        return std::move(*refused);
    }
    if (content.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return notAdded(AddResult::TooLarge,
                        text::Status::failure(text::Status::Kind::TooLarge,
                                              "A entrada passa de 2 GB, o máximo de um contêiner"));
    }
    if (m_fd < 0) {
        return notAdded(AddResult::WriteFailed,
                        text::Status::fromErrno(EBADF, "Contêiner não aberto:", m_path));
    }
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0) {
        return notAdded(
            AddResult::WriteFailed,
            text::Status::fromErrno(errno, "Não foi possível examinar o contêiner", m_path));
    }
    m_buffer = entryHeader(name, content.size());
    if (!writeBoth(m_fd, m_buffer, content)) {
        const int err = errno;
        // A header without its content would mislead every later reader: take back what
        // was written so the container keeps its former bytes.
        if (::ftruncate(m_fd, st.st_size) != 0) {
            // Nothing more can be done; the failure is reported either way.
        }
        return notAdded(
            AddResult::WriteFailed,
            text::Status::fromErrno(err, "Não foi possível gravar no contêiner", m_path));
    }
    m_written += m_buffer.size() + content.size();
    return {};
}

AddOutcome addFile(std::string_view name, const fs::path &source, const fs::path &containerPath)
{
    if (std::optional<AddOutcome> refused = refuseName(name)) {
        return std::move(*refused);
    }
    // Read the source before the container is opened, so that an unreadable source leaves
    // no trace (not even a newly created, empty container).
    text::Status read;
    std::optional<std::string> content = text::readFile(source, read);
    if (!content) {
        return sourceUnreadable(read);
    }
    ContainerWriter writer;
    if (text::Status opened = writer.open(containerPath); !opened) {
        return notAdded(AddResult::WriteFailed, std::move(opened));
    }
    return writer.addBytes(name, *content);
}

text::Status extractFile(std::string_view name, const fs::path &containerPath,
                         const fs::path &output)
{
    ContainerReader reader;
    if (text::Status opened = reader.open(containerPath); !opened) {
        return opened;
    }
    const Entry *entry = reader.find(name);
    if (entry == nullptr) {
        return text::Status::failure(text::Status::Kind::NotFound,
                                     "Entrada não encontrada no contêiner", {}, std::string(name));
    }
    const std::optional<std::string_view> content = reader.content(*entry);
    if (!content) {
        return text::Status::failure(text::Status::Kind::Damaged,
                                     "O contêiner mudou durante a leitura", {},
                                     containerPath.string());
    }
    return text::atomicWrite(output, *content);
}

} // namespace container
