#include "notebook/import/RecipeImport.h"

#include "notebook/NotebookChange.h"
#include "notebook/RecipeCategories.h"
#include "notebook/RecipeSave.h"
#include "notebook/import/ImportCategories.h"
#include "notebook/import/RecipeDocument.h"
#include "platform/InstallPaths.h"
#include "platform/StoreMessages.h"
#include "richtext/Jpeg.h"
#include "richtext/RtfReader.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "store/RecipeIndexEditor.h"
#include "store/TStringTokenizer.h"
#include "text/Cp1252.h"
#include "text/Strings.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory_resource>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace notebook::import {

namespace {

bool representable(char32_t cp)
{
    return cp == U'?' || text::unicodeToCp1252(cp) != '?';
}

// Writes a new file in one go, without a flush: the commit flushes the whole file system
// once before anything names the file.
bool writeNewFile(const fs::path &path, std::string_view bytes, QString *error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = QString::fromStdString(text::describeError("Não foi possível criar", path, errno));
        return false;
    }
    const bool written = text::writeAll(fd, bytes);
    const int err = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        *error = QString::fromStdString(
            text::describeError("Não foi possível gravar", path, written ? errno : err));
        std::error_code ec;
        fs::remove(path, ec);
        return false;
    }
    return true;
}

// Look texts up by their characters, whatever string holds them.
struct TextHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept
    {
        return std::hash<std::string_view>{}(text);
    }
};
struct TextEqual
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

} // namespace

std::optional<std::string> notebookText(const QString &input)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(input.size()));
    for (const char32_t cp : input.toUcs4()) {
        if (cp == U';') {
            out.push_back(',');
        } else if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0) || cp == 0x2028
                   || cp == 0x2029) {
            out.push_back(' ');
        } else if (representable(cp)) {
            out.push_back(text::unicodeToCp1252(cp));
        } else {
            const QString decomposed = QChar::decomposition(cp);
            const char32_t base = decomposed.isEmpty() ? 0 : decomposed.toUcs4().value(0);
            if (base != 0 && base != U'?' && representable(base) && QChar::isLetter(base)) {
                out.push_back(text::unicodeToCp1252(base));
            } else if (QChar::isLetterOrNumber(cp)) {
                return std::nullopt;
            } else if (QChar::isSpace(cp)) {
                out.push_back(' ');
            }
            // other signs (pictographs, symbols) are left out
        }
    }
    // one blank between words, none around
    std::string simplified;
    for (const char c : out) {
        if (c == ' ' && (simplified.empty() || simplified.back() == ' ')) {
            continue;
        }
        simplified.push_back(c);
    }
    while (!simplified.empty() && simplified.back() == ' ') {
        simplified.pop_back();
    }
    return simplified;
}

std::optional<std::string> notebookName(const QString &name)
{
    const std::optional<std::string> text = notebookText(name);
    if (!text) {
        return std::nullopt;
    }
    std::string settled = settleName(*text);
    if (settled.empty()) {
        return std::nullopt;
    }
    return settled;
}

std::optional<std::string> notebookCategory(const QString &category)
{
    const std::optional<std::string> text = notebookText(category.trimmed());
    if (!text || !categoryRefusal(*text).isEmpty()) {
        return std::nullopt;
    }
    return text;
}

ImportStaging::ImportStaging(const platform::InstallPaths &paths, std::size_t memoryForDocuments)
    : m_paths(paths), m_memoryForDocuments(memoryForDocuments)
{
}

ImportStaging::~ImportStaging()
{
    if (m_spillFile >= 0) {
        ::close(m_spillFile);
    }
}

bool ImportStaging::open(QString *error)
{
    // Locked for as long as this process stages, so that the next change of a notebook
    // removes the folder only when the import was killed before its end.
    if (const text::Status made = m_staging.create(m_paths.installDir()); !made) {
        *error = QString::fromStdString(made.message());
        return false;
    }
    m_folder = m_staging.path();
    return true;
}

