#include "notebook/NotebookOutput.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace notebook {

namespace {

// The path with every link resolved that can be: a link named as the target itself counts
// for where it points, even when nothing is there yet.
fs::path resolved(const fs::path &path)
{
    std::error_code ec;
    fs::path current = fs::absolute(path, ec);
    if (ec) {
        current = path;
    }
    // A chain of links ends within the system's own limit; a loop is left as it is.
    for (int hop = 0; hop < 40; ++hop) {
        const fs::path canonical = fs::weakly_canonical(current, ec);
        if (!ec) {
            current = canonical;
        }
        if (!fs::is_symlink(fs::symlink_status(current, ec))) {
            break;
        }
        const fs::path pointed = fs::read_symlink(current, ec);
        if (ec) {
            break;
        }
        current = pointed.is_absolute() ? pointed : current.parent_path() / pointed;
    }
    return current.lexically_normal();
}

bool startsWith(const fs::path &path, const fs::path &prefix)
{
    auto p = path.begin();
    for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
        if (q->empty()) {
            continue; // the trailing separator of "dados/"
        }
        if (p == path.end() || *p != *q) {
            return false;
        }
    }
    return true;
}

std::optional<std::pair<dev_t, ino_t>> identity(const fs::path &path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return std::pair{st.st_dev, st.st_ino};
}

} // namespace

bool isInsideNotebook(const fs::path &target, const fs::path &dataFolder)
{
    const fs::path data = resolved(dataFolder);
    const fs::path where = resolved(target);
    if (startsWith(where, data)) {
        return true;
    }
    // The same folder under another name (a bind mount) is found by its identity: every
    // existing folder above the target is compared with the data folder.
    const auto dataIdentity = identity(data);
    if (!dataIdentity) {
        return false;
    }
    for (fs::path folder = where.parent_path();; folder = folder.parent_path()) {
        if (identity(folder) == dataIdentity) {
            return true;
        }
        if (folder == folder.root_path() || folder.empty()) {
            return false;
        }
    }
}

text::Status outputOutsideNotebook(const fs::path &target, const fs::path &dataFolder)
{
    if (!isInsideNotebook(target, dataFolder)) {
        return {};
    }
    return text::Status::failure(text::Status::Kind::Invalid,
                                 "Não é possível gravar dentro da pasta do caderno: "
                                     + target.string(),
                                 {}, target.string());
}

} // namespace notebook
