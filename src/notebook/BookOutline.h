#pragma once

// What Qt's PDF writer cannot put into the book (it has no outline, no links inside the
// document and no author): the outline of categories and recipes, a link from every line of
// the contents and of the index to the page it names, and the title and author in the
// document's information and its XMP. Applied to a finished PDF as an update appended to a
// copy of it on another device, so the book is published only once it is complete.

#include <QDateTime>
#include <QRectF>
#include <QString>

#include <vector>

class QIODevice;

namespace notebook {

class BookOutline
{
public:
    // Pages are counted from 1, as the book prints them.
    struct Item
    {
        QString title;
        int page = 0;
        std::vector<Item> children; // shown closed under their item
    };

    struct Link
    {
        int page = 0;   // where the line is
        QRectF rect;    // in PDF points, y measured up from the bottom of the page
        int target = 0; // the page it opens
    };

    struct Metadata
    {
        QString title;
        QString author; // may be empty
        QString creator;
        QDateTime created;
    };

    std::vector<Item> items;
    std::vector<Link> links;
    Metadata metadata;

    // Reads the PDF at input, adds the outline, the links and the metadata, and writes the
    // whole document to output. An empty string when it is written, else why not. A page
    // number outside the document is such an error, not a broken link in the book.
    [[nodiscard]] QString write(const QString &input, QIODevice &output) const;
};

} // namespace notebook
