#pragma once

// The resources tab of the open notebook without its widgets: the list of useful-information
// pages read once from dados/recursos/index.rdg, the one the user chose, what the preview
// under the list shows for it, and opening it in full. The window shows what it says.

#include "platform/Services.h"

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

class LaterWindows;

// One line of dados/recursos/index.rdg: "n /title/ #file#".
struct Resource
{
    std::string title;    // between the first and second "/"
    std::string fileName; // between the first and second "#", as written
    // Rich text in dados/recursos/rtf (by the lowered, trimmed name); else an HTML page.
    bool isRichText() const;
    std::string richTextName() const;
};

Resource parseResource(std::string_view line);

// The resources of an index file's content, its header line dropped, in file order.
std::vector<Resource> parseResources(std::string_view content);

class ResourceShelf
{
public:
    // What the preview under the list shows for the chosen resource.
    struct Preview
    {
        enum class Kind { RichText, WebPage };
        Kind kind = Kind::RichText;
        // The caption of the full view's button.
        QString viewCaption;
        // RichText: the document to load into the preview.
        std::filesystem::path document;
        // WebPage: the text shown in its place.
        QString text;
    };

    explicit ResourceShelf(const platform::Services &services);

    // The resources, read from the index the first time the tab opens with none: a list
    // once read is kept, so the file is read once per run. A file that cannot be read is
    // told with its reason and leaves the list empty, to be read again at the next opening.
    const std::vector<Resource> &open();
    const std::vector<Resource> &resources() const { return m_resources; }

    // The row the user chose in the list, -1 for none; a row outside the list chooses none.
    void choose(int row);
    int chosenRow() const { return m_chosen; }

    // What the list's hint says: the chosen title, or an invitation to choose.
    QString hint() const;

    // The commands below act on the chosen resource, choosing the first one when none is
    // (the window shows that row chosen); with an empty list they do nothing.

    // What a click on the list shows under it; false with an empty list.
    bool preview(Preview &shown);
    // The full view: a rich-text resource in the resource zoom window, a web page with the
    // desktop's browser.
    void openChosen(LaterWindows &windows);
    // Asks whether to print the chosen resource; true unless the user says No.
    bool confirmPrint();

    // Where a resource's file lies, found in any letter case when its exact name is missing
    // (notebooks copied from a case-insensitive file system).
    std::filesystem::path richTextFile(const Resource &resource) const;
    std::filesystem::path webPageFile(const Resource &resource) const;

private:
    const Resource *chosenOrFirst();

    platform::Services m_services;
    std::vector<Resource> m_resources;
    int m_chosen = -1;
};

} // namespace viewer
