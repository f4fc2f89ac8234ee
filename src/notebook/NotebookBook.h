#pragma once

// The notebook as a printable book: the cover, a title page with the owner's name, the
// contents by category, every recipe on its own pages with a running head and numbered
// feet, and an alphabetical index. Written as one PDF through Qt's PDF writer, or drawn onto a
// printer, page by page: only the page being laid out and the contents are held, so a
// notebook of any size fits.
// Two passes: the first finds where each recipe starts, the second draws. The pages depend on
// the paper alone: a printer, a PDF file and the screen's resolution change nothing on them.

#include "notebook/BookOutline.h"
#include "platform/Services.h"
#include "text/AtomicFile.h"

#include <QImage>
#include <QPageSize>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPagedPaintDevice;

namespace store {
class TReceitas;
}

namespace notebook {

class NotebookBook
{
public:
    enum class Paper { A4, A5, Letter };

    struct Options
    {
        Paper paper = Paper::A4;
        // Windows-1252 names as the index stores them. With neither, the whole notebook; a
        // recipe goes in when it is in one of the categories or named among the recipes.
        std::vector<std::string> categories;
        std::vector<std::string> recipes;
        // The cover as the viewer shows it; when null, the picture the user chose on the
        // desk, and without one a cover of the book's title.
        QImage cover;
    };

    struct Start
    {
        QString name;
        QString category; // the one its pages are under (its first in the book)
        int page = 0;     // where it starts, counting the cover as page 1
    };

    struct Result
    {
        bool written = false;
        bool cancelled = false;
        int pages = 0;
        QString message; // why nothing was written, for the user
        // Recipes whose document or picture could not be shown whole: the book has their
        // pages with what could be shown.
        std::vector<QString> damaged;
        std::vector<Start> starts; // in the book's order
        // What Qt's PDF output of the drawn pages lacks (the outline, the links from the
        // contents and the index, the author), for a caller that drew the book into a PDF.
        BookOutline navigation;
    };

    // Called as the work goes; answering false cancels (no file is left). The first half of
    // the steps lays the recipes out and draws nothing: until done passes total / 2, a
    // cancel leaves the device without a page drawn.
    using Progress = std::function<bool(int done, int total)>;

    explicit NotebookBook(const platform::Services &services);

    static std::optional<Paper> paperOfName(std::string_view name);
    static QPageSize pageSizeOf(Paper paper);

    // Writes the book to path (replaced only when the whole book is written).
    [[nodiscard]] Result write(const store::TReceitas &recipes, const Options &options,
                               const QString &path, const Progress &progress = {}) const;

    // Draws the book onto a device the caller made ready, a printer or a PDF writer, on that
    // device's paper (options.paper is left to the caller); its resolution changes nothing
    // but the dots. written is true when every page was drawn; the caller finishes or
    // abandons the job.
    [[nodiscard]] Result draw(const store::TReceitas &recipes, const Options &options,
                              QPagedPaintDevice &device, const Progress &progress = {}) const;

    // Test hook: asked right before the finished book takes its name; false fails it as a
    // full disk would.
    void setCommitCheckForTesting(text::CommitCheck check) { m_commitCheck = std::move(check); }

private:
    platform::Services m_services;
    text::CommitCheck m_commitCheck;
};

} // namespace notebook
