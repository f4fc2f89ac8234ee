#include "notebook/StagingFolder.h"

#include "store/NotebookFiles.h"
#include "text/Files.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace notebook {

namespace {

// Opens a folder without following a link put in its place; -1 with errno set otherwise.
int openFolder(const fs::path &folder)
{
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool lockWithoutWaiting(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

std::uintmax_t bytesUnder(const fs::path &folder)
{
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const std::uintmax_t size = it->file_size(sizeError);
            if (!sizeError) {
                bytes += size;
            }
        }
    }
    return bytes;
}

// Calls `found` for each staging folder of the notebook whose lock could be taken, with
// the lock held; sorted by name.
void forEachAbandoned(const fs::path &installDir,
                      const std::function<void(const fs::path &relative)> &found)
{
    const fs::path recipes = installDir / store::files::recipeDir;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(recipes, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // A link of that name is no folder of ours: never followed, never removed.
        if (name.starts_with(store::files::importStagingPrefix) && !it->is_symlink(typeError)
            && it->is_directory(typeError)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        const int fd = openFolder(recipes / name);
        if (fd < 0) {
            continue; // gone meanwhile
        }
        if (lockWithoutWaiting(fd)) {
            found(fs::path(store::files::recipeDir) / name);
        }
        ::close(fd);
    }
}

} // namespace

StagingFolder::~StagingFolder()
{
    if (!m_path.empty()) {
        text::removeTree(m_path);
    }
    if (m_fd >= 0) {
        ::close(m_fd); // only now: removing under the lock keeps the folder ours to the end
    }
}

text::Status StagingFolder::create(const fs::path &installDir)
{
    const fs::path parent = installDir / store::files::recipeDir;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const fs::path folder =
            parent / (std::string(store::files::importStagingPrefix) + text::randomSuffix());
        if (::mkdir(folder.c_str(), 0777) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return text::Status::fromErrno(errno, "Não foi possível criar a pasta", folder);
        }
        // Between making and locking, another process may take the new folder for an
        // abandoned one: it then holds the lock or has removed the folder, and this process
        // starts again under another name.
        const int fd = openFolder(folder);
        if (fd < 0) {
            continue;
        }
        struct stat held = {};
        struct stat named = {};
        if (!lockWithoutWaiting(fd) || ::fstat(fd, &held) != 0 || held.st_nlink == 0
            || ::lstat(folder.c_str(), &named) != 0 || named.st_ino != held.st_ino
            || named.st_dev != held.st_dev) {
            ::close(fd);
            ::rmdir(folder.c_str()); // still empty if it is there at all
            continue;
        }
        m_path = folder;
        m_fd = fd;
        return {};
    }
    return text::Status::failure(text::Status::Kind::Other,
                                 "Não foi possível criar a pasta de importação em "
                                     + parent.string());
}

std::vector<StagingFolder::Abandoned> StagingFolder::abandoned(const fs::path &installDir)
{
    std::vector<Abandoned> found;
    forEachAbandoned(installDir, [&](const fs::path &relative) {
        found.push_back({relative, bytesUnder(installDir / relative)});
    });
    return found;
}

text::Status StagingFolder::removeAbandoned(const fs::path &installDir,
                                            std::vector<Abandoned> &removed)
{
    text::Status first;
    forEachAbandoned(installDir, [&](const fs::path &relative) {
        const fs::path folder = installDir / relative;
        const std::uintmax_t bytes = bytesUnder(folder);
        if (text::removeTree(folder)) {
            removed.push_back({relative, bytes});
        } else if (first.ok()) {
            first = text::Status::failure(text::Status::Kind::Other,
                                          "Não foi possível remover a pasta " + folder.string());
        }
    });
    return first;
}

} // namespace notebook
