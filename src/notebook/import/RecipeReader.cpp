#include "notebook/import/RecipeReader.h"

#include "notebook/import/BackupReader.h"
#include "notebook/import/FolhetoReader.h"
#include "notebook/import/MealMasterReader.h"
#include "notebook/import/NotebookFolderReader.h"
#include "notebook/import/TextRecipeReaders.h"
#include "notebook/import/WebPageReader.h"
#include "notebook/import/XmlRecipeReader.h"
#include "text/Cp1252.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <optional>

namespace notebook::import {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size()
           && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
                  return std::tolower(static_cast<unsigned char>(a))
                         == std::tolower(static_cast<unsigned char>(b));
              });
}

std::size_t findNoCase(std::string_view s, std::string_view needle, std::size_t from = 0)
{
    for (std::size_t i = from; i + needle.size() <= s.size(); ++i) {
        if (startsWithNoCase(s.substr(i), needle)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The start of a file, with what the checks ask of it worked out once.
struct Head
{
    std::string_view bytes;
    std::string xmlRoot;

    // Where the first line that starts with `start` (after blanks) and holds `also` and
    // `andAlso` begins.
    std::optional<std::size_t> lineWith(std::string_view start, std::string_view also = {},
                                        std::string_view andAlso = {}) const
    {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t end = bytes.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) {
                end = bytes.size();
            }
            std::string_view line = bytes.substr(pos, end - pos);
            const std::size_t first = line.find_first_not_of(" \t");
            line = first == std::string_view::npos ? std::string_view() : line.substr(first);
            if (startsWithNoCase(line, start)
                && (also.empty() || findNoCase(line, also) != std::string_view::npos)
                && (andAlso.empty() || findNoCase(line, andAlso) != std::string_view::npos)) {
                return pos;
            }
            pos = end + 1;
        }
        return std::nullopt;
    }
    std::optional<std::size_t> rootIs(std::string_view name) const
    {
        if (xmlRoot.size() == name.size() && startsWithNoCase(xmlRoot, name)) {
            return 0;
        }
        return std::nullopt;
    }
};

struct Entry
{
    ImportFormat format;
    // Where in the head the format's mark is found, or nothing.
    std::optional<std::size_t> (*recognise)(const Head &head);
    std::unique_ptr<RecipeReader> (*make)();
};

template <typename Reader>
std::unique_ptr<RecipeReader> make()
{
    return std::make_unique<Reader>();
}

// One line per format. When the marks of several formats are in a file's head, the
// earliest wins (a MealMaster file may quote a page's address; a page may show a header).
const std::vector<Entry> &entries()
{
    static const std::vector<Entry> all = {
        {{QStringLiteral("Páginas salvas"), {QStringLiteral("html"), QStringLiteral("htm")}},
         [](const Head &h) -> std::optional<std::size_t> {
             if (const auto root = h.rootIs("html")) {
                 return root;
             }
             const std::size_t at = std::min(findNoCase(h.bytes, "<!doctype html"),
                                             findNoCase(h.bytes, "<html"));
             return at == std::string_view::npos ? std::nullopt : std::optional(at);
         },
         make<WebPageReader>},
        {{QStringLiteral("MealMaster"),
          {QStringLiteral("mmf"), QStringLiteral("mm"), QStringLiteral("txt")}},
         [](const Head &h) {
             const auto mm = h.lineWith("MMMMM-----");
             const auto dashes = h.lineWith("-----", "Meal-Master");
             return mm && dashes ? std::min(mm, dashes) : mm ? mm : dashes;
         },
         make<MealMasterReader>},
        {{QStringLiteral("MasterCook"), {QStringLiteral("mxp"), QStringLiteral("txt")}},
         [](const Head &h) { return h.lineWith("*", "Exported from", "MasterCook"); },
         make<MasterCookTextReader>},
        {{QStringLiteral("Now You're Cooking!"), {QStringLiteral("txt")}},
         [](const Head &h) { return h.lineWith("@@@@@", "Now You", "Cooking"); },
         make<NowYoureCookingReader>},
        {{QStringLiteral("RezKonv"), {QStringLiteral("rk"), QStringLiteral("txt")}},
         [](const Head &h) { return h.lineWith("=====", "REZKONV"); }, make<RezKonvReader>},
        {{QStringLiteral("RecipeML"), {QStringLiteral("xml")}},
         [](const Head &h) { return h.rootIs("recipeml"); }, make<RecipeMlReader>},
        {{QStringLiteral("MasterCook XML"), {QStringLiteral("mx2")}},
         [](const Head &h) { return h.rootIs("mx2"); }, make<MasterCookXmlReader>},
        {{QStringLiteral("KRecipes"), {QStringLiteral("kreml")}},
         [](const Head &h) { return h.rootIs("krecipes"); }, make<KRecipesReader>},
        {{QStringLiteral("Gourmet"), {QStringLiteral("grmt")}},
         [](const Head &h) { return h.rootIs("gourmetDoc"); }, make<GourmetReader>},
        // MyCookbook writes a zip: its name says what it is.
        {{QStringLiteral("MyCookbook"), {QStringLiteral("mcb")}},
         [](const Head &h) { return h.rootIs("cookbook"); }, make<MyCookbookReader>},
        // Another notebook's backup and a program carrying a recipe are known by their
        // first bytes whatever their names; a damaged one named so still goes to its reader,
        // which says what is wrong with it.
        {{QStringLiteral("Backup de caderno"), {QStringLiteral("bkr")}},
         [](const Head &h) -> std::optional<std::size_t> {
             if (h.bytes.starts_with("BKR;") || h.bytes.starts_with("[FILEID]=")) {
                 return 0;
             }
             return std::nullopt;
         },
         make<BackupReader>},
        {{QStringLiteral("Receita autoexecutável"), {QStringLiteral("exe")}},
         [](const Head &h) -> std::optional<std::size_t> {
             if (h.bytes.starts_with("\177ELF") || h.bytes.starts_with("MZ")) {
                 return 0;
             }
             return std::nullopt;
         },
         make<FolhetoReader>},
    };
    return all;
}

} // namespace