bool ImportStaging::add(const ImportedRecipe &recipe, int group, QString *error,
                        QString *lostPicture)
{
    StagedRecipe staged;
    staged.group = group;
    staged.line = recipe.line;
    staged.name = notebookName(recipe.name);
    const auto stageKind = [&staged](const QStringList &categories, CategoryKind kind) {
        for (const QString &category : categories) {
            std::optional<std::string> accepted = notebookCategory(category);
            if (!accepted) {
                continue;
            }
            const bool known = std::any_of(
                staged.categories.begin(), staged.categories.end(),
                [&](const StagedCategory &c) { return text::equalsIgnoreCase(c.name, *accepted); });
            if (!known) {
                staged.categories.push_back({std::move(*accepted), kind});
            }
        }
    };
    stageKind(recipe.categories, CategoryKind::Own);
    stageKind(recipe.cuisines, CategoryKind::Cuisine);
    stageKind(recipe.keywords, CategoryKind::Keyword);
    staged.number = ++m_counter;
    // The one place that decides: a recipe carried ready-made goes in as it came, any
    // other is composed from what was read.
    const bool written = recipe.carried ? writeCarried(*recipe.carried, staged, error, lostPicture)
                                        : writeComposed(recipe, staged, error);
    if (!written) {
        return false;
    }
    m_recipes.push_back(std::move(staged));
    return true;
}

