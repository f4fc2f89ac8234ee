#include "notebook/RecipeSave.h"

#include "notebook/KeptText.h"
#include "notebook/NotebookFiles.h"
#include "notebook/RecipeCategories.h"
#include "platform/StoreMessages.h"
#include "richtext/RtfWriter.h"
#include "store/RecipeIndexEditor.h"
#include "store/TStringTokenizer.h"
#include "text/Cp1252.h"
#include "text/Strings.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace fs = std::filesystem;

namespace notebook {

namespace {

// A file name on disk may take 255 bytes; a Windows-1252 letter may take three in UTF-8,
// and the key shares the name with a prefix, a number and an extension.
constexpr std::size_t maxKeyLength = 60;

const QString duplicateMessage = QStringLiteral(
    "[Uma receita com este nome já existe no caderno]\n\nPreencha um outro nome para a receita");
const QString copyFailedMessage =
    QStringLiteral("Erro ao adicionar o arquivo de ilustração desta receita.\nTente Novamente.\n"
                   "Se o Erro persisitir: Tente reiniciar o programa ou o computador.");

QString fromUtf8(const std::string &s)
{
    return QString::fromStdString(s);
}

// A picture's extension as the copy keeps it: the chosen file's own, or, when it has none
// a file name can carry, the one of the format its content is in.
std::string pictureExtension(const fs::path &source, const std::string &bytes)
{
    const std::string own = text::getFileExtension(text::cp1252Name(source.filename()));
    const bool usable =
        own != text::noExtension && !own.empty() && own.size() <= 10
        && std::all_of(own.begin(), own.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
    if (usable) {
        return own;
    }
    // From the bytes already read: opening the path again could meet a FIFO put in its place.
    QByteArray content =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format == "jpeg") {
        return "jpg";
    }
    return format.isEmpty() ? std::string("jpg") : format.toLower().toStdString();
}

// A file name a foreign index names that stays inside its folder.
bool plainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
           && name.find('\\') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

} // namespace

std::string fileKey(std::string_view name)
{
    std::string key = text::removeSpaces(text::toLowerCp1252(text::stripAccents(name)));
    for (char &c : key) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '_';
        }
    }
    if (key.size() > maxKeyLength) {
        key.resize(maxKeyLength);
    }
    return key;
}

std::string settleName(std::string_view typed)
{
    return text::capitalizeWords(text::trim(typed));
}

RecipeSave::RecipeSave(const platform::Services &services, store::TReceitas &recipes)
    : m_services(services), m_recipes(recipes)
{
}

fs::path RecipeSave::placeholderPath() const
{
    return m_services.paths.at(files::recipePictures) / files::placeholderPicture;
}

std::optional<int> RecipeSave::editIndexOf(std::string_view name) const
{
    if (!m_recipes.existsName(name)) {
        (void)m_recipes.indexOfName(name); // shows that the recipe is gone
        return std::nullopt;
    }
    return m_recipes.indexOfName(name);
}

bool RecipeSave::refuse(const QString &message, SaveOutcome &outcome) const
{
    m_services.dialogs.showMessage(message, platform::Dialogs::Icon::Warning);
    outcome.result = SaveOutcome::Result::Refused;
    return false;
}

fs::path RecipeSave::freeName(const fs::path &dir, const std::string &prefix,
                              const std::string &suffix, int &n) const
{
    for (n = 1;; ++n) {
        const std::string name = prefix + std::to_string(n) + suffix;
        if (!text::existsIn(dir, name)) {
            return dir / text::diskName(name);
        }
    }
}

std::optional<std::string> RecipeSave::copyPicture(const fs::path &source, const std::string &key,
                                                   std::string &writeError)
{
    const fs::path dir = m_services.paths.at(files::recipePictures);
    const std::optional<std::string> bytes =
        text::readFile(source, nullptr, text::readBound::picture);
    if (!bytes) {
        return std::nullopt;
    }
    const std::string extension = pictureExtension(source, *bytes);
    int n = 0;
    const fs::path target = freeName(dir, "img_" + key, "." + extension, n);
    if (!text::writeFileAtomic(target, *bytes, &writeError, m_commitCheck)) {
        return std::nullopt;
    }
    return "img_" + key + std::to_string(n) + "." + extension;
}

