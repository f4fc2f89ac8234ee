#pragma once

// The advisory lock that orders the programs changing one notebook: held exclusive for a
// whole change, shared for a backup (one consistent picture). It lives on a file of its own
// in dados/ rather than in dados/rdg, which a restore swaps for another folder. Readers that
// only read take no lock: every file of the notebook is replaced whole.

#include "text/Status.h"

#include <chrono>
#include <filesystem>

namespace notebook {

class NotebookLock
{
public:
    enum class Kind { Exclusive, Shared };
    static constexpr std::chrono::milliseconds defaultWait{30000};

    explicit NotebookLock(std::filesystem::path installDir);
    ~NotebookLock(); // releases
    NotebookLock(const NotebookLock &) = delete;
    NotebookLock &operator=(const NotebookLock &) = delete;

    // Takes the lock, waiting at most `wait` for another program to release it. A failure
    // says why in Portuguese (another program kept the notebook, or the lock file cannot be
    // made); `cannotLock()` then tells the second case apart.
    [[nodiscard]] text::Status acquire(Kind kind, std::chrono::milliseconds wait = defaultWait);
    void release();
    bool held() const { return m_fd >= 0; }
    // The last acquire failed because the lock file cannot be opened (a notebook the user
    // cannot write), not because another program held it.
    bool cannotLock() const { return m_cannotLock; }

    std::filesystem::path path() const;

    // Benchmark hook: every lock of this process is granted without being taken, so that a
    // benchmark can time the same work without the lock. Only pnlm's main() calls it, and
    // only when PANELUME_BENCH_WITHOUT_LOCK is set.
    static void grantWithoutLockingForBenchmark() { s_withoutLocking = true; }

private:
    static inline bool s_withoutLocking = false;
    std::filesystem::path m_installDir;
    int m_fd = -1;
    bool m_cannotLock = false;
};

} // namespace notebook