bool ImportStaging::writeCarried(const CarriedRecipe &carried, StagedRecipe &staged, QString *error,
                                 QString *lostPicture)
{
    staged.layout = carried.layout;
    if (!holdDocument(carried.rtf, staged, error)) {
        return false;
    }
    if (carried.jpeg.empty()) {
        return true;
    }
    // Only the header is read: a JPEG whose size the reader finds is taken as it is, the
    // way the writer copies a chosen picture; anything else would show as a broken page.
    QByteArray bytes =
        QByteArray::fromRawData(carried.jpeg.data(), static_cast<qsizetype>(carried.jpeg.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    if (!carried.jpeg.starts_with("\xff\xd8\xff") || !size.isValid() || size.isEmpty()) {
        if (lostPicture != nullptr) {
            *lostPicture = QStringLiteral("a ilustração não é uma imagem JPEG válida: a receita "
                                          "entra sem ela");
        }
        return true;
    }
    if (!writeNewFile(pictureOf(staged), carried.jpeg, error)) {
        return false;
    }
    staged.hasPicture = true;
    staged.pictureWidth = size.width();
    staged.pictureHeight = size.height();
    return true;
}

// Documents stay in memory up to a bound, then go into one staging file: the commit writes
// each once, straight into place.
bool ImportStaging::holdDocument(std::string document, StagedRecipe &staged, QString *error)
{
    if (m_heldBytes + document.size() <= m_memoryForDocuments) {
        document.shrink_to_fit(); // the composer reserves more than most documents need
        m_heldBytes += document.capacity();
        staged.document = std::move(document);
    } else {
        if (m_spillFile < 0) {
            const fs::path path = m_folder / "documentos";
            m_spillFile = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (m_spillFile < 0) {
                *error = QString::fromStdString(
                    text::describeError("Não foi possível criar", path, errno));
                return false;
            }
        }
        staged.spillOffset = m_spillSize;
        staged.spillLength = static_cast<std::uint32_t>(document.size());
        m_spillSize += document.size();
        m_spillBuffer += document;
        if (m_spillBuffer.size() >= (std::size_t{1} << 20)) {
            if (!text::writeAll(m_spillFile, m_spillBuffer)) {
                *error = QString::fromStdString(
                    text::describeError("Não foi possível gravar", m_folder / "documentos", errno));
                return false;
            }
            m_spillBuffer.clear();
        }
    }
    return true;
}

bool ImportStaging::writeComposed(const ImportedRecipe &recipe, StagedRecipe &staged,
                                  QString *error)
{
    // The title is the name as stored when Windows-1252 holds all of it; otherwise the
    // document keeps the name as the source wrote it (RTF carries it as \u).
    const std::optional<std::string> plainName = notebookText(recipe.name);
    const QString title =
        staged.name && plainName && platform::fromCp1252(*plainName) == recipe.name.simplified()
            ? platform::fromCp1252(*staged.name)
            : recipe.name.simplified();
    std::string document = recipeDocumentRtf(recipe, title);
    if (!holdDocument(std::move(document), staged, error)) {
        return false;
    }
    if (!recipe.image.isEmpty()) {
        text::Status readError;
        const QImage image = richtext::loadPicture(recipe.image, &readError);
        if (!image.isNull()) {
            std::string jpeg;
            QFile file(recipe.image);
            QByteArray head;
            if (file.open(QIODevice::ReadOnly)) {
                head = file.peek(3);
            }
            if (head.startsWith("\xff\xd8\xff")) {
                // A JPEG goes in byte for byte, as the writer copies a chosen picture.
                file.seek(0);
                const QByteArray bytes = file.readAll();
                jpeg.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            } else {
                jpeg = richtext::encodeJpeg(image);
            }
            if (!jpeg.empty()) {
                if (!writeNewFile(pictureOf(staged), jpeg, error)) {
                    return false;
                }
                staged.hasPicture = true;
                staged.pictureWidth = image.width();
                staged.pictureHeight = image.height();
            }
        }
    }
    return true;
}

std::optional<std::string_view> ImportStaging::document(const StagedRecipe &recipe,
                                                        std::string &buffer, QString *error) const
{
    if (!recipe.document.empty()) {
        return recipe.document;
    }
    const std::uint64_t buffered = m_spillSize - m_spillBuffer.size();
    if (recipe.spillOffset >= buffered) {
        return std::string_view(m_spillBuffer)
            .substr(static_cast<std::size_t>(recipe.spillOffset - buffered), recipe.spillLength);
    }
    buffer.resize(recipe.spillLength);
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::pread(m_spillFile, buffer.data() + done, buffer.size() - done,
                                  static_cast<off_t>(recipe.spillOffset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *error = QString::fromStdString(text::describeError(
                "Não foi possível ler", m_folder / "documentos", n < 0 ? errno : EIO));
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    return std::string_view(buffer);
}

fs::path ImportStaging::pictureOf(const StagedRecipe &recipe) const
{
    return m_folder / (std::to_string(recipe.number) + ".jpg");
}

CommitResult commitImport(const platform::InstallPaths &paths, const ImportStaging &staging,
                          const ImportOptions &options)
{
    CommitResult result;
    const fs::path documents = paths.at(store::files::recipeDocuments);
    const fs::path pictures = paths.at(store::files::recipePictures);

    // Names, duplicates and file keys are settled against the notebook as it is under the
    // lock, so that programs changing it meanwhile lose nothing.
    NotebookChange change(paths.installDir());
    change.setCommitCheckForTesting(options.commitCheck);
    if (text::Status begun = change.begin(options.lockWait); !begun) {
        result.error = QString::fromStdString(begun.message());
        return result;
    }
    const std::vector<std::string> &lines = change.lines();
    change.expectNewFiles(staging.recipes().size());

    // The notebook's names, with the document each names, for the duplicate checks; and
    // its categories, whose spelling an imported category of the same key takes.
    // name -> its document's file name. In one arena, let go of at once: a hundred thousand
    // names freed one by one held up the end of a large import.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::unordered_map<std::pmr::string, std::pmr::string, TextHash, TextEqual> names(&arena);
    names.reserve(lines.size() / 4 + staging.recipes().size());
    {
        const std::pmr::string *lastName = nullptr;
        bool documentSeen = true;
        for (const std::string &line : lines) {
            const store::index::Line read = store::index::readLine(line);
            if (read.kind == store::index::LineKind::Recipe) {
                const auto [it, fresh] = names.try_emplace(std::pmr::string(read.value, &arena));
                lastName = fresh ? &it->first : nullptr; // the first of a name decides
                documentSeen = false;
            } else if (read.kind == store::index::LineKind::RichText && !documentSeen
                       && lastName != nullptr) {
                documentSeen = true;
                names[*lastName] = std::string(read.value) + ".rtf";
            }
        }
    }
    // category key -> its spelling: the notebook's first, then the import's first.
    std::unordered_map<std::string, std::string> spellings;
    for (std::string &category : notebookCategories(lines)) {
        spellings.try_emplace(categoryKey(category), std::move(category));
    }
    std::unordered_set<std::string> newKeys;
    // The categories a recipe is given: the notebook's spelling for a known key, those the
    // choice leaves out left out, each key once.
    auto settleCategories = [&](const std::vector<StagedCategory> &staged,
                                std::vector<std::string> &out) {
        std::unordered_set<std::string> given;
        for (const StagedCategory &category : staged) {
            std::string key = categoryKey(category.name);
            const auto it = spellings.find(key);
            const bool isNew = it == spellings.end() || newKeys.count(key) != 0;
            if (!options.categories.keeps(key, category.kind, isNew) || !given.insert(key).second) {
                continue;
            }
            if (it != spellings.end()) {
                out.push_back(it->second);
                continue;
            }
            out.push_back(category.name);
            spellings.emplace(key, category.name);
            newKeys.insert(std::move(key));
            result.newCategories.push_back(category.name);
        }
    };
    const std::string importCategory = notebookCategory(platform::fromCp1252(options.category))
                                           .value_or(std::string(defaultImportCategory));
    // Where a recipe without categories goes, in the notebook's spelling when it has it.
    auto fallbackCategory = [&]() -> std::string {
        std::string key = categoryKey(importCategory);
        if (const auto it = spellings.find(key); it != spellings.end()) {
            return it->second;
        }
        spellings.emplace(key, importCategory);
        newKeys.insert(std::move(key));
        result.newCategories.push_back(importCategory);
        return importCategory;
    };

    int placeholderWidth = 0;
    int placeholderHeight = 0;
    {
        const QSize size =
            QImageReader(platform::toQString(pictures / store::files::placeholderPicture)).size();
        if (size.isValid()) {
            placeholderWidth = size.width();
            placeholderHeight = size.height();
        }
    }

    auto fail = [&](const text::Status &status) {
        result.error = QString::fromStdString(status.message());
        change.abandon(); // the files already moved in go again
        return result;
    };
    int fallbackNumber = 0;
    auto cancel = [&] {
        if (options.cancelled && options.cancelled()) {
            result.cancelled = true;
            result.error = QStringLiteral("importação cancelada");
            change.abandon();
            return true;
        }
        return false;
    };
    std::string documentBuffer; // a document read back from the staging folder
    for (const StagedRecipe &staged : staging.recipes()) {
        if (cancel()) {
            return result;
        }
        RecipeOutcome outcome;
        outcome.group = staged.group;
        outcome.line = staged.line;
        // Read only when a name is taken: most imports never need it.
        std::optional<QString> text;
        std::optional<std::string> stagedBytes;
        std::string name;
        if (staged.name) {
            // Same name and same text: already there. Otherwise the first free "Name (k)".
            bool duplicate = false;
            for (int k = 1;; ++k) {
                const std::string candidate =
                    k == 1 ? *staged.name : *staged.name + " (" + std::to_string(k) + ")";
                const auto it = names.find(candidate);
                if (it == names.end()) {
                    name = candidate;
                    break;
                }
                if (it->second.empty()) {
                    continue;
                }
                // A document carried from another notebook is often the very same file:
                // equal bytes settle it without reading either as rich text.
                const fs::path theirs = text::resolveIn(documents, it->second);
                if (!stagedBytes) {
                    std::string buffer;
                    QString readError;
                    const auto bytes = staging.document(staged, buffer, &readError);
                    if (!bytes) {
                        result.error = readError;
                        change.abandon();
                        return result;
                    }
                    stagedBytes = std::string(*bytes);
                }
                text::Status ignored; // a document that cannot be read is no duplicate
                const std::optional<std::string> theirBytes = text::readFile(theirs, ignored);
                if (theirBytes && *theirBytes == *stagedBytes) {
                    duplicate = true;
                    name = candidate;
                    break;
                }
                if (!text) {
                    text = richtext::rtfToPlainText(*stagedBytes);
                }
                if (theirBytes && richtext::rtfToPlainText(*theirBytes) == *text) {
                    duplicate = true;
                    name = candidate;
                    break;
                }
            }
            if (duplicate) {
                outcome.result = RecipeOutcome::Result::Skipped;
                outcome.name = name;
                outcome.reason = QStringLiteral("já está no caderno");
                result.outcomes.push_back(std::move(outcome));
                continue;
            }
        } else {
            do {
                name = "Receita importada " + std::to_string(++fallbackNumber);
            } while (names.count(name) != 0);
        }

        std::vector<std::string> recipeCategories;
        settleCategories(staged.categories, recipeCategories);
        if (recipeCategories.empty()) {
            recipeCategories.push_back(fallbackCategory());
        }

        const std::string key = fileKey(name);
        std::string documentFile;
        QString readError;
        const std::optional<std::string_view> bytes =
            staging.document(staged, documentBuffer, &readError);
        if (!bytes) {
            result.error = readError;
            change.abandon();
            return result;
        }
        if (text::Status placed =
                change.addFileFlushedAtCommit(documents, "rt_" + key, ".rtf", *bytes, documentFile);
            !placed) {
            return fail(placed);
        }
        store::BlockFields fields;
        fields.name = name;
        fields.categories = recipeCategories;
        fields.documentName = documentFile.substr(0, documentFile.size() - 4); // without ".rtf"
        fields.pictureLeft = staged.layout ? staged.layout->pictureLeft : 2;
        fields.pictureTop = staged.layout ? staged.layout->pictureTop : 10;
        if (staged.hasPicture) {
            std::string pictureFile;
            if (text::Status moved = change.adoptFile(pictures, "img_" + key, ".jpg",
                                                      staging.pictureOf(staged), pictureFile);
                !moved) {
                return fail(moved);
            }
            // A photograph of a page would fill the notebook's page at its own size: it
            // goes into the picture box.
            fields.pictureFile = pictureFile;
            fields.sizePair = store::sizePairFor(false, staged.pictureWidth, staged.pictureHeight);
            fields.textTop =
                fields.pictureTop + (staged.pictureWidth > staged.pictureHeight ? 90 : 120);
        } else {
            fields.pictureFile = std::string(store::files::placeholderPicture);
            fields.sizePair = store::sizePairFor(true, placeholderWidth, placeholderHeight);
            fields.textTop = fields.pictureTop + placeholderHeight;
        }
        // A recipe from another notebook keeps its page as that notebook laid it out.
        if (staged.layout && !staged.layout->sizePair.empty()) {
            fields.sizePair = staged.layout->sizePair;
        }
        if (staged.layout && staged.layout->textTop >= 0) {
            fields.textTop = staged.layout->textTop;
        }
        std::vector<std::string> block;
        if (text::Status status = store::RecipeIndexEditor::composeBlock(fields, block); !status) {
            return fail(status);
        }
        change.appendToIndex(block);
        names.emplace(name, documentFile);
        outcome.name = name;
        result.outcomes.push_back(std::move(outcome));
        ++result.imported;
    }

    if (result.imported == 0) {
        change.abandon(); // nothing to write: the notebook stays as it is
        result.ok = true;
        return result;
    }
    if (cancel()) {
        return result;
    }
    // Every file flushed, the index published once, the search index brought up to date
    // and the reload message written, as for any other change.
    if (text::Status committed = change.commit(); !committed) {
        result.error = QString::fromStdString(committed.message());
        return result;
    }
    result.ok = true;
    result.searchProblems = change.searchProblems();
    // The recipes are in; a viewer that misses the message shows them at its next start.
    if (!change.reloadMessageWritten()) {
        result.error = QStringLiteral("as receitas foram gravadas, mas o aviso ao Vedudozo não "
                                      "pôde ser escrito: ")
                       + QString::fromStdString(change.reloadMessageError());
    }
    return result;
}

} // namespace notebook::import
