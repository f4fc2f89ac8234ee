#pragma once

// A file that appears under its name only when complete: written under a private name beside
// its target, flushed, then renamed into place, replacing the target or refusing to.

#include "text/Status.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace text {

// Called right before a file is published; answering false makes the publishing fail as a
// full disk would. Tests hand one to the writer whose writes they break.
using CommitCheck = std::function<bool(const std::filesystem::path &target)>;

class AtomicFile
{
public:
    enum class Mode {
        Replace,   // an existing target is replaced as a whole and keeps its permissions
        NoReplace, // an existing target is left alone and the publishing fails (Kind::Exists)
    };
    explicit AtomicFile(std::filesystem::path target);
    // Abandons the file unless it was published.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the private file (O_EXCL, readable by the owner only) beside the target.
    Status create();
    // Takes a finished file as the content instead: a second name beside the target when it
    // lies on the same file system (its own name goes at once), a copy otherwise (the source
    // stays for its owner to remove).
    Status adopt(const std::filesystem::path &source);

    Status write(std::string_view bytes);
    // The open file, for writers that write through a descriptor of their own; -1 when none.
    int descriptor() const { return m_fd; }
    const std::filesystem::path &target() const { return m_target; }
    // The private name, for writers that open the file by name (a printer); empty when none.
    const std::filesystem::path &temporaryPath() const { return m_temporary; }

    // Flushes the file, gives it its permissions (an existing target's, else those of any
    // new file) and renames it into place, the folder flushed after.
    Status publish(Mode mode, const CommitCheck &check = {});
    // The same under another name in the same folder; with NoReplace and that name taken it
    // answers Kind::Exists and the file stays ready for the next name.
    Status publishAs(const std::filesystem::path &target, Mode mode, const CommitCheck &check = {});
    // Removes the private file; nothing is published.
    void abandon();

    // The whole write at once: `bytes` replace the file at `path`.
    static Status write(const std::filesystem::path &path, std::string_view bytes,
                        const CommitCheck &check = {});

private:
    Status finish(const std::filesystem::path &target, Mode mode);
    Status fail(int err, std::string_view what, const std::filesystem::path &path);

    std::filesystem::path m_target;
    std::filesystem::path m_folder;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    bool m_flushed = false;
};

} // namespace text
