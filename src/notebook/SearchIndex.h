#pragma once

// The search index of a notebook, dados/rdg/search.rdg: one line per recipe with its name
// and first category for display, then accent-free, small-letter copies of its name, its
// categories and the plain text of its document. A search is a substring test over those
// lines. The lines are held as the file's Windows-1252 bytes, so a notebook of 100,000
// recipes costs about the size of its file.

#include "text/Status.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace notebook {

struct SearchHit
{
    std::string category; // field 1 of the line, Windows-1252
    std::string name;     // field 0
};

class SearchIndex
{
public:
    explicit SearchIndex(std::filesystem::path installDir);

    // Reads dados/rdg/search.rdg; false, lines unchanged, when it is missing or unreadable.
    [[nodiscard]] bool load();
    // Builds the index from dados/rdg/index.rdg and every document it names, writes
    // search.rdg atomically under the notebook's lock and holds the new lines. A document
    // that cannot be read leaves its recipe found by name and categories only and is noted
    // in problems(); a recipe index that cannot be read fails the build: the file is not
    // written and the former lines stay.
    // `progress`, when given, hears the number of recipes done every 100 recipes, so a
    // window can move a bar through a large notebook.
    using Progress = std::function<void(std::size_t recipesDone)>;
    [[nodiscard]] text::Status build(const Progress &progress = {});
    // build() for a caller that holds the notebook's lock already.
    [[nodiscard]] text::Status buildHeld(const Progress &progress = {});
    // Brings search.rdg from `formerIndex` to `newIndex` (the recipe index's bytes before
    // and after a change), reading only the documents of recipes that changed; a whole
    // build when the file was not made from `formerIndex`. Nothing when there is no
    // search.rdg yet. The caller holds the notebook's lock.
    [[nodiscard]] text::Status updateHeld(std::string_view formerIndex, std::string_view newIndex);
    // Why documents could not be read by the last build or update (UTF-8), one per document.
    const std::vector<std::string> &problems() const { return m_problems; }
    // load(), or build() when there is no index file yet.
    [[nodiscard]] text::Status loadOrBuild(const Progress &progress = {});
    // What the viewer does at start: build() when there is no index file yet; otherwise the
    // file's lines are read only when they are first needed (ready()), so a start with
    // 100,000 recipes does not read 160 MB that a session without a search never uses.
    [[nodiscard]] text::Status prepare(const Progress &progress = {});
    // The lines in memory before a search: read now when prepare() left them on disk, built
    // when the file has gone since. Nothing to do otherwise.
    [[nodiscard]] text::Status ready();

    // The lines holding the term, in index order. The term (Windows-1252) is folded as
    // the search window folds it: accents stripped, trimmed, lowered. An empty term finds
    // nothing.
    // A term never matches across the line's fields: one holding ";" finds nothing.
    std::vector<SearchHit> search(std::string_view cp1252Term) const;
    // The same for a term as typed: one holding a character Windows-1252 cannot hold finds
    // nothing, since no recipe can hold it (converted, it would match every "?").
    std::vector<SearchHit> searchTyped(const QString &term) const;

    std::size_t lineCount() const { return m_lines.size(); }
    std::string_view line(std::size_t i) const;

    // The search window's status line after a search with that many hits (UTF-8).
    static std::string statusText(std::size_t hits);
    static constexpr std::string_view searchingText = "Procurando...";

    // fold(x) of the index: accents stripped, trimmed, lowered.
    static std::string fold(std::string_view cp1252);
    // text(document): line breaks removed, accents stripped, lowered; not trimmed.
    static std::string foldDocument(std::string_view cp1252);

    std::filesystem::path path() const;

private:
    struct Line
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    void adopt(std::string content);

    std::filesystem::path m_installDir;
    std::string m_content;
    std::vector<Line> m_lines;
    std::vector<std::string> m_problems;
    bool m_onDiskOnly = false; // prepare() found the file and left its lines there
};

} // namespace notebook
