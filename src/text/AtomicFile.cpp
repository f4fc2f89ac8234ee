#include "text/AtomicFile.h"

#include "text/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {

namespace fs = std::filesystem;

AtomicFile::AtomicFile(fs::path target)
    : m_target(std::move(target)),
      m_folder(m_target.has_parent_path() ? m_target.parent_path() : fs::path("."))
{
}

AtomicFile::~AtomicFile()
{
    abandon();
}

void AtomicFile::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    m_flushed = false;
}

Status AtomicFile::fail(int err, std::string_view what, const fs::path &path)
{
    abandon();
    return Status::fromErrno(err, what, path);
}

Status AtomicFile::create()
{
    abandon();
    const std::string prefix = temporaryPrefix(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = m_folder / (prefix + randomSuffix());
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = candidate;
            return {};
        }
        if (errno != EEXIST) {
            return Status::fromErrno(errno, "Não foi possível criar arquivo temporário para",
                                     m_target);
        }
    }
    return Status::fromErrno(EEXIST, "Não foi possível criar arquivo temporário para", m_target);
}

Status AtomicFile::adopt(const fs::path &source)
{
    abandon();
    // A source on the target's file system gets a second name beside the target, which
    // spares copying hundreds of megabytes; otherwise its bytes are copied there.
    const std::string prefix = temporaryPrefix(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = m_folder / (prefix + randomSuffix());
        if (::link(source.c_str(), candidate.c_str()) == 0) {
            // The source's own name goes at once: it may lie in a shared folder, and the
            // file is about to get an ordinary file's mode.
            ::unlink(source.c_str());
            m_temporary = candidate;
            m_fd = ::open(candidate.c_str(), O_RDWR | O_CLOEXEC);
            if (m_fd < 0) {
                return fail(errno, "Não foi possível abrir o arquivo", candidate);
            }
            return {};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    if (Status created = create(); !created) {
        return created;
    }
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        return fail(errno, "Não foi possível abrir o arquivo", source);
    }
    const bool copied = copyContent(from, m_fd);
    const int err = errno;
    ::close(from);
    if (!copied) {
        return fail(err, "Não foi possível gravar o arquivo", m_target);
    }
    return {};
}

Status AtomicFile::write(std::string_view bytes)
{
    if (m_fd < 0) {
        return Status::fromErrno(EBADF, "Não foi possível gravar o arquivo", m_target);
    }
    if (!writeAll(m_fd, bytes)) {
        return fail(errno, "Não foi possível gravar o arquivo", m_target);
    }
    return {};
}

Status AtomicFile::publish(Mode mode, const CommitCheck &check)
{
    return publishAs(m_target, mode, check);
}

Status AtomicFile::publishAs(const fs::path &target, Mode mode, const CommitCheck &check)
{
    if (m_fd < 0 && m_temporary.empty()) {
        return Status::fromErrno(EBADF, "Não foi possível gravar o arquivo", target);
    }
    if (!m_flushed) {
        // A file that replaces another keeps that file's permissions; a new one gets those
        // of any new file. Private until here: the content is whole before others may look.
        struct stat st
        {
        };
        if (mode == Mode::Replace && ::stat(target.c_str(), &st) == 0) {
            if (::fchmod(m_fd, st.st_mode & 07777) != 0) {
                return fail(errno, "Não foi possível ajustar permissões de", target);
            }
        } else {
            // Best effort: some file systems keep no permissions and refuse to change them.
            (void)::fchmod(m_fd, 0666 & ~processUmask());
        }
        if (::fsync(m_fd) != 0) {
            return fail(errno, "Não foi possível gravar o arquivo", target);
        }
        if (check && !check(target)) {
            return fail(ENOSPC, "Não foi possível gravar o arquivo", target);
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            return fail(errno, "Não foi possível gravar o arquivo", target);
        }
        m_flushed = true;
    }
    return finish(target, mode);
}

Status AtomicFile::finish(const fs::path &target, Mode mode)
{
    if (mode == Mode::Replace) {
        if (::rename(m_temporary.c_str(), target.c_str()) != 0) {
            return fail(errno, "Não foi possível substituir o arquivo", target);
        }
    } else if (::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, target.c_str(),
                           RENAME_NOREPLACE)
               != 0) {
        if (errno == EEXIST) {
            // Kept for another name: the caller may draw again.
            return Status::fromErrno(EEXIST, "Não foi possível criar o arquivo", target);
        }
        // Some file systems know no RENAME_NOREPLACE; a hard link refuses to replace too.
        if (errno != EINVAL && errno != ENOSYS) {
            return fail(errno, "Não foi possível criar o arquivo", target);
        }
        if (::link(m_temporary.c_str(), target.c_str()) == 0) {
            ::unlink(m_temporary.c_str());
        } else if (errno == EEXIST) {
            return Status::fromErrno(EEXIST, "Não foi possível criar o arquivo", target);
        } else {
            // Neither (a file system without links): take the name if it is free now.
            std::error_code ec;
            if (fs::exists(fs::symlink_status(target, ec))) {
                return Status::fromErrno(EEXIST, "Não foi possível criar o arquivo", target);
            }
            if (::rename(m_temporary.c_str(), target.c_str()) != 0) {
                return fail(errno, "Não foi possível criar o arquivo", target);
            }
        }
    }
    m_temporary.clear();
    m_flushed = false;
    // The rename itself must reach the disk before callers build on it.
    syncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
    return {};
}

Status AtomicFile::write(const fs::path &path, std::string_view bytes, const CommitCheck &check)
{
    AtomicFile file(path);
    if (Status created = file.create(); !created) {
        return created;
    }
    if (Status written = file.write(bytes); !written) {
        return written;
    }
    return file.publish(Mode::Replace, check);
}

} // namespace text
