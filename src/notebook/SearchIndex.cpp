#include "notebook/SearchIndex.h"

#include "notebook/KeptText.h"
#include "notebook/NotebookLock.h"
#include "platform/StoreMessages.h"
#include "richtext/RtfReader.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include <unistd.h>

namespace notebook {

SearchIndex::SearchIndex(std::filesystem::path installDir) : m_installDir(std::move(installDir)) {}

std::filesystem::path SearchIndex::path() const
{
    return m_installDir / store::files::searchIndex;
}

bool SearchIndex::load()
{
    text::Status ignored; // the caller builds the index when it cannot be read
    std::optional<std::string> content = text::readFile(path(), ignored);
    if (!content) {
        return false;
    }
    adopt(std::move(*content));
    m_onDiskOnly = false;
    return true;
}

void SearchIndex::adopt(std::string content)
{
    m_content = std::move(content);
    m_lines.clear();
    const char *base = m_content.data();
    text::forEachLine(m_content, [&](std::string_view line) {
        m_lines.push_back({static_cast<std::uint32_t>(line.data() - base),
                           static_cast<std::uint32_t>(line.size())});
    });
}

std::string_view SearchIndex::line(std::size_t i) const
{
    return std::string_view(m_content).substr(m_lines[i].offset, m_lines[i].length);
}

std::string SearchIndex::fold(std::string_view cp1252)
{
    return text::toLowerCp1252(text::trimView(text::stripAccents(cp1252)));
}

std::string SearchIndex::foldDocument(std::string_view cp1252)
{
    return text::toLowerCp1252(text::stripAccents(text::removeLineBreaks(cp1252)));
}

namespace {

// fold of one Windows-1252 byte for a document's text: accents stripped, lowered; and the
// same for the characters up to U+00FF, with line breaks dropped (-1).
struct DocumentFold
{
    DocumentFold()
    {
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            const std::string stripped = text::stripAccents(one);
            table[b] = text::lowerCp1252(stripped.size() == 1 ? stripped[0] : one[0]);
        }
        for (int c = 0; c < 256; ++c) {
            latin[c] = c == '\r' || c == '\n'
                           ? -1
                           : static_cast<unsigned char>(
                               table[static_cast<unsigned char>(text::unicodeToCp1252(c))]);
        }
    }
    char table[256];
    short latin[256];
};

// text(document) straight from the control's text: each character to Windows-1252 ('?'
// for what it cannot hold, one for a surrogate pair), line breaks dropped, accents
// stripped, lowered; one pass, fed piece by piece as the RTF reader finds the text, as a
// notebook of thousands of documents is folded at every reload.
class DocumentFolder
{
public:
    explicit DocumentFolder(std::string &out) : m_out(out) {}

    void append(std::u16string_view piece)
    {
        static const DocumentFold fold;
        const std::size_t start = m_out.size();
        m_out.resize(start + piece.size());
        char *to = m_out.data() + start;
        bool afterHighSurrogate = m_afterHighSurrogate;
        for (const char16_t c : piece) {
            if (c < 0x100) {
                afterHighSurrogate = false;
                const short folded = fold.latin[c];
                if (folded >= 0) {
                    *to++ = static_cast<char>(folded);
                }
                continue;
            }
            if (std::exchange(afterHighSurrogate, false) && QChar::isLowSurrogate(c)) {
                continue; // the pair's '?' is out already
            }
            char byte;
            if (QChar::isHighSurrogate(c)) {
                afterHighSurrogate = true; // the low half may come in the next piece
                byte = '?';
            } else {
                byte = text::unicodeToCp1252(c);
            }
            *to++ = fold.table[static_cast<unsigned char>(byte)];
        }
        m_afterHighSurrogate = afterHighSurrogate;
        m_out.resize(static_cast<std::size_t>(to - m_out.data()));
    }

private:
    std::string &m_out;
    bool m_afterHighSurrogate = false;
};

// Makes the search line of one stretch of the index: a recipe's name line and the lines up to
// the next, or the lines before the first. A document that cannot be read leaves its text
// out: the recipe is still found by its name and categories, and the failure is noted.
class LineBuilder
{
public:
    LineBuilder(std::filesystem::path documents, std::vector<std::string> &problems)
        : m_documents(std::move(documents)), m_problems(problems)
    {
    }

