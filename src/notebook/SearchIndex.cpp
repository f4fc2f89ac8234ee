#include "notebook/SearchIndex.h"

#include "notebook/KeptText.h"
#include "notebook/NotebookFiles.h"
#include "platform/StoreMessages.h"
#include "richtext/RtfReader.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace notebook {

namespace {

// Splits an index line at ";" only as far as the fields the build looks at.
struct IndexFields
{
    std::string_view f0, f1, f2;
};

IndexFields firstFields(std::string_view line)
{
    IndexFields fields;
    std::string_view *out[] = {&fields.f0, &fields.f1, &fields.f2};
    for (std::string_view *field : out) {
        const std::size_t semicolon = line.find(';');
        *field = line.substr(0, semicolon);
        if (semicolon == std::string_view::npos) {
            break;
        }
        line.remove_prefix(semicolon + 1);
    }
    return fields;
}

} // namespace

SearchIndex::SearchIndex(std::filesystem::path installDir) : m_installDir(std::move(installDir)) {}

std::filesystem::path SearchIndex::path() const
{
    return m_installDir / files::searchIndex;
}

bool SearchIndex::load()
{
    std::optional<std::string> content = text::readFile(path());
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

} // namespace

store::Status SearchIndex::build(const Progress &progress)
{
    const std::filesystem::path indexPath = m_installDir / files::recipeIndex;
    std::string error;
    const std::optional<std::string> index = text::readFile(indexPath, &error);
    if (!index) {
        return store::Status::failure(store::Status::Kind::ReadFailed, error);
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
    const std::filesystem::path documents = m_installDir / files::recipeDocuments;
    std::string out;
    out.reserve(std::max(index->size(), formerSize + formerSize / 16));
    std::string current;
    std::string pendingName;
    text::FileBuffer document; // one buffer for every document
    std::size_t recipes = 0;
    bool failed = false;
    text::forEachLine(*index, [&](std::string_view line) {
        if (failed) {
            return;
        }
        const IndexFields fields = firstFields(line);
        if (fields.f0 == "[recName]") {
            if (progress && ++recipes % 100 == 0) {
                progress(recipes);
            }
            if (!current.empty()) {
                out += current;
                out += "\r\n";
                current.clear();
            }
            pendingName.assign(fields.f1);
        } else if (fields.f0 == "[catName]") {
            if (!pendingName.empty()) {
                current += pendingName;
                current += ';';
                current += fields.f1;
                current += ';';
                current += fold(fields.f1);
                current += ';';
                current += fold(pendingName);
                current += ';';
                pendingName.clear();
            } else {
                current += fold(fields.f1);
                current += ';';
            }
        } else if (fields.f0 == "[OBJ]" && fields.f1 == "[RICHTEXT]") {
            // The exact name first: looking for another letter case costs a folder scan.
            const std::string name = std::string(fields.f2) + ".rtf";
            if (!document.read(documents / text::diskName(name), nullptr, text::readBound::document)
                && !document.read(text::resolveIn(documents, name), &error,
                                  text::readBound::document)) {
                failed = true;
                return;
            }
            const std::string_view bytes = document.view();
            if (richtext::looksLikeRtf(bytes)) {
                DocumentFolder folder(current);
                richtext::readPlainText(
                    bytes, [&folder](std::u16string_view piece) { folder.append(piece); });
            } else {
                current += foldDocument(bytes);
            }
            current += ';';
        }
    });
    if (failed) {
        keepFormer();
        return store::Status::failure(store::Status::Kind::ReadFailed, error);
    }
    if (!current.empty()) {
        out += current;
        out += "\r\n";
    }
    if (!text::writeFileAtomic(path(), out, &error)) {
        out = std::string();
        keepFormer();
        return store::Status::failure(store::Status::Kind::WriteFailed, error);
    }
    adopt(std::move(out));
    m_onDiskOnly = false;
    return {};
}

store::Status SearchIndex::loadOrBuild(const Progress &progress)
{
    if (load()) {
        return {};
    }
    return build(progress);
}

store::Status SearchIndex::prepare(const Progress &progress)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(path(), ec) && ::access(path().c_str(), R_OK) == 0) {
        m_onDiskOnly = true;
        return {};
    }
    return build(progress);
}

store::Status SearchIndex::ready()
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
