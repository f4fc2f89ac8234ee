#include "notebook/RecipeExport.h"

#include "container/Container.h"
#include "notebook/Maker.h"
#include "notebook/NotebookOutput.h"
#include "notebook/SaveSuggestion.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "platform/StoreMessages.h"
#include "richtext/FlatText.h"
#include "richtext/HtmlExport.h"
#include "richtext/Jpeg.h"
#include "richtext/PictureExport.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "store/NotebookFiles.h"
#include "store/TReceita.h"
#include "text/AtomicFile.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Random.h"
#include "text/Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace notebook {

namespace fs = std::filesystem;

namespace {

// The notebook's design size is 792 by 504; a page box is half as wide less 40, and a text
// object of "pagewidth" is the box's width less 20.
constexpr int designPageBoxWidth = 792 / 2 - 40;
constexpr int designPageTextWidth = designPageBoxWidth - 20;

const QString programFailure =
    QStringLiteral("Falha na Geração da Receita AutoeXecutável\nTente novamente");

QString withReason(QString message, const text::Status &why)
{
    if (!why.message().empty()) {
        message += QStringLiteral("\n\n") + QString::fromStdString(why.message());
    }
    return message;
}

QString failureMessage(const QString &path, const text::Status &why)
{
    return withReason(QStringLiteral("Falha na exportação da receita!\nO arquivo [") + path
                          + QStringLiteral("] não foi gravado."),
                      why);
}

text::Status failed(text::Status::Kind kind, std::string message)
{
    return text::Status::failure(kind, std::move(message));
}

// Publishes a finished file under a name chosen by `nameOf` (Windows-1252), drawing again
// while the name is taken: an export never replaces a file it did not write itself. Answers
// the name.
template <typename NameOf>
std::optional<std::string> publishUnderFreeName(text::AtomicFile &file, const fs::path &folder,
                                                NameOf nameOf, text::Status &why)
{
    // A picture name has 100000 numbers; a folder that holds most of them is no real case.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = nameOf();
        const text::Status published =
            file.publishAs(folder / text::diskName(name), text::AtomicFile::Mode::NoReplace);
        if (published) {
            return name;
        }
        if (published.kind() != text::Status::Kind::Exists) {
            why = published;
            return std::nullopt;
        }
    }
    why = text::Status::fromErrno(EEXIST, "Não foi possível criar o arquivo", folder);
    return std::nullopt;
}

} // namespace

RecipeExport::Flow RecipeExport::flowOf(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Html:
        return {QStringLiteral("Arquivos de Hyper Texto (*.html,*.htm)|*.html,*.htm"),
                QStringLiteral("html"),
                QStringLiteral("Receita HTML gerada com sucesso!\nEncontra-se em [%1]\n\nDESEJA "
                               "VISUALIZAR?"),
                QStringLiteral("Panelume :: Fotocópia HTML concluída")};
    case ExportKind::Program:
        return {QStringLiteral("Arquivos Executáveis (*.exe)|*.exe"), QStringLiteral("exe"),
                QStringLiteral("Receita EXE gerada com sucesso!\nEncontra-se em [%1]\n\nDESEJA "
                               "EXECUTAR?"),
                QStringLiteral("Panelume :: Fotocópia EXE concluída")};
    case ExportKind::RichText:
        return {QStringLiteral("Arquivos Rich Text (sem Imagem) (*.rtf)|*.rtf"),
                QStringLiteral("rtf"),
                QStringLiteral("Receita em Arquivo RTF gerada com sucesso!\nEncontra-se em "
                               "[%1]\n\nDESEJA ABRÍ-LA?"),
                QStringLiteral("Panelume :: Exportação RTF concluída")};
    case ExportKind::PlainText:
        return {QStringLiteral("Arquivos de Texto (Bloco de Notas) (*.txt)|*.txt"),
                QStringLiteral("txt"),
                QStringLiteral("Receita em Arquivo TXT gerada com sucesso!\nEncontra-se em "
                               "[%1]\n\nDESEJA ABRÍ-LA?"),
                QStringLiteral("Panelume :: Exportação TXT concluída")};
    case ExportKind::Picture:
        break;
    }
    return {
        QStringLiteral("Receita em Imagem JPG (*.jpg)|*.jpg"), QStringLiteral("jpg"),
        QStringLiteral("Receita em Imagem JPG gerada com sucesso!\nEncontra-se em [%1]\n\nDESEJA "
                       "VISUALIZÁ-LA?"),
        QStringLiteral("Panelume :: Exportação JPG concluída")};
}

