#include "notebook/NotebookLock.h"

#include "store/NotebookFiles.h"
#include "text/Files.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace notebook {

NotebookLock::NotebookLock(std::filesystem::path installDir) : m_installDir(std::move(installDir))
{
}

NotebookLock::~NotebookLock()
{
    release();
}

std::filesystem::path NotebookLock::path() const
{
    return m_installDir / store::files::changeLock;
}

text::Status NotebookLock::acquire(Kind kind, std::chrono::milliseconds wait)
{
    release();
    m_cannotLock = false;
    if (s_withoutLocking) {
        return {};
    }
    const std::filesystem::path file = path();
    // O_NOFOLLOW: a link planted under the lock's name must not make us create or truncate
    // a file elsewhere; the file's content is never written.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A notebook the user may only read: a shared lock still keeps its backup whole
        // against programs that may write it.
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }
    if (fd < 0) {
        m_cannotLock = true;
        return text::Status::fromErrno(errno, "Não foi possível abrir a trava do caderno", file);
    }
    const int operation = (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, operation) == 0) {
            m_fd = fd;
            return {};
        }
        const int err = errno;
        if (err != EWOULDBLOCK && err != EINTR) {
            ::close(fd);
            m_cannotLock = true;
            return text::Status::fromErrno(err, "Não foi possível travar o caderno", file);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            break;
        }
        // Short pauses first: most changes take milliseconds.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    ::close(fd);
    const long seconds =
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
    return text::Status::failure(
        text::Status::Kind::Other,
        "O caderno está sendo alterado por outro programa há mais de " + std::to_string(seconds)
            + " segundos. Nada foi alterado: tente novamente em alguns instantes.");
}

void NotebookLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing the only descriptor releases the lock
        m_fd = -1;
    }
}

} // namespace notebook
