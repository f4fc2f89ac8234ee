#include "funclib/SettingsFiles.h"

#include "platform/QtText.h"
#include "text/Files.h"
#include "text/Lines.h"

namespace funclib {

text::Status SettingsFiles::writeValue(std::string_view value, const QString &path)
{
    std::string content(value);
    content += "\r\n";
    return text::atomicWrite(platform::toPath(path), content);
}

std::string SettingsFiles::readValue(int index, const QString &path)
{
    text::Status ignored; // a setting that cannot be read counts as "0", as a missing one
    const std::optional<std::string> content =
        text::readFile(platform::toPath(path), ignored, text::readBound::setting);
    if (!content) {
        return "0";
    }
    const std::vector<std::string> lines = text::splitLines(*content);
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) {
        return {};
    }
    return lines[static_cast<std::size_t>(index)];
}

} // namespace funclib