std::optional<RecipeExport::Command> RecipeExport::commandOf(int code)
{
    static constexpr ExportKind byPair[] = {ExportKind::Html, ExportKind::Program,
                                            ExportKind::RichText, ExportKind::PlainText,
                                            ExportKind::Picture};
    if (code < 20 || code > 29) {
        return std::nullopt;
    }
    return Command{byPair[(code - 20) / 2], (code % 2) == 1};
}

std::optional<ExportKind> RecipeExport::kindOfName(std::string_view name)
{
    if (name == "html") {
        return ExportKind::Html;
    }
    if (name == "exe") {
        return ExportKind::Program;
    }
    if (name == "rtf") {
        return ExportKind::RichText;
    }
    if (name == "txt") {
        return ExportKind::PlainText;
    }
    if (name == "jpg") {
        return ExportKind::Picture;
    }
    return std::nullopt;
}

RecipeExport::RecipeExport(const platform::Services &services) : m_services(services) {}

RecipeExport::Outcome RecipeExport::run(ExportKind kind, const ExportedRecipe &shown)
{
    // The notebook keeps working under the save dialog, and a reload there may place other
    // recipes on the pages: what is exported is what was shown when the user asked.
    const store::TReceita record = shown.recipe;
    // A clone keeps the page's width, so the text keeps the page's lines.
    const std::unique_ptr<QTextDocument> document(shown.document.clone());
    const ExportedRecipe recipe{record, *document, shown.textWidth};

    const Flow flow = flowOf(kind);
    platform::Dialogs::FileRequest request;
    request.filter = flow.filter;
    request.suggestedPath = suggestedSavePath(m_services, platform::fromCp1252(record.getName()),
                                              flow.extension);
    const std::optional<QString> chosen = m_services.dialogs.chooseSaveFile(request);
    if (!chosen || chosen->isEmpty()) {
        return Outcome::Cancelled;
    }
    const Result result = writeTo(kind, recipe, *chosen);
    if (!result.written) {
        m_services.dialogs.showMessage(result.message, platform::Dialogs::Icon::Error);
        return Outcome::Failed;
    }
    if (m_services.dialogs.askTitled(flow.caption, flow.question.arg(result.path))
        != platform::Dialogs::Answer::Yes) {
        return Outcome::Written;
    }
    if (kind == ExportKind::Program) {
        // A recipe program is run, not handed to whatever the desktop opens such files with.
        if (!m_services.desktop.startProgram(result.path, {})) {
            m_services.dialogs.showMessage(QStringLiteral("Não foi possível executar [")
                                               + result.path + QLatin1Char(']'),
                                           platform::Dialogs::Icon::Warning);
            return Outcome::Written;
        }
    } else {
        m_services.desktop.openDocument(result.path);
    }
    return Outcome::Opened;
}

