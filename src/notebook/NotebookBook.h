#pragma once

// The notebook as a printable book: the cover, a title page with the owner's name, the
// contents by category, every recipe on its own pages with a running head and numbered
// feet, and an alphabetical index. Written as one PDF through Qt's PDF writer, page by page:
// only the page being laid out and the contents are held, so a notebook of any size fits.
// Two passes: the first finds where each recipe starts, the second draws.

#include "platform/Services.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    };

    // Called as the work goes; answering false cancels (no file is left).
    using Progress = std::function<bool(int done, int total)>;

    explicit NotebookBook(const platform::Services &services);

    static std::optional<Paper> paperOfName(std::string_view name);

    // Writes the book to path (replaced only when the whole book is written).
    [[nodiscard]] Result write(const store::TReceitas &recipes, const Options &options,
                               const QString &path, const Progress &progress = {}) const;

private:
    platform::Services m_services;
};

} // namespace notebook