    // Feeds one line other than a name line of the stretch begun by `pendingName`.
    void feed(const store::index::Line &fields, std::string &current, std::string &pendingName)
    {
        if (fields.kind == store::index::LineKind::Category) {
            if (!pendingName.empty()) {
                current += pendingName;
                current += ';';
                current += fields.value;
                current += ';';
                current += SearchIndex::fold(fields.value);
                current += ';';
                current += SearchIndex::fold(pendingName);
                current += ';';
                pendingName.clear();
            } else {
                current += SearchIndex::fold(fields.value);
                current += ';';
            }
        } else if (fields.kind == store::index::LineKind::RichText) {
            // The exact name first: looking for another letter case costs a folder scan.
            const std::string name = std::string(fields.value) + ".rtf";
            text::Status read =
                m_document.read(m_documents / text::diskName(name), text::readBound::document);
            if (!read) {
                read =
                    m_document.read(text::resolveIn(m_documents, name), text::readBound::document);
            }
            if (!read) {
                m_problems.push_back(read.message());
                current += ';';
                return;
            }
            const std::string_view bytes = m_document.view();
            if (richtext::looksLikeRtf(bytes)) {
                DocumentFolder folder(current);
                richtext::readPlainText(
                    bytes, [&folder](std::u16string_view piece) { folder.append(piece); });
            } else {
                current += SearchIndex::foldDocument(bytes);
            }
            current += ';';
        }
    }

private:
    std::filesystem::path m_documents;
    std::vector<std::string> &m_problems;
    text::FileBuffer m_document; // one buffer for every document
};

// One stretch of the index (see LineBuilder) with what can be told of its search line
// without reading a document.
struct Stretch
{
    std::string_view text; // its lines, line ends included
    bool emits = false;    // it makes a line: it has a category or a document
    std::string prefix;    // the line's known start: name;category; when the name comes first
};

std::vector<Stretch> stretchesOf(std::string_view index)
{
    std::vector<Stretch> out(1);
    const char *const end = index.data() + index.size();
    const char *stretchStart = index.data();
    bool prefixOpen = true;
    std::string_view pendingName;
    text::forEachLine(index, [&](std::string_view line) {
        const store::index::Line fields = store::index::readLine(line);
        if (fields.kind == store::index::LineKind::Recipe) {
            out.emplace_back();
            stretchStart = line.data();
            pendingName = fields.value;
            prefixOpen = true;
        }
        // The stretch takes its lines with their line breaks, so that two stretches are
        // equal only when the file holds the same bytes for both.
        const char *after = line.data() + line.size();
        if (after < end && *after == '\r') {
            ++after;
        }
        if (after < end && *after == '\n') {
            ++after;
        }
        Stretch &s = out.back();
        s.text = std::string_view(stretchStart, static_cast<std::size_t>(after - stretchStart));
        if (fields.kind == store::index::LineKind::Category) {
            s.emits = true;
            if (prefixOpen && !pendingName.empty()) {
                s.prefix = std::string(pendingName) + ";" + std::string(fields.value) + ";";
            }
            prefixOpen = false;
        } else if (fields.kind == store::index::LineKind::RichText) {
            s.emits = true;
            prefixOpen = false;
        }
    });
    return out;
}

} // namespace

text::Status SearchIndex::build(const Progress &progress)
{
    // Writing search.rdg is a change of the notebook: under its lock, the file always
    // matches the recipe index it was made from. A notebook the user cannot write is
    // indexed in memory all the same.
    NotebookLock lock(m_installDir);
    if (text::Status locked = lock.acquire(NotebookLock::Kind::Exclusive);
        !locked && !lock.cannotLock()) {
        return locked;
    }
    return buildHeld(progress);
}

text::Status SearchIndex::buildHeld(const Progress &progress)
{
    m_problems.clear();
    const std::filesystem::path indexPath = m_installDir / store::files::recipeIndex;
    text::Status error;
    const std::optional<std::string> index = text::readFile(indexPath, error);
    if (!index) {
        return error;
    }
    // A notebook of 100,000 recipes has a search index of some 160 MB; holding the former
    // lines while the new ones are made would double that. When the file still holds the
    // former lines they are let go now, and read back from it should the build fail, since
    // a failed build never writes the file.
    const std::size_t formerSize = m_content.size();
    std::error_code sizeError;
    const bool formerOnDisk =
        formerSize > 0 && std::filesystem::file_size(path(), sizeError) == formerSize && !sizeError;
    if (formerOnDisk) {
        std::string().swap(m_content);
        std::vector<Line>().swap(m_lines);
    }
    auto keepFormer = [&] {
        if (formerOnDisk) {
            (void)load();
        }
    };
    std::string out;
    out.reserve(std::max(index->size(), formerSize + formerSize / 16));
    std::string current;
    std::string pendingName;
    LineBuilder builder(m_installDir / store::files::recipeDocuments, m_problems);
    std::size_t recipes = 0;
    text::forEachLine(*index, [&](std::string_view line) {
        const store::index::Line fields = store::index::readLine(line);
        if (fields.kind == store::index::LineKind::Recipe) {
            if (progress && ++recipes % 100 == 0) {
                progress(recipes);
            }
            if (!current.empty()) {
                out += current;
                out += "\r\n";
                current.clear();
            }
            pendingName.assign(fields.value);
        } else {
            builder.feed(fields, current, pendingName);
        }
    });
    if (!current.empty()) {
        out += current;
        out += "\r\n";
    }
    if (error = text::atomicWrite(path(), out); !error) {
        out = std::string();
        keepFormer();
        return error;
    }
    adopt(std::move(out));
    m_onDiskOnly = false;
    return {};
}

