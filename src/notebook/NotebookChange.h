#pragma once

// One change of a notebook, made so that programs changing it at once lose nothing:
//
//   NotebookChange change(installDir);
//   if (!change.begin()) ...                    // exclusive lock (bounded wait), index re-read
//   auto &lines = change.lines();               // the index as it is now: edit it in place
//   change.addFile(dir, "rt_key", ".rtf", bytes, name);  // new files, names free on disk now
//   change.removeAfterPublish(path);            // files that go once the index no longer names
//   them if (!change.commit()) ...                   // index published once, search index brought
//   up
//                                               // to date, reload message, removals, unlock
//
// Until commit() has published the index, a failure (or destroying the change) removes every
// file the change added and leaves the notebook as it was. A change may add any number of
// recipes' files before its one publication, so an import of many recipes is one change.

#include "notebook/NotebookLock.h"
#include "text/Files.h"
#include "text/Status.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace notebook {

class WrittenBehind;

class NotebookChange
{
public:
    explicit NotebookChange(std::filesystem::path installDir);
    ~NotebookChange();
    NotebookChange(const NotebookChange &) = delete;
    NotebookChange &operator=(const NotebookChange &) = delete;

    // Takes the notebook's lock and reads its recipe index. A failure says why in
    // Portuguese; nothing was changed then.
    [[nodiscard]] text::Status begin(std::chrono::milliseconds wait = NotebookLock::defaultWait);

    // The recipe index as read under the lock, one string per line without line ends
    // (Windows-1252). The change edits it in place; commit() publishes it.
    std::vector<std::string> &lines() { return m_lines; }
    // Adds lines after the last of lines(), published with them. For a change that adds many
    // recipes: kept as one text rather than a string per line, since an import of a
    // hundred thousand recipes adds near a million lines.
    void appendToIndex(const std::vector<std::string> &lines);

    // The number of the recipe block whose recipe line names `name` exactly and, when
    // `documentName` is given, whose first rich-text object names that document; nothing
    // when no block is both. Blocks are numbered as the index editor numbers them.
    static std::optional<int> findRecipe(const std::vector<std::string> &lines,
                                         std::string_view cp1252Name,
                                         std::string_view cp1252DocumentName = {});
    // The document named by block n's first rich-text object; empty when it has none.
    static std::string documentOf(const std::vector<std::string> &lines, int n);
    // How many recipe blocks the lines hold.
    static int recipeCount(const std::vector<std::string> &lines);

    // Writes a new file `prefix` + n + `suffix` into `dir` (a folder of the notebook), n the
    // smallest number from 1 that no file of the folder has now (letter case ignored), and
    // puts the chosen name (Windows-1252, without folder) into `chosen`. The file goes
    // again if the change does not publish.
    [[nodiscard]] text::Status addFile(const std::filesystem::path &dir, std::string_view prefix,
                                       std::string_view suffix, std::string_view bytes,
                                       std::string &chosen);
    // Moves a file already written on the notebook's file system (an import's staged
    // document) into `dir` under `prefix` + n + `suffix`, n chosen as addFile chooses it,
    // never over an existing file. The file is not flushed here: commit() flushes the file
    // system once before the index names it, so many recipes cost one flush. It goes again
    // if the change does not publish.
    [[nodiscard]] text::Status adoptFile(const std::filesystem::path &dir, std::string_view prefix,
                                         std::string_view suffix, const std::filesystem::path &from,
                                         std::string &chosen);
    // Writes a new file into `dir` under a name chosen as adoptFile chooses it. For an
    // import whose documents are still in memory: writing them once costs less than
    // writing them to a staging folder and moving them. The file is written on a second
    // thread while the caller goes on; commit() waits for it and flushes the file system
    // once before the index names it, and fails, leaving the notebook as it was, when the
    // file could not be written (a file of that name that came after the folder was read
    // included).
    // The change is about to add about `count` files to a folder: room for their names is
    // made once instead of growing name by name.
    void expectNewFiles(std::size_t count) { m_expectedFiles = count; }
    [[nodiscard]] text::Status addFileFlushedAtCommit(const std::filesystem::path &dir,
                                                       std::string_view prefix,
                                                       std::string_view suffix,
                                                       std::string_view bytes,
                                                       std::string &chosen);
    // A file removed once the new index is published (a deleted recipe's document); a file
    // that is already gone is no error.
    void removeAfterPublish(const std::filesystem::path &path);
    // The caller replaced the notebook's files itself (a restore): commit() then only writes
    // the reload message.
    void markReplacedWhole() { m_replacedWhole = true; }

    // Publishes the index (when it changed), brings the search index up to date (or, should
    // that fail, removes it so the next search builds it first), writes the reload message,
    // removes the files given for removal and releases the lock. Fails only when the index
    // could not be published; the notebook is then as it was.
    [[nodiscard]] text::Status commit();
    // Gives up the change: the added files go, the lock is released.
    void abandon();

    // After commit(): whether the reload message could be written, and why not.
    bool reloadMessageWritten() const { return m_reloadError.empty(); }
    const std::string &reloadMessageError() const { return m_reloadError; }
    // After commit(): documents the search index could not read (it finds those recipes by
    // name and categories only), and a search index that had to be left for rebuilding.
    const std::vector<std::string> &searchProblems() const { return m_searchProblems; }

    // Breaks the next writes as a full disk would, when the check answers false.
    void setCommitCheckForTesting(text::CommitCheck check) { m_commitCheck = std::move(check); }

private:
    // Picks prefix + n + suffix in `dir` as adoptFile does and hands the path to `place`,
    // which answers 0 or an errno; EEXIST tries the next number.
    text::Status placeFile(const std::filesystem::path &dir, std::string_view prefix,
                            std::string_view suffix,
                            const std::function<int(const std::filesystem::path &)> &place,
                            std::string &chosen);

    // The first name prefix + n + suffix free in `dir`, from the folder as read once per
    // change, taken at once.
    std::string freeName(const std::filesystem::path &dir, std::string_view prefix,
                         std::string_view suffix);
    // Waits for the files written on the second thread; they join the added files either
    // way.
    text::Status finishWritesBehind();
    WrittenBehind &behind();

    std::filesystem::path m_installDir;
    NotebookLock m_lock;
    std::string m_former; // the index file's bytes as read under the lock
    std::vector<std::string> m_lines;
    std::string m_appended; // lines after m_lines, each ending in CR LF
    std::vector<std::filesystem::path> m_added;
    std::vector<std::filesystem::path> m_toRemove;
    std::string m_reloadError;
    std::vector<std::string> m_searchProblems;
    text::CommitCheck m_commitCheck;
    // Lower-cased names of the folders adoptFile and addFileFlushedAtCommit filled, read
    // once per change: under the lock only this change adds files there. The names live
    // in one arena, let go of at once: a hundred thousand freed one by one held up the
    // end of a large import.
    std::pmr::monotonic_buffer_resource m_takenNames;
    std::unordered_map<std::string, std::pmr::unordered_set<std::pmr::string>> m_taken;
    std::unique_ptr<WrittenBehind> m_behind; // the files written on a second thread
    std::string m_addedBehind;               // the files it wrote, each path ended by a NUL
    std::size_t m_expectedFiles = 0;
    bool m_needsFlush = false;
    bool m_begun = false;
    bool m_replacedWhole = false;
};

} // namespace notebook