RecipeExport::Result RecipeExport::writeTo(ExportKind kind, const ExportedRecipe &recipe,
                                           const QString &chosenPath)
{
    Result result;
    result.path = QString::fromStdString(
        text::ensureExtension(chosenPath.toStdString(), flowOf(kind).extension.toStdString()));
    text::Status &why = result.why;
    if (why = outputOutsideNotebook(platform::toPath(result.path), m_services.paths.dataDir());
        !why) {
        result.message = QString::fromStdString(why.message());
        return result;
    }
    switch (kind) {
    case ExportKind::Html:
        why = writeHtml(recipe, result.path);
        break;
    case ExportKind::Program:
        why = writeProgram(recipe, result.path);
        break;
    case ExportKind::RichText:
        why = text::atomicWrite(platform::toPath(result.path), richtext::writeRtf(recipe.document));
        break;
    case ExportKind::PlainText:
        why = writePlainText(recipe, result.path);
        break;
    case ExportKind::Picture:
        why = writePicture(recipe, result.path);
        break;
    }
    result.written = why.ok();
    if (!result.written) {
        // The program's failure keeps its own words; the others say what was not written.
        result.message = kind == ExportKind::Program ? withReason(programFailure, why)
                                                     : failureMessage(result.path, why);
    }
    return result;
}