text::Status SearchIndex::updateHeld(std::string_view formerIndex, std::string_view newIndex)
{
    m_problems.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path(), ec)) {
        return {}; // never built: the first search builds it
    }
    text::Status ignored; // a file that cannot be read is made anew
    std::optional<std::string> former = text::readFile(path(), ignored);
    if (!former) {
        return buildHeld();
    }
    // The former lines belong to the former index stretch by stretch, when every stretch
    // that makes a line has one and each begins as its stretch says; otherwise the file was
    // not made from that index, and only a whole build makes it true again.
    const std::vector<Stretch> before = stretchesOf(formerIndex);
    std::vector<std::string_view> formerLines;
    text::forEachLine(*former, [&](std::string_view line) { formerLines.push_back(line); });
    std::unordered_multimap<std::string_view, std::string_view> reusable;
    std::size_t next = 0;
    for (const Stretch &s : before) {
        if (!s.emits) {
            continue;
        }
        if (next >= formerLines.size() || !formerLines[next].starts_with(s.prefix)) {
            return buildHeld();
        }
        reusable.emplace(s.text, formerLines[next++]);
    }
    if (next != formerLines.size()) {
        return buildHeld();
    }

    std::string out;
    out.reserve(former->size() + 4096);
    LineBuilder builder(m_installDir / store::files::recipeDocuments, m_problems);
    for (const Stretch &s : stretchesOf(newIndex)) {
        if (!s.emits) {
            continue;
        }
        if (auto found = reusable.find(s.text); found != reusable.end()) {
            out += found->second;
            reusable.erase(found);
        } else {
            std::string current;
            std::string pendingName;
            text::forEachLine(s.text, [&](std::string_view line) {
                const store::index::Line fields = store::index::readLine(line);
                if (fields.kind == store::index::LineKind::Recipe) {
                    pendingName.assign(fields.value);
                } else {
                    builder.feed(fields, current, pendingName);
                }
            });
            out += current;
        }
        out += "\r\n";
    }
    if (text::Status written = text::atomicWrite(path(), out); !written) {
        return written;
    }
    adopt(std::move(out));
    m_onDiskOnly = false;
    return {};
}

text::Status SearchIndex::loadOrBuild(const Progress &progress)
{
    if (load()) {
        return {};
    }
    return build(progress);
}

text::Status SearchIndex::prepare(const Progress &progress)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(path(), ec) && ::access(path().c_str(), R_OK) == 0) {
        m_onDiskOnly = true;
        return {};
    }
    return build(progress);
}

text::Status SearchIndex::ready()
{
    if (!m_onDiskOnly) {
        return {};
    }
    return loadOrBuild();
}

std::vector<SearchHit> SearchIndex::search(std::string_view cp1252Term) const
{
    std::vector<SearchHit> hits;
    const std::string term = fold(cp1252Term);
    // A line never holds a line break, so a term with one matches nothing; every field ends
    // in ";", so a term holding one could only match across two fields.
    if (term.empty() || term.find_first_of(";\r\n") != std::string::npos) {
        return hits;
    }
    // One scan over the whole file's bytes; each hit is mapped to its line, and the scan
    // goes on after that line, so a line is reported once.
    const char *base = m_content.data();
    const std::size_t size = m_content.size();
    std::size_t from = 0;
    auto lineAt = m_lines.begin();
    while (from < size) {
        const void *found = ::memmem(base + from, size - from, term.data(), term.size());
        if (found == nullptr) {
            break;
        }
        const auto at = static_cast<std::uint32_t>(static_cast<const char *>(found) - base);
        lineAt = std::upper_bound(lineAt, m_lines.end(), at,
                                  [](std::uint32_t pos, const Line &l) { return pos < l.offset; });
        if (lineAt == m_lines.begin()) {
            break; // cannot happen: the first line starts at 0
        }
        const Line &line = *(lineAt - 1);
        if (at + term.size() <= static_cast<std::size_t>(line.offset) + line.length) {
            const std::string_view text =
                std::string_view(m_content).substr(line.offset, line.length);
            hits.push_back({text::getField(1, text, ';'), text::getField(0, text, ';')});
        }
        from = static_cast<std::size_t>(line.offset) + line.length;
        if (from <= at) {
            from = at + 1;
        }
    }
    return hits;
}

std::vector<SearchHit> SearchIndex::searchTyped(const QString &term) const
{
    if (!unkeepableCharacters(term).isEmpty()) {
        return {};
    }
    return search(platform::toCp1252(term));
}

std::string SearchIndex::statusText(std::size_t hits)
{
    if (hits == 0) {
        return "Nada Encontrado.";
    }
    if (hits == 1) {
        return "Apenas um receita encontrada.";
    }
    return std::to_string(hits) + " receitas encontrados.";
}

} // namespace notebook
