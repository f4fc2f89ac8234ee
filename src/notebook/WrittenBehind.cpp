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
// Written bytes after which the file system is asked to put them on disk. Flushing the
// file system lets it write many small files in few large writes, done by the kernel's
// own threads; asking for each file apart cost more processor time than it saved.
constexpr std::size_t flushStep = 2u << 20;

int createWhole(const fs::path &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    int err = text::writeAll(fd, bytes) ? 0 : errno;
    if (::close(fd) != 0 && err == 0) {
        err = errno;
    }
    if (err != 0) {
        ::unlink(path.c_str()); // a part of a file would be taken for a whole one
    }
    return err;
}

} // namespace

WrittenBehind::WrittenBehind(fs::path fileSystemFolder)
    : m_fileSystemFolder(std::move(fileSystemFolder)),
      m_writer([this] { writeLoop(); }),
      m_flusher([this] { flushLoop(); })
{
}

WrittenBehind::~WrittenBehind()
{
    abandon();
}

void WrittenBehind::add(fs::path path, std::string bytes)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queuedBytes < maxQueuedBytes || m_writerDone; });
    if (m_writerDone || !m_failure.ok()) {
        return;
    }
    m_queuedBytes += bytes.size();
    m_queue.push_back({std::move(path), std::move(bytes)});
    m_changed.notify_all();
}

text::Status WrittenBehind::finish()
{
    if (!m_finished) {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_writer.join();
        m_flusher.join();
        m_finished = true;
    }
    return m_failure;
}

void WrittenBehind::abandon()
{
    {
        std::lock_guard lock(m_mutex);
        for (const Job &job : m_queue) {
            m_queuedBytes -= job.bytes.size(); // a job being written takes off its own
        }
        m_queue.clear();
    }
    (void)finish();
}

void WrittenBehind::writeLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_closing; });
        if (m_queue.empty()) {
            break;
        }
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        const int err = createWhole(job.path, job.bytes);
        lock.lock();
        m_queuedBytes -= job.bytes.size();
        if (err != 0) {
            m_failure = text::Status::fromErrno(err, "Não foi possível gravar", job.path);
            for (const Job &dropped : m_queue) {
                m_queuedBytes -= dropped.bytes.size();
            }
            m_queue.clear();
            break;
        }
        m_written.push_back(std::move(job.path));
        m_unflushedBytes += job.bytes.size();
        m_changed.notify_all();
    }
    m_writerDone = true;
    m_changed.notify_all();
}

void WrittenBehind::flushLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_unflushedBytes >= flushStep || m_writerDone; });
        if (m_writerDone) {
            return;
        }
        m_unflushedBytes = 0;
        lock.unlock();
        // Only early: a failure here shows again in the caller's own flush.
        (void)text::flushFileSystem(m_fileSystemFolder);
        lock.lock();
    }
}

} // namespace notebook
