#include "platform/CoverSetting.h"

#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "store/NotebookFiles.h"
#include "text/Files.h"
#include "text/Lines.h"

#include <QFileInfo>

namespace platform {

std::optional<QString> chosenCoverPath(const InstallPaths &paths)
{
    text::Status ignored; // a setting that cannot be read names no cover, as a missing one
    const std::optional<std::string> content =
        text::readFile(paths.at(store::files::settingsDir) / store::files::deskCoverName, ignored,
                       text::readBound::setting);
    if (!content) {
        return std::nullopt;
    }
    const std::vector<std::string> lines = text::splitLines(*content);
    if (lines.empty() || lines[0].empty()) {
        return std::nullopt;
    }
    // The path as the desk wrote it, whole: a name may begin or end with a space.
    const QString path = fromCp1252(lines[0]);
    // The desk writes a full path; anything else ("0" above all) would be looked up in
    // whatever folder the program was started from.
    const QFileInfo file(path);
    if (file.isRelative() || !file.isFile()) {
        return std::nullopt;
    }
    return path;
}

} // namespace platform