bool RecipeSave::writeReloadMessage()
{
    const fs::path path = m_services.paths.at(files::reloadMessage);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string error;
    if (!text::writeFileAtomic(path, std::string(files::reloadText) + "\r\n", &error,
                               m_commitCheck)) {
        m_services.dialogs.showMessage(
            QStringLiteral("As receitas foram gravadas, mas o aviso ao Vedudozo não pôde ser "
                           "escrito; feche e abra o caderno para vê-las.\n\n")
                + fromUtf8(error),
            platform::Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

SaveOutcome RecipeSave::save(const RecipeDraft &draft, const QTextDocument &document)
{
    SaveOutcome outcome;
    outcome.name = settleName(draft.name);
    const std::string &name = outcome.name;
    if (onlyBlanks(name)) {
        refuse(
            QStringLiteral("[Nome da receita não preenchido]\n\nPreencha um nome para a receita"),
            outcome);
        return outcome;
    }
    // Controls are looked for in the name as typed: settling it drops those at a word's edge.
    if (name.find(';') != std::string::npos || hasControlCharacter(draft.name)) {
        refuse(
            QStringLiteral("[O nome da receita contém \";\", quebra de linha, tabulação ou outro "
                           "caractere de controle, que o caderno não admite]\n\nPreencha um "
                           "outro nome para a receita"),
            outcome);
        return outcome;
    }
    const bool inserting = draft.mode == RecipeDraft::Mode::Inserting;
    if (m_recipes.existsName(name)
        && (inserting || m_recipes.indexOfName(name) != draft.editedIndex)) {
        refuse(duplicateMessage, outcome);
        return outcome;
    }
    if (draft.categories.empty()) {
        refuse(QStringLiteral("[A Receita não pertence à nenhuma categoria]\n\nEscolha ao menos "
                              "uma categoria para a receita"),
               outcome);
        return outcome;
    }
    for (const auto &category : draft.categories) {
        if (category.find(';') != std::string::npos || hasControlCharacter(category)) {
            refuse(QStringLiteral("[A categoria \"") + platform::fromCp1252(category)
                       + QStringLiteral("\" contém \";\" ou um caractere de controle, que o "
                                        "caderno não admite]\n\nRetire-a da receita"),
                   outcome);
            return outcome;
        }
    }

    const std::string key = fileKey(name);
    // Files this save created; they go again when a later step fails, so a failed save
    // leaves the notebook as it was.
    std::vector<fs::path> created;
    auto undo = [&created] {
        for (const auto &path : created) {
            std::error_code ec;
            fs::remove(path, ec);
        }
    };

    std::string pictureFile = text::cp1252Name(draft.picture.filename());
    const bool newPicture =
        pictureFile != files::placeholderPicture && draft.picture != draft.initialPicture;
    if (newPicture) {
        std::string writeError;
        if (const auto copied = copyPicture(draft.picture, key, writeError)) {
            pictureFile = *copied;
            created.push_back(m_services.paths.at(files::recipePictures) / text::diskName(*copied));
        } else if (!writeError.empty()) {
            // The notebook cannot take the picture (a full disk, no permission): saving on
            // would leave the recipe without it, so the save stops as for its text.
            m_services.dialogs.showMessage(copyFailedMessage + QStringLiteral("\n\n")
                                               + fromUtf8(writeError),
                                           platform::Dialogs::Icon::Error);
            return outcome;
        } else {
            // The chosen file is gone or unreadable: the recipe keeps the placeholder.
            m_services.dialogs.showMessage(copyFailedMessage, platform::Dialogs::Icon::Error);
            pictureFile = std::string(files::placeholderPicture);
        }
    }

    int n = 0;
    const fs::path documentPath =
        freeName(m_services.paths.at(files::recipeDocuments), "rt_" + key, ".rtf", n);
    const std::string documentName = "rt_" + key + std::to_string(n);
    std::string error;
    if (!text::writeFileAtomic(documentPath, richtext::writeRtf(document), &error, m_commitCheck)) {
        undo();
        m_services.dialogs.showMessage(fromUtf8(error), platform::Dialogs::Icon::Error);
        return outcome;
    }
    created.push_back(documentPath);

    store::BlockFields fields;
    fields.name = name;
    fields.categories = draft.categories;
    fields.pictureFile = pictureFile;
    fields.pictureLeft = draft.pictureLeft;
    fields.pictureTop = draft.pictureTop;
    fields.sizePair =
        store::sizePairFor(draft.naturalSize, draft.pictureWidth, draft.pictureHeight);
    fields.documentName = documentName;
    fields.textTop = draft.pictureTop + draft.pictureControlHeight;
    std::vector<std::string> block;
    store::RecipeIndexEditor editor(m_recipes.indexPath());
    editor.setCommitCheckForTesting(m_commitCheck);
    store::Status status = store::RecipeIndexEditor::composeBlock(fields, block);
    if (status) {
        status =
            inserting ? editor.appendBlock(block) : editor.replaceBlock(draft.editedIndex, block);
    }
    if (!status) {
        undo();
        m_services.dialogs.showMessage(fromUtf8(status.detail()), platform::Dialogs::Icon::Error);
        return outcome;
    }
    outcome.result = SaveOutcome::Result::Saved;
    outcome.status =
        inserting ? QStringLiteral("Receita inserida") : QStringLiteral("Receita atualizada");
    writeReloadMessage();
    if (store::Status loaded = m_recipes.load(); !loaded) {
        m_services.dialogs.showMessage(fromUtf8(loaded.detail()), platform::Dialogs::Icon::Error);
    }
    outcome.recipeCount = static_cast<int>(m_recipes.getCount());
    return outcome;
}

DeleteOutcome RecipeSave::remove(std::string_view name, Confirm confirm)
{
    DeleteOutcome outcome;
    outcome.recipeCount = static_cast<int>(m_recipes.getCount());
    if (m_recipes.getCount() == 0) {
        m_services.dialogs.showMessage(QStringLiteral("Não existem receitas no caderno"));
        outcome.result = DeleteOutcome::Result::NotFound;
        return outcome;
    }
    if (confirm == Confirm::Ask) {
        const auto answer =
            m_services.dialogs.askTitled(QStringLiteral("O Pluvarte :: Excluir Receita"),
                                         QStringLiteral("Deseja excluir a receita [")
                                             + platform::fromCp1252(name) + QStringLiteral("] ?"));
        if (answer != platform::Dialogs::Answer::Yes) {
            outcome.result = DeleteOutcome::Result::Cancelled;
            return outcome;
        }
    }
    const std::optional<int> n = editIndexOf(name);
    if (!n) {
        outcome.result = DeleteOutcome::Result::NotFound;
        return outcome;
    }
    const store::TReceita recipe = m_recipes.getRecipe(*n);

    // The block goes first: should that fail, the recipe is still whole; should the files
    // then fail to go, the index names none of them.
    store::RecipeIndexEditor editor(m_recipes.indexPath());
    editor.setCommitCheckForTesting(m_commitCheck);
    if (store::Status status = editor.removeBlock(*n); !status) {
        m_services.dialogs.showMessage(fromUtf8(status.detail()), platform::Dialogs::Icon::Error);
        return outcome;
    }
    const fs::path pictures = m_services.paths.at(files::recipePictures);
    for (int i = 0; i < recipe.countImages(); ++i) {
        const std::string file = std::string(store::fieldView(recipe.getImage(i), 2));
        // The placeholder serves every recipe without a picture, in whatever letter case a
        // foreign index names it.
        if (plainFileName(file) && !text::equalsIgnoreCase(file, files::placeholderPicture)) {
            std::error_code ec;
            fs::remove(text::resolveIn(pictures, file), ec);
        }
    }
    const fs::path documents = m_services.paths.at(files::recipeDocuments);
    for (int i = 0; i < recipe.countRichTexts(); ++i) {
        const std::string file = std::string(store::fieldView(recipe.getRichText(i), 2)) + ".rtf";
        if (plainFileName(file)) {
            std::error_code ec;
            fs::remove(text::resolveIn(documents, file), ec);
        }
    }
    writeReloadMessage();
    if (store::Status loaded = m_recipes.load(); !loaded) {
        m_services.dialogs.showMessage(fromUtf8(loaded.detail()), platform::Dialogs::Icon::Error);
    }
    outcome.result = DeleteOutcome::Result::Deleted;
    outcome.recipeCount = static_cast<int>(m_recipes.getCount());
    return outcome;
}

} // namespace notebook
