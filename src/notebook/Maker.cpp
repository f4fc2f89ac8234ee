#include "notebook/Maker.h"

#include "store/NotebookFiles.h"

#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

namespace funclib {

QString makerWebAddress()
{
    return QStringLiteral(PANELUME_MAKER_URL);
}

QString creditLine()
{
    return QString::fromUtf8(PANELUME_CREDIT_LINE);
}

QString builtInSupportAddress()
{
    return QString::fromUtf8(PANELUME_SUPPORT_ADDRESS);
}

QString supportAddress(const std::filesystem::path &installDir)
{
    text::Status ignored; // without a file of its own, the built-in address
    const std::optional<std::string> content =
        text::readFile(installDir / store::files::supportAddress, ignored);
    if (content) {
        const std::vector<std::string> lines = text::splitLines(*content);
        if (!lines.empty()) {
            const std::string address = text::trim(lines.front());
            if (!address.empty() && address != "0") {
                return QString::fromStdString(text::cp1252ToUtf8(address));
            }
        }
    }
    return builtInSupportAddress();
}

} // namespace funclib
