#include "viewer/notebook/ResourceShelf.h"

#include "platform/QtText.h"
#include "store/NotebookFiles.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"
#include "viewer/kernel/LaterWindows.h"

#include <optional>
#include <utility>

namespace viewer {

bool Resource::isRichText() const
{
    return text::getFileExtension(richTextName()) == "rtf";
}

std::string Resource::richTextName() const
{
    return text::toLowerCp1252(text::trimView(fileName));
}

Resource parseResource(std::string_view line)
{
    return {text::getField(1, line, '/'), text::getField(1, line, '#')};
}

std::vector<Resource> parseResources(std::string_view content)
{
    std::vector<Resource> resources;
    bool header = true;
    text::forEachLine(content, [&](std::string_view line) {
        if (!std::exchange(header, false)) {
            resources.push_back(parseResource(line));
        }
    });
    return resources;
}

ResourceShelf::ResourceShelf(const platform::Services &services) : m_services(services) {}

const std::vector<Resource> &ResourceShelf::open()
{
    if (!m_resources.empty()) {
        return m_resources;
    }
    m_chosen = -1;
    text::Status read;
    const std::optional<std::string> content =
        text::readFile(m_services.paths.at(store::files::resourceIndex), read);
    if (!content) {
        m_services.dialogs.showMessage(QString::fromStdString(read.message()),
                                       platform::Dialogs::Icon::Error);
        return m_resources;
    }
    m_resources = parseResources(*content);
    return m_resources;
}

void ResourceShelf::choose(int row)
{
    m_chosen = row >= 0 && row < static_cast<int>(m_resources.size()) ? row : -1;
}

QString ResourceShelf::hint() const
{
    if (m_chosen < 0) {
        return QStringLiteral("Escolha o Recurso de sua preferência");
    }
    return platform::fromCp1252(m_resources[static_cast<std::size_t>(m_chosen)].title);
}

const Resource *ResourceShelf::chosenOrFirst()
{
    if (m_chosen < 0 && !m_resources.empty()) {
        m_chosen = 0;
    }
    return m_chosen < 0 ? nullptr : &m_resources[static_cast<std::size_t>(m_chosen)];
}

bool ResourceShelf::preview(Preview &shown)
{
    const Resource *resource = chosenOrFirst();
    if (resource == nullptr) {
        return false;
    }
    if (resource->isRichText()) {
        shown = {Preview::Kind::RichText, QStringLiteral("Visualizar em Janela Inteira"),
                 richTextFile(*resource), QString()};
    } else {
        shown = {Preview::Kind::WebPage,
                 QStringLiteral("Visualizar em Browser WEB"),
                 {},
                 platform::fromCp1252(resource->title)
                     + QStringLiteral("\nRecurso em HTML\nPara abrí-lo, Clique em "
                                      "[Visualizar em Browser WEB]")};
    }
    return true;
}

void ResourceShelf::openChosen(LaterWindows &windows)
{
    const Resource *resource = chosenOrFirst();
    if (resource == nullptr) {
        return;
    }
    if (resource->isRichText()) {
        windows.showResourceZoom(platform::toQString(richTextFile(*resource)));
    } else {
        m_services.desktop.openDocument(platform::toQString(webPageFile(*resource)));
    }
}

bool ResourceShelf::confirmPrint()
{
    const Resource *resource = chosenOrFirst();
    if (resource == nullptr) {
        return false;
    }
    const auto answer = m_services.dialogs.askTitled(QStringLiteral("Panelume :: Imprimir Recurso"),
                                                     QStringLiteral("Deseja Imprimir o recurso [")
                                                         + platform::fromCp1252(resource->title)
                                                         + QStringLiteral("]?"));
    return answer != platform::Dialogs::Answer::No;
}

std::filesystem::path ResourceShelf::richTextFile(const Resource &resource) const
{
    return text::resolveIn(m_services.paths.at(store::files::resourceDocuments),
                           resource.richTextName());
}

std::filesystem::path ResourceShelf::webPageFile(const Resource &resource) const
{
    // The page's name as the line writes it, neither lowered nor trimmed.
    return text::resolveIn(m_services.paths.at(store::files::resourcePages), resource.fileName);
}

} // namespace viewer