text::Status RecipeExport::writeHtml(const ExportedRecipe &recipe, const QString &path)
{
    const fs::path target = platform::toPath(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // The picture goes beside the page under a name of its own: the recipe's, or the
    // placeholder its notebook page shows when the recipe's is missing.
    std::string pictureName;
    const QString picture = shownPicturePath(recipe.recipe);
    std::optional<std::string> pictureBytes;
    if (!picture.isEmpty()) {
        text::Status ignored; // a picture that cannot be read leaves the page without one
        pictureBytes = text::readFile(platform::toPath(picture), ignored, text::readBound::picture);
    }
    text::RemoveOnExit removePicture;
    if (pictureBytes) {
        text::AtomicFile pictureFile(folder / ".panelume-export");
        text::Status written = pictureFile.create();
        if (written) {
            written = pictureFile.write(*pictureBytes);
        }
        if (!written) {
            return written;
        }
        const std::string extension =
            text::getFileExtension(text::cp1252Name(platform::toPath(picture).filename()));
        m_services.random.randomize();
        const std::optional<std::string> name = publishUnderFreeName(
            pictureFile, folder,
            [&] {
                return "img" + std::to_string(m_services.random.next() % 100000) + "." + extension;
            },
            written);
        if (!name) {
            return written;
        }
        pictureName = *name;
        removePicture.reset(folder / text::diskName(pictureName));
    }

    const QString url = funclib::makerWebAddress();
    // "\\n" stays a backslash and an n: the alert is one string of the page's script.
    const QString alert =
        QStringLiteral("Panelume\\n\\n") + funclib::creditLine() + QStringLiteral("\\n\\n") + url
        + QStringLiteral("\\n\\nAcesse e adquira a sua!\\n\\nQue Deus o abençoe e o "
                         "guarde!\\n\\n(Para Visualizar o código Fonte Clique em "
                         "Menu/Exibir Código Fonte.)')");
    // The page's bytes are Windows-1252: it says so, or browsers guess at its accents.
    const QString head = QStringLiteral("<HEAD><META http-equiv=\"Content-Type\" "
                                        "content=\"text/html; charset=windows-1252\">"
                                        "<script language=\"JavaScript\">function receitaclick()"
                                        "{ if (event.button==2) { window.alert('")
                         + alert + QStringLiteral(" } }</script>");
    const QString pictureElement = pictureName.empty() ? QString()
                                                       : QStringLiteral("<img src='")
                                                             + platform::fromCp1252(pictureName)
                                                             + QStringLiteral("'><br></img>");
    QString page = richtext::richTextToHtml(richtext::flatten(recipe.document));
    page.replace(QStringLiteral("<HEAD>"), head);
    page.replace(QStringLiteral("<TITLE>"),
                 QStringLiteral("<TITLE>Receita em HTML - Panelume V.1.0.0"));
    page.replace(QStringLiteral("<BODY>"),
                 QStringLiteral("<BODY OnMouseDown=receitaclick()>") + pictureElement);
    page.replace(
        QStringLiteral("</BODY>"),
        QStringLiteral("<br><hr color=black><b>receita gerada pelo </b><i><font "
                       "color=brown><b>Panelume</b></i><br></font><font face=arial>Software "
                       "By:<a href='")
            + url
            + QStringLiteral("' target=_blank><font color=gray><b>Zelvaro "
                             "Software</b></font></a></BODY>"));
    if (text::Status written = text::atomicWrite(target, richtext::htmlToCp1252(page) + "\r\n");
        !written) {
        return written;
    }
    removePicture.release();
    return {};
}

text::Status RecipeExport::writeProgram(const ExportedRecipe &recipe, const QString &path)
{
    const QString picture = picturePath(recipe.recipe);
    const QString document = documentPath(recipe.recipe);
    // The copy is assembled in a folder only this user can enter, and goes with it.
    const QTemporaryDir work(
        QDir(m_services.paths.tempDir()).filePath(QStringLiteral("panelume-XXXXXX")));
    if (!work.isValid()) {
        return failed(text::Status::Kind::Other, work.errorString().toStdString());
    }
    m_services.random.randomize();
    const fs::path copy = platform::toPath(
        work.filePath(QStringLiteral("Folheto") + QString::number(m_services.random.next() % 900)
                      + QStringLiteral(".exe")));
    // The installation's program first, then the notebook's own copy, then a spare one.
    std::vector<fs::path> tried{m_services.paths.shipped(store::files::selfExecutingProgram)};
    for (const fs::path &other :
         {m_services.paths.at(store::files::selfExecutingProgram), m_spareProgram}) {
        if (!other.empty() && std::find(tried.begin(), tried.end(), other) == tried.end()) {
            tried.push_back(other);
        }
    }
    const auto present = std::find_if(tried.begin(), tried.end(), [](const fs::path &file) {
        std::error_code ec;
        return fs::exists(file, ec);
    });
    if (present == tried.end()) {
        std::string message = "Programa da receita autoexecutável não encontrado. Procurado em:";
        for (const fs::path &file : tried) {
            message += "\n" + file.string();
        }
        return failed(text::Status::Kind::NotFound, message);
    }
    text::Status status;
    const std::optional<std::string> program = text::readFile(*present, status);
    if (!program) {
        return status;
    }
    if (status = text::atomicWrite(copy, *program); !status) {
        return status;
    }
    if (picture.isEmpty() || document.isEmpty()) {
        return failed(text::Status::Kind::Invalid,
                      "A receita não indica sua ilustração e seu texto.");
    }
    for (const auto &[name, source] : {std::pair{"pnlm_img1", picture}, {"pnlm_rtf1", document}}) {
        const container::AddOutcome added =
            container::addFile(name, platform::toPath(source), copy);
        if (!added.added()) {
            return added.status;
        }
    }
    const std::optional<std::string> assembled = text::readFile(copy, status);
    if (!assembled) {
        return status;
    }
    const fs::path target = platform::toPath(path);
    if (status = text::atomicWrite(target, *assembled); !status) {
        return status;
    }
    // A program runs for whoever may read it.
    struct stat st
    {
    };
    if (::stat(target.c_str(), &st) != 0
        || ::chmod(target.c_str(), (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) != 0) {
        status =
            text::Status::fromErrno(errno, "Não foi possível tornar executável o arquivo", target);
        ::unlink(target.c_str());
        return status;
    }
    return {};
}

text::Status RecipeExport::writePlainText(const ExportedRecipe &recipe, const QString &path)
{
    std::string content;
    for (const QString &line : richtext::displayedLines(recipe.document)) {
        content += platform::toCp1252(line);
        content += "\r\n";
    }
    return text::atomicWrite(platform::toPath(path), content);
}

text::Status RecipeExport::writePicture(const ExportedRecipe &recipe, const QString &path)
{
    const richtext::Picture text = richtext::renderRichTextToPicture(
        richtext::flatten(recipe.document), 2 * std::max(recipe.textWidth, 1));
    const richtext::Picture whole =
        richtext::stackPictures(richtext::Picture::fromImage(pagePicture(recipe.recipe)), text);
    if (whole.image.isNull() && whole.width > 0 && whole.height > 0) {
        // A text of thousands of lines: its picture would be one no JPEG can hold.
        return failed(text::Status::Kind::Invalid,
                      "A imagem da receita seria grande demais para um arquivo JPEG ("
                          + std::to_string(whole.width) + " x " + std::to_string(whole.height)
                          + " pixels ou mais).");
    }
    if (whole.image.isNull()) {
        return failed(text::Status::Kind::Invalid,
                      "A receita não tem texto nem ilustração para desenhar.");
    }
    const std::string bytes = richtext::encodeJpeg(whole.image, 90);
    if (bytes.empty()) {
        return failed(text::Status::Kind::Other, "Não foi possível codificar a imagem JPEG.");
    }
    return text::atomicWrite(platform::toPath(path), bytes);
}

QString RecipeExport::picturePath(const store::TReceita &recipe) const
{
    if (recipe.countImages() < 1) {
        return {};
    }
    const std::string name = text::getField(2, recipe.getImage(0), ';');
    if (name.empty()) {
        return {};
    }
    return platform::toQString(
        text::resolveIn(m_services.paths.at(store::files::recipePictures), name));
}

QString RecipeExport::documentPath(const store::TReceita &recipe) const
{
    if (recipe.countRichTexts() < 1) {
        return {};
    }
    const std::string key = text::getField(2, recipe.getRichText(0), ';');
    if (key.empty()) {
        return {};
    }
    return platform::toQString(
        text::resolveIn(m_services.paths.at(store::files::recipeDocuments), key + ".rtf"));
}

QString RecipeExport::shownPicturePath(const store::TReceita &recipe) const
{
    if (recipe.countImages() < 1) {
        return {};
    }
    const QString path = picturePath(recipe);
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        return path;
    }
    return platform::toQString(text::resolveIn(m_services.paths.at(store::files::recipePictures),
                                               store::files::placeholderPicture));
}

QImage RecipeExport::pagePicture(const store::TReceita &recipe) const
{
    const QString path = shownPicturePath(recipe);
    return path.isEmpty() ? QImage() : richtext::loadPicture(path);
}

int RecipeExport::designTextWidth(const store::TReceita &recipe)
{
    if (recipe.countRichTexts() < 1) {
        return designPageTextWidth;
    }
    const std::string width = text::getField(5, recipe.getRichText(0), ';');
    if (width == "pagewidth") {
        return designPageTextWidth;
    }
    const std::optional<std::int32_t> pixels = text::parseInt(width);
    return pixels && *pixels > 0 ? *pixels : designPageTextWidth;
}

std::unique_ptr<QTextDocument> RecipeExport::loadStoredDocument(const store::TReceita &recipe,
                                                                int textWidth) const
{
    text::Status ignored;
    return loadStoredDocument(recipe, textWidth, ignored);
}

std::unique_ptr<QTextDocument> RecipeExport::loadStoredDocument(const store::TReceita &recipe,
                                                                int textWidth,
                                                                text::Status &why) const
{
    const QString path = documentPath(recipe);
    if (path.isEmpty()) {
        why = failed(text::Status::Kind::Invalid, "A receita não indica seu texto.");
        return nullptr;
    }
    const std::optional<std::string> bytes =
        text::readFile(platform::toPath(path), why, text::readBound::document);
    if (!bytes) {
        return nullptr;
    }
    auto document = std::make_unique<QTextDocument>();
    if (!richtext::readRtf(*bytes, *document)) {
        // What is no RTF is shown as the Windows-1252 text it most likely is, as on a page.
        document->setPlainText(QString::fromStdString(text::cp1252ToUtf8(*bytes)));
    }
    richtext::wrapLongWords(*document, document->defaultTextOption().wrapMode());
    document->setTextWidth(textWidth);
    return document;
}

} // namespace notebook