std::string xmlRootName(std::string_view s)
{
    std::size_t i = 0;
    if (s.substr(0, 3) == "\xEF\xBB\xBF") {
        i = 3;
    }
    for (;;) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        }
        if (i >= s.size() || s[i] != '<') {
            return {};
        }
        const std::string_view rest = s.substr(i);
        std::size_t end = std::string_view::npos;
        if (rest.substr(0, 4) == "<!--") {
            end = rest.find("-->");
            end = end == std::string_view::npos ? end : end + 3;
        } else if (rest.substr(0, 2) == "<?") {
            end = rest.find("?>");
            end = end == std::string_view::npos ? end : end + 2;
        } else if (startsWithNoCase(rest, "<!DOCTYPE")) {
            // The internal subset may hold '>' inside brackets and quotes.
            int depth = 0;
            char quote = 0;
            for (std::size_t j = 9; j < rest.size(); ++j) {
                const char c = rest[j];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']') {
                    --depth;
                } else if (c == '>' && depth <= 0) {
                    end = j + 1;
                    break;
                }
            }
        } else {
            std::size_t j = 1;
            while (j < rest.size()
                   && (std::isalnum(static_cast<unsigned char>(rest[j])) || rest[j] == '-'
                       || rest[j] == '_' || rest[j] == '.' || rest[j] == ':')) {
                ++j;
            }
            std::string name(rest.substr(1, j - 1));
            if (const std::size_t colon = name.rfind(':'); colon != std::string::npos) {
                name.erase(0, colon + 1);
            }
            return name;
        }
        if (end == std::string_view::npos) {
            return {};
        }
        i += end;
    }
}

const std::vector<ImportFormat> &importFormats()
{
    static const std::vector<ImportFormat> formats = [] {
        std::vector<ImportFormat> out;
        for (const Entry &entry : entries()) {
            out.push_back(entry.format);
        }
        return out;
    }();
    return formats;
}

std::unique_ptr<RecipeReader> readerFor(std::string_view bytes, const std::filesystem::path &file)
{
    Head head{bytes.substr(0, recognitionBytes), {}};
    head.xmlRoot = xmlRootName(head.bytes);
    const Entry *best = nullptr;
    std::size_t bestAt = std::string_view::npos;
    for (const Entry &entry : entries()) {
        if (const auto at = entry.recognise(head); at && (best == nullptr || *at < bestAt)) {
            best = &entry;
            bestAt = *at;
        }
    }
    if (best != nullptr) {
        return best->make();
    }
    std::string extension = text::toLowerCp1252(file.extension().string());
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    const QString ext = QString::fromStdString(extension);
    for (const Entry &entry : entries()) {
        if (!ext.isEmpty() && entry.format.extensions.contains(ext)) {
            return entry.make();
        }
    }
    return nullptr;
}

std::unique_ptr<RecipeReader> readerFor(const std::filesystem::path &file)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        return std::make_unique<NotebookFolderReader>();
    }
    std::string head(recognitionBytes, '\0');
    // Opening a FIFO or a device would wait for a writer: such a file has no head to read,
    // and the reader its name chooses refuses it with the reason.
    std::ifstream in;
    if (std::filesystem::is_regular_file(file, ec)) {
        in.open(file, std::ios::binary);
    }
    if (in.is_open() && in) {
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    } else {
        head.clear(); // the reader chosen by the extension tells why it cannot be read
    }
    return readerFor(head, file);
}

} // namespace notebook::import
