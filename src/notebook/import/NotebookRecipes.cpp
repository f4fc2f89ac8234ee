#include "notebook/import/NotebookRecipes.h"

#include "notebook/BackupFiles.h"
#include "platform/QtText.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <charconv>
#include <vector>

namespace notebook::import {

namespace {

std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (from < line.size()) {
        const std::size_t end = line.find(store::index::separator, from);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(from));
            break;
        }
        fields.push_back(line.substr(from, end - from));
        from = end + 1;
    }
    return fields;
}

std::optional<int> numberOf(std::string_view field)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size() || value < -100000
        || value > 100000) {
        return std::nullopt;
    }
    return value;
}

// "real" or a small number: what the store's size pairs hold. Anything else is left for
// the import to choose from the picture.
bool isSizeField(std::string_view field)
{
    return field == "real" || (numberOf(field) && field.size() <= 5);
}

struct Block
{
    int line = 0; // 1-based, of the recipe line
    std::string_view name;
    std::vector<std::string_view> categories;
    std::string_view picture;
    std::string_view document;
    CarriedLayout layout;
};

Block readBlock(const std::vector<std::string> &lines, const store::index::Block &range)
{
    Block block;
    block.line = static_cast<int>(range.begin) + 1;
    bool pictureSeen = false;
    bool documentSeen = false;
    for (std::size_t k = range.begin; k < range.end; ++k) {
        const store::index::Line line = store::index::readLine(lines[k]);
        switch (line.kind) {
        case store::index::LineKind::Recipe:
            block.name = line.value;
            break;
        case store::index::LineKind::Category:
            block.categories.push_back(line.value);
            break;
        case store::index::LineKind::Image:
            // The first of each object decides, as the viewer shows it.
            if (!pictureSeen) {
                pictureSeen = true;
                block.picture = line.value;
                const std::vector<std::string_view> f = fieldsOf(lines[k]);
                if (f.size() >= 7) {
                    block.layout.pictureLeft = numberOf(f[3]).value_or(2);
                    block.layout.pictureTop = numberOf(f[4]).value_or(10);
                    if (isSizeField(f[5]) && isSizeField(f[6])) {
                        block.layout.sizePair = std::string(f[5]) + ";" + std::string(f[6]);
                    }
                }
            }
            break;
        case store::index::LineKind::RichText:
            if (!documentSeen) {
                documentSeen = true;
                block.document = line.value;
                const std::vector<std::string_view> f = fieldsOf(lines[k]);
                if (f.size() >= 5) {
                    block.layout.textTop = numberOf(f[4]).value_or(-1);
                }
            }
            break;
        default:
            break;
        }
    }
    return block;
}

} // namespace

void readNotebookIndex(std::string_view index, const NotebookFileFetch &fetch,
                       const QString &source, const RecipeSink &sink, ReadSummary &summary)
{
    const std::vector<std::string> lines = text::splitLines(index);
    for (const store::index::Block &range : store::index::blocksOf(lines)) {
        const Block block = readBlock(lines, range);
        const QString name = platform::fromCp1252(block.name);
        if (text::trim(std::string(block.name)).empty()) {
            summary.skip(block.line, QStringLiteral("receita sem nome"));
            continue;
        }
        if (block.document.empty()) {
            summary.skip(block.line, name + QStringLiteral(": receita sem documento"));
            continue;
        }
        const std::string documentFile = std::string(block.document) + ".rtf";
        // The names come from the other notebook: one with a folder part would read a file
        // outside it.
        if (!backup::isBareFileName(documentFile)) {
            summary.skip(block.line, name
                                         + QStringLiteral(": nome de arquivo recusado {%1}: "
                                                          "aponta para fora do caderno")
                                               .arg(platform::fromCp1252(documentFile)));
            continue;
        }
        std::optional<std::string> document =
            fetch(store::files::recipeDocumentsName, documentFile);
        if (!document) {
            summary.skip(block.line, name
                                         + QStringLiteral(": documento {%1} ausente")
                                               .arg(platform::fromCp1252(documentFile)));
            continue;
        }

        ImportedRecipe recipe;
        recipe.name = name;
        for (const std::string_view category : block.categories) {
            recipe.categories.push_back(platform::fromCp1252(category));
        }
        recipe.source = source;
        recipe.line = block.line;
        CarriedRecipe carried;
        carried.rtf = std::move(*document);
        carried.layout = block.layout;
        if (!block.picture.empty() && block.picture != backup::placeholderPicture) {
            const QString picture = platform::fromCp1252(block.picture);
            if (!backup::isBareFileName(block.picture)) {
                summary.warn(block.line,
                             name
                                 + QStringLiteral(": nome de arquivo recusado {%1}: aponta para "
                                                  "fora do caderno; a receita entra sem imagem")
                                       .arg(picture));
            } else if (std::optional<std::string> jpeg =
                           fetch(store::files::recipePicturesName, block.picture)) {
                carried.jpeg = std::move(*jpeg);
            } else {
                summary.warn(block.line, name
                                             + QStringLiteral(": imagem {%1} ausente; a receita "
                                                              "entra sem ela")
                                                   .arg(picture));
            }
        }
        recipe.carried = std::move(carried);
        ++summary.found;
        if (!sink(std::move(recipe))) {
            summary.cancelled = true;
            return;
        }
    }
}

} // namespace notebook::import
