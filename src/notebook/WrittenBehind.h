#pragma once

// Writes a change's new files on a second thread while the caller goes on preparing the
// rest, and has the file system put what was written on disk every few megabytes, so that
// the one flush the change makes before its index names the files has little left to do.
// On a machine with two processors an import of thousands of recipes spends about as long
// creating files as composing them, and then as long again waiting for the disk.
//
//   WrittenBehind behind(folder);      // a folder of the file system the files go to
//   behind.add(path, bytes);           // queued; waits while too much is queued already
//   if (!behind.finish()) ...          // every file written, or the first failure
//   behind.written();                  // the files it created (to remove should the change fail)

#include "notebook/HandOff.h"
#include "text/Status.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace notebook {

class WrittenBehind
{
public:
    explicit WrittenBehind(std::filesystem::path fileSystemFolder);
    ~WrittenBehind();
    WrittenBehind(const WrittenBehind &) = delete;
    WrittenBehind &operator=(const WrittenBehind &) = delete;

    // Queues a new file: it is created (never over an existing one) and written on the
    // second thread. After a failure the rest is dropped.
    void add(const std::filesystem::path &path, std::string bytes);
    // Waits until every queued file is written and the threads have ended. Says why the
    // first write that failed failed; a file that could not be written whole is removed.
    // The caller still flushes before anything names the files.
    [[nodiscard]] text::Status finish();
    // Drops what is still queued, then finishes.
    void abandon();
    // After finish(): the files created, in the order they were queued, each path ended by
    // a NUL (one text: a hundred thousand paths as objects of their own weighed fifty
    // megabytes, and freeing them one by one held up the end of the change).
    std::string takeWritten() { return std::move(m_written); }

private:
    void writeLoop();
    void flushLoop();

    struct Job
    {
        std::string path;
        std::string bytes;
    };

    std::filesystem::path m_fileSystemFolder;
    HandOff<Job> m_jobs;
    // Written by the writer thread, read after it ended.
    text::Status m_failure;
    std::string m_written;
    // The writer asks the flusher for an early flush.
    std::mutex m_flushMutex;
    std::condition_variable m_flushAsked;
    bool m_flushWanted = false;
    bool m_flusherStops = false;
    bool m_finished = false;
    std::thread m_writer;
    std::thread m_flusher;
};

} // namespace notebook
