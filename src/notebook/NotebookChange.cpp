#include "notebook/NotebookChange.h"

#include "notebook/SearchIndex.h"
#include "notebook/StagingFolder.h"
#include "notebook/WrittenBehind.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "text/Cp1252.h"
#include "text/Lines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace notebook {

namespace {

using store::index::startsRecipe;

bool isRichTextLine(std::string_view line)
{
    return store::index::readLine(line).kind == store::index::LineKind::RichText;
}

} // namespace

NotebookChange::NotebookChange(fs::path installDir)
    : m_installDir(std::move(installDir)), m_lock(m_installDir)
{
}

NotebookChange::~NotebookChange()
{
    abandon();
}

text::Status NotebookChange::begin(std::chrono::milliseconds wait)
{
    abandon();
    if (text::Status locked = m_lock.acquire(NotebookLock::Kind::Exclusive, wait); !locked) {
        return locked;
    }
    // What imports killed before their end left behind goes with the next change; a folder
    // that cannot be removed now is tried again by the next one and shown by pnlm check.
    std::vector<StagingFolder::Abandoned> removed;
    (void)StagingFolder::removeAbandoned(m_installDir, removed);
    // A notebook without an index yet is an empty one; any other failure to read it stops
    // the change.
    const fs::path index = m_installDir / store::files::recipeIndex;
    std::error_code ec;
    const bool absent = fs::symlink_status(index, ec).type() == fs::file_type::not_found;
    text::Status error;
    std::optional<std::string> content =
        absent ? std::optional<std::string>(std::string()) : text::readFile(index, error);
    if (!content) {
        m_lock.release();
        return error;
    }
    m_former = std::move(*content);
    m_lines = text::splitLines(m_former);
    m_begun = true;
    return {};
}

void NotebookChange::appendToIndex(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        m_appended += line;
        m_appended += "\r\n";
    }
}

std::optional<int> NotebookChange::findRecipe(const std::vector<std::string> &lines,
                                              std::string_view name, std::string_view document)
{
    int n = -1;
    std::optional<int> candidate;
    bool documentSeen = false;
    for (const std::string &line : lines) {
        if (startsRecipe(line)) {
            if (candidate && (document.empty() || documentSeen)) {
                return candidate;
            }
            ++n;
            candidate.reset();
            documentSeen = false;
            if (store::index::readLine(line).value == name) {
                candidate = n;
            }
        } else if (candidate && !documentSeen && isRichTextLine(line)) {
            documentSeen = true;
            if (!document.empty() && store::index::readLine(line).value != document) {
                candidate.reset(); // the same name, but not the recipe that was shown
            }
        }
    }
    if (candidate && (document.empty() || documentSeen)) {
        return candidate;
    }
    return std::nullopt;
}

std::string NotebookChange::documentOf(const std::vector<std::string> &lines, int n)
{
    int block = -1;
    for (const std::string &line : lines) {
        if (startsRecipe(line)) {
            if (++block > n) {
                break;
            }
        } else if (block == n && isRichTextLine(line)) {
            return std::string(store::index::readLine(line).value);
        }
    }
    return {};
}

int NotebookChange::recipeCount(const std::vector<std::string> &lines)
{
    int count = 0;
    for (const std::string &line : lines) {
        count += startsRecipe(line) ? 1 : 0;
    }
    return count;
}

text::Status NotebookChange::addFile(const fs::path &dir, std::string_view prefix,
                                     std::string_view suffix, std::string_view bytes,
                                     std::string &chosen)
{
    // Under the lock no program of ours adds a file meanwhile, so a name free now stays
    // free until it is written.
    for (int n = 1;; ++n) {
        std::string name = std::string(prefix) + std::to_string(n) + std::string(suffix);
        if (text::existsIn(dir, name)) {
            continue;
        }
        const fs::path path = dir / text::diskName(name);
        if (text::Status error = text::atomicWrite(path, bytes, m_commitCheck); !error) {
            return error;
        }
        m_added.push_back(path);
        chosen = std::move(name);
        return {};
    }
}

text::Status NotebookChange::adoptFile(const fs::path &dir, std::string_view prefix,
                                       std::string_view suffix, const fs::path &from,
                                       std::string &chosen)
{
    return placeFile(
        dir, prefix, suffix,
        [&from](const fs::path &path) {
            return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE)
                           == 0
                       ? 0
                       : errno;
        },
        chosen);
}

text::Status NotebookChange::addFileFlushedAtCommit(const fs::path &dir, std::string_view prefix,
                                                     std::string_view suffix,
                                                     std::string_view bytes, std::string &chosen)
{
    // The name is settled now, from the folder as read under the lock; the file is written
    // on the second thread, and commit() waits for it before anything names it.
    std::string name = freeName(dir, prefix, suffix);
    behind().add(dir / text::diskName(name), std::string(bytes));
    m_needsFlush = true;
    chosen = std::move(name);
    return {};
}

