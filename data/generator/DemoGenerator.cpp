/*
 * Builds a sample installation from a folder of source texts and from pictures and sounds made in
 * code. DemoGenerator::run creates the folders, then calls the write steps one after another and
 * stops at the first that fails, leaving what was written so far. Recipes, resource pages and the
 * read-me pass through parseSourceText, buildDocument and writeRtf; the resource index, HTML pages
 * and settings are just converted to the store's encoding and line ends. Failures return false and
 * put a message in an optional string. installMissing is separate and hands a staged tree to the
 * platform's copying.
 */
#include "DemoGenerator.h"

#include "BookArt.h"
#include "DocumentBuilder.h"
#include "FoodPainter.h"
#include "SourceText.h"
#include "Wave.h"

#include "platform/InstallPaths.h"
#include "richtext/Jpeg.h"
#include "richtext/RtfWriter.h"
#include "store/RecipeIndexEditor.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>

namespace generator {

namespace fs = std::filesystem;

namespace {

// Where the writer program puts a recipe's picture control on its page.
constexpr int pictureLeft = 2;
// Also the base for the text's position in writeRecipes, so picture and text move together.
constexpr int pictureTop = 10;

QString toQString(const fs::path &path)
{
    // fromStdString reads the bytes as UTF-8, so the path's narrow form has to be UTF-8 for
    // accented folder names to survive.
    return QString::fromStdString(path.string());
}

// Returns false in every case, so a caller can report and leave in one statement. The error
// pointer may be null; the message is then dropped.
bool fail(std::string *error, const std::string &message)
{
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

std::vector<fs::path> filesIn(const fs::path &dir, const std::string &extension)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // The extension includes its dot and must match exactly, upper and lower case included.
    // Subfolders are not entered, and a folder that can't be opened gives an empty list, not an
    // error.
    for (const auto &entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end()); // directory order differs between file systems
    return files;
}

bool readSource(const fs::path &path, QString &content, std::string *error)
{
    text::Status read;
    const auto bytes = text::readFile(path, read);
    // The content is assigned after this check, so on failure the caller's string is unchanged.
    if (!bytes) {
        return fail(error, path.string() + ": " + read.message());
    }
    content = QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
    return true;
}

// A UTF-8 source text as the system's files hold text: Windows-1252, CR LF.
std::string toStoreText(const QString &content)
{
    return text::joinLinesCrLf(text::splitLines(text::utf8ToCp1252(content.toStdString())));
}

bool write(const fs::path &path, const std::string &bytes, std::string *error)
{
    if (const text::Status written = text::atomicWrite(path, bytes); !written) {
        return fail(error, path.string() + ": " + written.message());
    }
    return true;
}

bool writePicture(const QImage &image, const fs::path &path, std::string *error)
{
    // The file name's extension picks the format: .bmp keeps the exact pixels, which covers with a
    // colour key and ribbon need; any other name is written as JPEG at quality 90.
    const bool ok = path.extension() == ".bmp"
                        ? image.save(toQString(path), "BMP")
                        : richtext::writeJpeg(image, toQString(path), 90).ok();
    // fail runs just when saving went wrong, and its false becomes the result.
    return ok || fail(error, path.string() + ": não foi possível gravar a imagem");
}

std::string slugOf(const fs::path &source)
{
    // For example "bolo-simples.txt" becomes "bolo_simples". The slug names both the document and
    // the picture, so source names must differ in more than - against _.
    std::string slug = source.stem().string();
    std::replace(slug.begin(), slug.end(), '-', '_');
    return slug;
}

} // namespace

// m_data is built from m_install, because installDir has already been moved from. Members are
// initialised in the order the class declares them, so m_install must be declared before m_data.
DemoGenerator::DemoGenerator(fs::path sources, fs::path installDir)
    : m_sources(std::move(sources)), m_install(std::move(installDir)), m_data(m_install / "dados")
{
}

bool DemoGenerator::run(std::string *error)
{
    // The later steps write into these folders. Folders that already exist are no error, so a
    // second run over the same place gets past this loop.
    for (const char *dir : {"rdg/rtf", "rdg/img", "recursos/rtf", "recursos/html", "cfg", "snd",
                            "img_gallery/covers", "img_gallery/wallpaper", "bin"}) {
        std::error_code ec;
        fs::create_directories(m_data / dir, ec);
        if (ec) {
            return fail(error, (m_data / dir).string() + ": " + ec.message());
        }
    }
    // The && chain ends at the first failure, so the message of that step is the one the caller
    // sees.
    return writePictures(error) && writeRecipes(error) && writeResources(error)
           && writeSounds(error) && writeSettings(error) && writeReadMe(error);
}

bool DemoGenerator::writeRecipes(std::string *error)
{
    const fs::path rdg = m_data / "rdg";
    // The index starts empty and grows one block at a time through the writer's own
    // editing, so it has exactly the form the writer program gives it.
    if (!write(rdg / "index.rdg", "", error)) {
        return false;
    }
    const store::RecipeIndexEditor editor(rdg / "index.rdg");
    // Measured from the drawing itself, so the index entries agree with the placeholder that
    // writePictures saves.
    const QSize placeholder = drawPlaceholder().size();
    // Reset here so that a repeated run counts its own recipes and doesn't add to the former ones.
    m_recipes = 0;
    // filesIn sorts by path, which fixes the order of the blocks in the index.
    for (const fs::path &file : filesIn(m_sources / "receitas", ".txt")) {
        QString content;
        if (!readSource(file, content, error)) {
            return false;
        }
        const SourceText source = parseSourceText(content);
        const std::string slug = slugOf(file);
        const QString name = source.title();
        QStringList categories = source.field("categorias").split(',', Qt::SkipEmptyParts);
        for (QString &category : categories) {
            category = category.trimmed();
        }
        // Besides reporting an incomplete source, this guards categories.first() below, which must
        // not be called on an empty list.
        if (name.isEmpty() || categories.isEmpty()) {
            return fail(error, file.string() + ": falta o título (# ...) ou \"categorias:\"");
        }

        DocumentStyle style;
        style.titleColour = categoryColour(categories.first());
        const auto document = buildDocument(source, style);
        // The document goes out before its index block, and a drawn picture does too. A failure
        // can leave a file without a block, but not a block whose document was not written.
        if (!write(rdg / "rtf" / (slug + ".rtf"), richtext::writeRtf(*document), error)) {
            return false;
        }

        // Lower-cased, so the source may write the mode in either case. Anything other than the
        // two words below, a misspelling included, leads to a drawn illustration.
        const QString pictureMode = source.field("imagem").toLower();
        store::BlockFields block;
        // Index text is Windows-1252, so names and categories are converted one by one before the
        // block is composed.
        block.name = text::utf8ToCp1252(name.toStdString());
        for (const QString &category : categories) {
            block.categories.push_back(text::utf8ToCp1252(category.toStdString()));
        }
        block.pictureLeft = pictureLeft;
        block.pictureTop = pictureTop;
        block.documentName = slug;
        // Set for a drawn picture alone. A default QSize has height -1, so the other two branches
        // rely on their size pair replacing it below.
        QSize shown;
        if (pictureMode == "nenhuma") {
            block.pictureFile = "semilustracao.jpg";
            block.sizePair = store::sizePairFor(false, placeholder.width(), placeholder.height());
        } else if (pictureMode == "ausente") {
            // Names a picture that is not there, so the viewer's fallback gets exercised.
            block.pictureFile = slug + ".jpg";
            // There is no picture to measure, so the pair is worked out from the normal
            // illustration size.
            block.sizePair = store::sizePairFor(false, illustrationWidth, illustrationHeight);
        } else {
            QList<QColor> colours;
            for (const QString &colour : source.field("cores").split(' ', Qt::SkipEmptyParts)) {
                colours << QColor::fromString(colour);
            }
            const QImage picture = drawIllustration(source.field("desenho"), name, colours);
            block.pictureFile = slug + ".jpg";
            if (!writePicture(picture, rdg / "img" / block.pictureFile, error)) {
                return false;
            }
            // Natural size is the default; just the word "reduzido" turns it off.
            const bool natural = source.field("tamanho").toLower() != "reduzido";
            block.sizePair = store::sizePairFor(natural, picture.width(), picture.height());
            shown = picture.size();
        }
        // The text starts right under the picture as the writer shows it.
        int shownHeight = shown.height();
        // With "real;real" the picture's own height counts, otherwise the height of the box: 120
        // for the two pairs named here and 90 for the rest.
        if (block.sizePair != "real;real") {
            shownHeight = block.sizePair == "90;120" || block.sizePair == "120;120" ? 120 : 90;
        }
        // A "120;120" box gives 10 + 120 = 130, and a natural picture 200 high would give 210.
        block.textTop = pictureTop + shownHeight;

        std::vector<std::string> lines;
        if (const text::Status status = store::RecipeIndexEditor::composeBlock(block, lines);
            !status) {
            // The source file is named because composing fails over one recipe's fields; the
            // append error below concerns the index.
            return fail(error, file.string() + ": " + status.message());
        }
        if (const text::Status status = editor.appendBlock(lines); !status) {
            return fail(error, status.message());
        }
        // Counted once the block is in the index, so the number matches the blocks written by this
        // run.
        ++m_recipes;
    }
    return true;
}

bool DemoGenerator::writeResources(std::string *error)
{
    const fs::path sources = m_sources / "recursos";
    const fs::path target = m_data / "recursos";
    QString index;
    // This index is kept by hand as a source text and converted, unlike the recipe index, which is
    // built block by block.
    if (!readSource(sources / "index.txt", index, error)
        || !write(target / "index.rdg", toStoreText(index), error)) {
        return false;
    }
    DocumentStyle style;
    // One title colour for all resource pages, as they have no category to take it from.
    style.titleColour = QColor(0x2e, 0x5e, 0x3a);
    for (const fs::path &file : filesIn(sources, ".txt")) {
        // It matches the .txt filter but is no page: it was already written as index.rdg above.
        if (file.filename() == "index.txt") {
            continue;
        }
        QString content;
        if (!readSource(file, content, error)) {
            return false;
        }
        const auto document = buildDocument(parseSourceText(content), style);
        // The viewer lower-cases a page's name before it opens it.
        QString name = QString::fromStdString(file.stem().string()).toLower() + ".rtf";
        if (!write(target / "rtf" / name.toStdString(), richtext::writeRtf(*document), error)) {
            return false;
        }
    }
    for (const fs::path &file : filesIn(sources, ".html")) {
        QString content;
        // The HTML pages are handled as plain text: decoded as UTF-8, then stored as Windows-1252
        // under the same name.
        if (!readSource(file, content, error)
            || !write(target / "html" / file.filename(), toStoreText(content), error)) {
            return false;
        }
    }
    return true;
}

bool DemoGenerator::writePictures(std::string *error)
{
    // The name must stay the same as the one writeRecipes puts in the blocks of recipes without a
    // picture.
    if (!writePicture(drawPlaceholder(), m_data / "rdg/img/semilustracao.jpg", error)
        || !writePicture(drawOpenBook(), m_data / "cfg/opened.jpg", error)) {
        return false;
    }
    struct Cover
    {
        const char *file;
        CoverDesign design;
    };
    // The two .bmp covers have a magenta outside and the ribbon. The JPEG ones leave the last
    // value out and so keep its default of false, because a coloured ribbon at the outline would
    // bleed into the outside.
    const Cover covers[] = {
        {"caderno_vermelho.jpg",
         {"Caderno de Receitas", "Sabores da nossa casa", QColor(128, 24, 28), QColor(222, 184, 92),
          QColor(0, 0, 0)}},
        {"caderno_verde.jpg",
         {"Receitas da Família", "Cozinha brasileira e portuguesa", QColor(30, 84, 52),
          QColor(230, 200, 120), QColor(0, 0, 0)}},
        {"caderno_azul.bmp",
         {"Receitas da Vovó", "Com carinho, para a família", QColor(28, 52, 110),
          QColor(236, 214, 150), QColor(255, 0, 255), true}},
        {"caderno_couro.bmp",
         {"Panelume", "Caderno de receitas", QColor(110, 66, 34), QColor(240, 210, 140),
          QColor(255, 0, 255), true}},
        {"caderno_vinho.jpg",
         {"Doces e Salgados", "Receitas de todos os dias", QColor(96, 20, 52),
          QColor(226, 190, 120), QColor(0, 0, 0)}},
    };
    for (const Cover &cover : covers) {
        // The gallery folder was made by run, so this step can't stand before the folder loop.
        if (!writePicture(drawCover(cover.design), m_data / "img_gallery/covers" / cover.file,
                          error)) {
            return false;
        }
    }
    const fs::path wallpapers = m_data / "img_gallery/wallpaper";
    return writePicture(drawWoodWallpaper(), wallpapers / "madeira.jpg", error)
           && writePicture(drawTableclothWallpaper(), wallpapers / "toalha_xadrez.jpg", error)
           && writePicture(drawTilesWallpaper(), wallpapers / "azulejos.bmp", error)
           && writePicture(drawGradientWallpaper(), wallpapers / "entardecer.jpg", error);
}

bool DemoGenerator::writeSounds(std::string *error)
{
    return write(m_data / "snd/theetone.wav", brightChime(), error)
           && write(m_data / "snd/ave.wav", lowTone(), error);
}

bool DemoGenerator::writeSettings(std::string *error)
{
    // Default settings, one value per file as the programs write them.
    for (const fs::path &file : filesIn(m_sources / "cfg", ".var")) {
        QString content;
        if (!readSource(file, content, error)
            || !write(m_data / "cfg" / file.filename(), toStoreText(content), error)) {
            return false;
        }
    }
    // filesIn takes one extension a call, hence a second pass. File names are kept, and files with
    // other extensions in the source folder are not copied.
    for (const fs::path &file : filesIn(m_sources / "cfg", ".rdg")) {
        QString content;
        if (!readSource(file, content, error)
            || !write(m_data / "cfg" / file.filename(), toStoreText(content), error)) {
            return false;
        }
    }
    return true;
}

bool DemoGenerator::writeReadMe(std::string *error)
{
    QString content;
    // The read-me goes into the installation's root, beside the data folder and not inside it.
    if (!readSource(m_sources / "leiame.txt", content, error)) {
        return false;
    }
    DocumentStyle style;
    style.titleColour = QColor(0x8b, 0x1a, 0x1a);
    const auto document = buildDocument(parseSourceText(content), style);
    // RTF under a .doc name: word processors recognise the content, not the name.
    return write(m_install / "leiame.doc", richtext::writeRtf(*document), error);
}

// Returns the number of files copied, or -1 on failure. Zero is a success with nothing to copy, so
// callers must test for a negative value. The error pointer may be null.
int installMissing(const fs::path &staging, const fs::path &target, std::string *error)
{
    // The same rules as a user's first start from the installed copy.
    int copied = 0;
    if (const text::Status status = platform::copyMissing(staging, target, {}, &copied); !status) {
        if (error != nullptr) {
            *error = status.message();
        }
        return -1;
    }
    return copied;
}

} // namespace generator
