#pragma once

// A working folder of a long change that holds no notebook lock while it prepares (an
// import stages its recipes in dados/rdg/.importacao-*): the folder is locked on itself
// (flock on its own descriptor) for as long as its process uses it. The kernel drops that
// lock when the process ends however it ends (killed, out of memory), so a folder whose lock
// can be taken belongs to no running process, whatever process number came after; a pid
// written in a name could not tell a reused number from the owner.

#include "text/Status.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace notebook {

class StagingFolder
{
public:
    StagingFolder() = default;
    ~StagingFolder(); // removes the folder and everything in it, then lets go of it
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    // Makes a new staging folder in the notebook's recipe folder and locks it.
    [[nodiscard]] text::Status create(const std::filesystem::path &installDir);
    const std::filesystem::path &path() const { return m_path; }

    struct Abandoned
    {
        std::filesystem::path folder; // relative to the notebook folder
        std::uintmax_t bytes = 0;     // what its files take
    };
    // The staging folders of the notebook that no process holds, sorted by name. Looking
    // takes each folder's lock for a moment: a folder being made then is made anew.
    static std::vector<Abandoned> abandoned(const std::filesystem::path &installDir);
    // Removes the staging folders no process holds, each under its own lock so that a
    // process cannot take it up meanwhile; the removed ones go into `removed`. Fails, with
    // the first reason, when one could not be removed.
    [[nodiscard]] static text::Status removeAbandoned(const std::filesystem::path &installDir,
                                                      std::vector<Abandoned> &removed);

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace notebook