WrittenBehind &NotebookChange::behind()
{
    if (!m_behind) {
        m_behind = std::make_unique<WrittenBehind>(m_installDir / store::files::dataDir);
    }
    return *m_behind;
}

text::Status NotebookChange::finishWritesBehind()
{
    if (!m_behind) {
        return {};
    }
    text::Status status = m_behind->finish();
    m_addedBehind += m_behind->takeWritten();
    m_behind.reset();
    return status;
}

std::string NotebookChange::freeName(const fs::path &dir, std::string_view prefix,
                                     std::string_view suffix)
{
    auto [taken, fresh] = m_taken.try_emplace(dir.string(), &m_takenNames);
    if (fresh) {
        const std::vector<std::string> names = text::listFiles(dir, "*");
        taken->second.reserve(names.size() + m_expectedFiles);
        for (const std::string &name : names) {
            taken->second.emplace(text::toLowerCp1252(name));
        }
    }
    for (int n = 1;; ++n) {
        std::string name = std::string(prefix) + std::to_string(n) + std::string(suffix);
        if (taken->second.emplace(text::toLowerCp1252(name)).second) {
            return name;
        }
    }
}

text::Status NotebookChange::placeFile(const fs::path &dir, std::string_view prefix,
                                        std::string_view suffix,
                                        const std::function<int(const fs::path &)> &place,
                                        std::string &chosen)
{
    for (;;) {
        std::string name = freeName(dir, prefix, suffix);
        const fs::path path = dir / text::diskName(name);
        if (const int err = place(path); err != 0) {
            if (err == EEXIST) {
                continue; // a file that came after the folder was read: the next number
            }
            return text::Status::fromErrno(err, "Não foi possível gravar", path);
        }
        m_added.push_back(path);
        m_needsFlush = true;
        chosen = std::move(name);
        return {};
    }
}

void NotebookChange::removeAfterPublish(const fs::path &path)
{
    m_toRemove.push_back(path);
}

text::Status NotebookChange::commit()
{
    if (!m_begun) {
        return text::Status::failure(text::Status::Kind::Other,
                                     "A alteração do caderno não foi iniciada.");
    }
    m_reloadError.clear();
    m_searchProblems.clear();
    if (text::Status written = finishWritesBehind(); !written) {
        abandon();
        return written;
    }
    if (!m_replacedWhole) {
        std::string content = text::joinLinesCrLf(m_lines);
        if (!m_appended.empty()) {
            content.reserve(content.size() + m_appended.size());
            content += m_appended;
            m_appended = std::string();
        }
        if (content != m_former) {
            if (m_needsFlush && !text::flushFileSystem(m_installDir / store::files::dataDir)) {
                const text::Status error = text::Status::fromErrno(
                    errno, "Não foi possível gravar", m_installDir / store::files::dataDir);
                abandon();
                return error;
            }
            if (text::Status error = text::atomicWrite(m_installDir / store::files::recipeIndex,
                                                       content, m_commitCheck);
                !error) {
                abandon();
                return error;
            }
            m_added.clear(); // named by the published index now
            m_addedBehind.clear();
            for (const fs::path &path : m_toRemove) {
                std::error_code ec;
                fs::remove(path, ec);
            }
            SearchIndex search(m_installDir);
            if (text::Status updated = search.updateHeld(m_former, content); !updated) {
                // A search index that no longer matches the recipes would mislead every
                // search: without it, the next search builds it first.
                std::error_code ec;
                fs::remove(search.path(), ec);
                m_searchProblems.push_back(updated.message());
            }
            for (const std::string &problem : search.problems()) {
                m_searchProblems.push_back(problem);
            }
        }
    }
    m_added.clear();
    m_addedBehind.clear();
    m_toRemove.clear();
    m_taken.clear();
    m_takenNames.release();
    m_needsFlush = false;

    const fs::path message = m_installDir / store::files::reloadMessage;
    std::error_code ec;
    fs::create_directories(message.parent_path(), ec);
    if (const text::Status written = text::atomicWrite(
            message, std::string(store::files::reloadText) + "\r\n", m_commitCheck);
        !written) {
        m_reloadError = written.message().empty() ? "motivo desconhecido" : written.message();
    }
    m_begun = false;
    m_lock.release();
    return {};
}

void NotebookChange::abandon()
{
    if (m_behind) {
        m_behind->abandon(); // no file may come after the removals
        (void)finishWritesBehind();
    }
    for (std::size_t at = 0; at < m_addedBehind.size();) {
        const char *path = m_addedBehind.c_str() + at;
        ::unlink(path);
        at += std::strlen(path) + 1;
    }
    m_addedBehind.clear();
    for (const fs::path &path : m_added) {
        std::error_code ec;
        fs::remove(path, ec);
    }
    m_added.clear();
    m_toRemove.clear();
    m_taken.clear();
    m_takenNames.release();
    m_appended.clear();
    m_expectedFiles = 0;
    m_needsFlush = false;
    m_begun = false;
    m_replacedWhole = false;
    m_lock.release();
}

} // namespace notebook
