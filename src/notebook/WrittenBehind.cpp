#include "notebook/WrittenBehind.h"

#include "text/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace notebook {

namespace {

// Enough to keep the writer busy while the caller prepares the next files, little enough
// that a hundred thousand recipes do not wait in memory.
constexpr std::size_t maxQueuedBytes = 8u << 20;
constexpr std::size_t jobsPerBatch = 32;
// Written bytes after which the file system is asked to put them on disk. Flushing the
// file system lets it write many small files in few large writes, done by the kernel's
// own threads; asking for each file apart cost more processor time than it saved.
constexpr std::size_t flushStep = 4u << 20;

// The folder the last file went into, kept open: the files of a change share a folder or
// two, and opening each by its name alone spares the walk down the whole path.
class Folder
{
public:
    Folder() = default;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    ~Folder() { close(); }

    // The folder's descriptor, or AT_FDCWD when it cannot be opened (the file's whole
    // path is then used, and fails as it would have).
    int of(std::string_view folder)
    {
        if (m_fd < 0 || folder != m_path) {
            close();
            m_path = folder;
            m_fd = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        return m_fd;
    }

private:
    void close()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = -1;
    }

    std::string m_path;
    int m_fd = -1;
};

int createWhole(Folder &folder, const std::string &path, const std::string &bytes)
{
    const std::size_t slash = path.rfind('/');
    const int at = slash == std::string::npos ? -1 : folder.of(std::string_view(path).substr(0, slash));
    const std::string name = at >= 0 ? path.substr(slash + 1) : path;
    const int fd = ::openat(at >= 0 ? at : AT_FDCWD, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    int err = text::writeAll(fd, bytes) ? 0 : errno;
    if (::close(fd) != 0 && err == 0) {
        err = errno;
    }
    if (err != 0) {
        // A part of a file would be taken for a whole one.
        ::unlinkat(at >= 0 ? at : AT_FDCWD, name.c_str(), 0);
    }
    return err;
}

} // namespace

WrittenBehind::WrittenBehind(fs::path fileSystemFolder)
    : m_fileSystemFolder(std::move(fileSystemFolder)),
      m_jobs(maxQueuedBytes, jobsPerBatch),
      m_writer([this] { writeLoop(); }),
      m_flusher([this] { flushLoop(); })
{
}

WrittenBehind::~WrittenBehind()
{
    abandon();
}

void WrittenBehind::add(const fs::path &path, std::string bytes)
{
    const std::size_t size = bytes.size();
    m_jobs.push({path.native(), std::move(bytes)}, size);
}

text::Status WrittenBehind::finish()
{
    if (!m_finished) {
        m_jobs.close();
        m_writer.join();
        {
            std::lock_guard lock(m_flushMutex);
            m_flusherStops = true;
            m_flushAsked.notify_one();
        }
        m_flusher.join();
        m_finished = true;
    }
    return m_failure;
}

void WrittenBehind::abandon()
{
    m_jobs.cancel();
    (void)finish();
}

void WrittenBehind::writeLoop()
{
    std::deque<Job> batch;
    std::size_t unflushed = 0;
    Folder folder;
    while (m_jobs.take(batch)) {
        for (Job &job : batch) {
            if (const int err = createWhole(folder, job.path, job.bytes); err != 0) {
                m_failure =
                    text::Status::fromErrno(err, "Não foi possível gravar", fs::path(job.path));
                m_jobs.cancel();
                return;
            }
            m_written += job.path;
            m_written += '\0';
            unflushed += job.bytes.size();
        }
        m_jobs.processed(batch);
        if (unflushed >= flushStep) {
            unflushed = 0;
            std::lock_guard lock(m_flushMutex);
            m_flushWanted = true;
            m_flushAsked.notify_one();
        }
    }
}

void WrittenBehind::flushLoop()
{
    std::unique_lock lock(m_flushMutex);
    for (;;) {
        m_flushAsked.wait(lock, [this] { return m_flushWanted || m_flusherStops; });
        if (m_flusherStops) {
            return;
        }
        m_flushWanted = false;
        lock.unlock();
        // Only early: a failure here shows again in the caller's own flush.
        (void)text::flushFileSystem(m_fileSystemFolder);
        lock.lock();
    }
}

} // namespace notebook
