#include "notebook/BackupFiles.h"

#include "platform/QtText.h"
#include "store/IndexFormat.h"
#include "text/Files.h"

#include <QDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace notebook::backup {

namespace fs = std::filesystem;

const QString backupFilter = QStringLiteral("Backup de anotações (*.bkr)|*.bkr");

const QString tryAgainRestart =
    QStringLiteral("\n\nTente novamente\n\nSe o erro persistir\n\nTente Reiniciar o Panelume.");

bool isBareFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".."
           && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool isRegularFile(const fs::path &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<fs::path> existingFile(const fs::path &dir, std::string_view name)
{
    if (!isBareFileName(name)) {
        return std::nullopt;
    }
    fs::path path = text::resolveIn(dir, name);
    if (!isRegularFile(path)) {
        return std::nullopt;
    }
    return path;
}

Presence presenceOf(const fs::path &dir, std::string_view name, fs::path &found, text::Status *why)
{
    // Records why a file that is there cannot be read, for the message that stops on it.
    const auto unreadable = [why](int err, std::string_view what, const fs::path &path) {
        if (why != nullptr) {
            *why = text::Status::fromErrno(err, what, path);
        }
        return Presence::Unreadable;
    };
    if (!isBareFileName(name)) {
        return Presence::Missing;
    }
    struct stat st
    {
    };
    if (::stat(dir.c_str(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR
                   ? Presence::Missing
                   : unreadable(errno, "Não foi possível abrir a pasta", dir);
    }
    if (::access(dir.c_str(), R_OK | X_OK) != 0) {
        return unreadable(errno, "Não foi possível abrir a pasta", dir);
    }
    found = text::resolveIn(dir, name);
    if (::stat(found.c_str(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR
                   ? Presence::Missing
                   : unreadable(errno, "Não foi possível ler o arquivo", found);
    }
    if (!S_ISREG(st.st_mode)) {
        return unreadable(S_ISDIR(st.st_mode) ? EISDIR : ENXIO, "Não foi possível ler o arquivo",
                          found);
    }
    if (::access(found.c_str(), R_OK) != 0) {
        return unreadable(errno, "Não foi possível ler o arquivo", found);
    }
    return Presence::Present;
}

QString nativePath(const fs::path &path)
{
    return QDir::toNativeSeparators(platform::toQString(path));
}

bool isWholeContainer(const std::vector<container::Entry> &entries, std::uint64_t fileSize)
{
    if (entries.empty()) {
        return true; // nothing to lose: the missing recipe index stops the reading
    }
    std::size_t next = entries.front().headerOffset;
    std::size_t i = 0;
    while (next != fileSize) {
        // The entry that starts right where the previous content ended; entries met inside
        // a content lie between and are passed over.
        while (i < entries.size() && entries[i].headerOffset < next) {
            ++i;
        }
        if (i == entries.size() || entries[i].headerOffset != next || !entries[i].complete) {
            return false;
        }
        next = entries[i].offset + entries[i].size;
        ++i;
    }
    return true;
}

std::vector<IndexObject> indexObjects(const std::vector<std::string> &lines)
{
    std::vector<IndexObject> objects;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const store::index::Line line = store::index::readLine(lines[k]);
        if (!line.isObject()) {
            continue;
        }
        objects.push_back({k, line.object, line.value});
    }
    return objects;
}

} // namespace notebook::backup
