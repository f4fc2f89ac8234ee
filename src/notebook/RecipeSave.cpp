#include "notebook/RecipeSave.h"

#include "notebook/KeptText.h"
#include "notebook/NotebookChange.h"
#include "notebook/RecipeCategories.h"
#include "platform/StoreMessages.h"
#include "richtext/RtfWriter.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "store/RecipeIndexEditor.h"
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
    return m_services.paths.at(store::files::recipePictures) / store::files::placeholderPicture;
}

std::optional<RecipeIdentity> RecipeSave::identityOf(std::string_view name) const
{
    if (!m_recipes.existsName(name)) {
        (void)m_recipes.indexOfName(name); // shows that the recipe is gone
        return std::nullopt;
    }
    const store::TReceita &recipe = m_recipes.getRecipe(m_recipes.indexOfName(name));
    RecipeIdentity identity{std::string(name), {}};
    if (recipe.countRichTexts() > 0) {
        identity.documentName = std::string(store::index::readLine(recipe.getRichText(0)).value);
    }
    return identity;
}

bool RecipeSave::refuse(const QString &message, SaveOutcome &outcome) const
{
    m_services.dialogs.showMessage(message, platform::Dialogs::Icon::Warning);
    outcome.result = SaveOutcome::Result::Refused;
    return false;
}

bool RecipeSave::isPlaceholder(const fs::path &picture) const
{
    // Only the notebook's own placeholder is one: a picture of the user's that happens to
    // bear its file name is a picture like any other.
    const fs::path placeholder = placeholderPath();
    if (picture == placeholder) {
        return true;
    }
    std::error_code ec;
    return fs::equivalent(picture, placeholder, ec) && !ec;
}

std::optional<std::string> RecipeSave::copyPicture(NotebookChange &change, const fs::path &source,
                                                   const std::string &key, std::string &writeError)
{
    // An unreadable choice comes back without a writeError: the recipe keeps the placeholder.
    text::Status ignored;
    const std::optional<std::string> bytes =
        text::readFile(source, ignored, text::readBound::picture);
    if (!bytes) {
        return std::nullopt;
    }
    std::string chosen;
    const text::Status added =
        change.addFile(m_services.paths.at(store::files::recipePictures), "img_" + key,
                       "." + pictureExtension(source, *bytes), *bytes, chosen);
    if (!added) {
        writeError = added.message();
        return std::nullopt;
    }
    return chosen;
}

void RecipeSave::reportCommitted(const NotebookChange &change)
{
    if (!change.reloadMessageWritten()) {
        m_services.dialogs.showMessage(
            QStringLiteral("As receitas foram gravadas, mas o aviso ao Vedudozo não pôde ser "
                           "escrito; feche e abra o caderno para vê-las.\n\n")
                + fromUtf8(change.reloadMessageError()),
            platform::Dialogs::Icon::Warning);
    }
}

void RecipeSave::reload()
{
    if (text::Status loaded = m_recipes.load(); !loaded) {
        m_services.dialogs.showMessage(fromUtf8(loaded.message()), platform::Dialogs::Icon::Error);
    }
}

namespace {

QString goneMessage(std::string_view name)
{
    // Trimmed, as the writer showed it.
    return QStringLiteral("A receita [") + platform::fromCp1252(text::trim(name))
           + QStringLiteral("] não está mais no caderno como foi mostrada: foi alterada ou "
                            "excluída por outro programa.\n\nNada foi alterado; as listas "
                            "foram atualizadas.");
}

QString notFoundMessage(std::string_view name)
{
    return QStringLiteral("A receita [") + platform::fromCp1252(name)
           + QStringLiteral("] não foi encontrada no caderno. Nada foi excluído.");
}

// Whether any object line of the index names `file` as an object of that kind.
bool namedByIndex(const std::vector<std::string> &lines, std::string_view kind,
                  std::string_view file)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
        const store::index::Line read = store::index::readLine(line);
        return read.isObject() && read.object == kind && read.value == file;
    });
}

} // namespace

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

    // From here on the notebook is looked at as it is now, under its lock; a failure
    // abandons the change, which removes every file it added.
    NotebookChange change(m_services.paths.installDir());
    change.setCommitCheckForTesting(m_commitCheck);
    if (text::Status begun = change.begin(m_lockWait); !begun) {
        m_services.dialogs.showMessage(fromUtf8(begun.message()), platform::Dialogs::Icon::Error);
        return outcome;
    }
    std::vector<std::string> &lines = change.lines();
    const bool inserting = draft.mode == RecipeDraft::Mode::Inserting;
    std::optional<int> edited;
    if (!inserting) {
        edited = NotebookChange::findRecipe(lines, draft.edited.name, draft.edited.documentName);
        if (!edited) {
            change.abandon();
            m_services.dialogs.showMessage(goneMessage(draft.edited.name),
                                           platform::Dialogs::Icon::Warning);
            reload();
            outcome.result = SaveOutcome::Result::Changed;
            outcome.recipeCount = static_cast<int>(m_recipes.getCount());
            return outcome;
        }
    }
    // An edited recipe may keep its own name, never take another's.
    if (const std::optional<int> holder = NotebookChange::findRecipe(lines, name);
        holder && (inserting || holder != edited)) {
        refuse(duplicateMessage, outcome);
        return outcome;
    }

    const std::string key = fileKey(name);
    std::string pictureFile = text::cp1252Name(draft.picture.filename());
    if (isPlaceholder(draft.picture)) {
        pictureFile = std::string(store::files::placeholderPicture);
    } else if (draft.picture != draft.initialPicture) {
        std::string writeError;
        if (const auto copied = copyPicture(change, draft.picture, key, writeError)) {
            pictureFile = *copied;
        } else if (!writeError.empty()) {
            // The notebook cannot take the picture (a full disk, no permission): saving on
            // would leave the recipe without it, so the save stops as for its text.
            change.abandon();
            m_services.dialogs.showMessage(copyFailedMessage + QStringLiteral("\n\n")
                                               + fromUtf8(writeError),
                                           platform::Dialogs::Icon::Error);
            return outcome;
        } else {
            // The chosen file is gone or unreadable: the recipe keeps the placeholder.
            m_services.dialogs.showMessage(copyFailedMessage, platform::Dialogs::Icon::Error);
            pictureFile = std::string(store::files::placeholderPicture);
        }
    }

    std::string documentFile;
    if (text::Status written =
            change.addFile(m_services.paths.at(store::files::recipeDocuments), "rt_" + key, ".rtf",
                           richtext::writeRtf(document), documentFile);
        !written) {
        change.abandon();
        m_services.dialogs.showMessage(fromUtf8(written.message()), platform::Dialogs::Icon::Error);
        return outcome;
    }

    store::BlockFields fields;
    fields.name = name;
    fields.categories = draft.categories;
    fields.pictureFile = pictureFile;
    fields.pictureLeft = draft.pictureLeft;
    fields.pictureTop = draft.pictureTop;
    fields.sizePair =
        store::sizePairFor(draft.naturalSize, draft.pictureWidth, draft.pictureHeight);
    fields.documentName = documentFile.substr(0, documentFile.size() - 4); // without ".rtf"
    fields.textTop = draft.pictureTop + draft.pictureControlHeight;
    std::vector<std::string> block;
    text::Status status = store::RecipeIndexEditor::composeBlock(fields, block);
    if (status && edited && !store::RecipeIndexEditor::removeBlockFrom(lines, *edited)) {
        // findRecipe found the block in these very lines, so this cannot happen unless the
        // two disagree on where blocks start; say so instead of overwriting another block.
        status = text::Status::failure(
            text::Status::Kind::NotFound,
            "O bloco da receita [" + text::cp1252ToUtf8(text::trim(draft.edited.name))
                + "] não foi encontrado no índice de receitas. Nada foi gravado.");
    }
    if (status) {
        lines.insert(lines.end(), block.begin(), block.end());
        status = change.commit();
    }
    if (!status) {
        change.abandon();
        m_services.dialogs.showMessage(fromUtf8(status.message()), platform::Dialogs::Icon::Error);
        return outcome;
    }
    outcome.result = SaveOutcome::Result::Saved;
    outcome.status =
        inserting ? QStringLiteral("Receita inserida") : QStringLiteral("Receita atualizada");
    reportCommitted(change);
    reload();
    outcome.recipeCount = static_cast<int>(m_recipes.getCount());
    return outcome;
}

DeleteOutcome RecipeSave::remove(const RecipeIdentity &recipe, Confirm confirm)
{
    const std::string_view name = recipe.name;
    DeleteOutcome outcome;
    outcome.recipeCount = static_cast<int>(m_recipes.getCount());
    if (m_recipes.getCount() == 0) {
        m_services.dialogs.showMessage(QStringLiteral("Não existem receitas no caderno"));
        outcome.result = DeleteOutcome::Result::NotFound;
        return outcome;
    }
    // The question comes before the lock: a question left open must not stop every other
    // program's change.
    if (confirm == Confirm::Ask) {
        const auto answer = m_services.dialogs.askTitled(
            QStringLiteral("O Pluvarte :: Excluir Receita"),
            QStringLiteral("Deseja excluir a receita [")
                // as the writer shows the name: trimmed
                + platform::fromCp1252(text::trim(name)) + QStringLiteral("] ?"));
        if (answer != platform::Dialogs::Answer::Yes) {
            outcome.result = DeleteOutcome::Result::Cancelled;
            return outcome;
        }
    }
    NotebookChange change(m_services.paths.installDir());
    change.setCommitCheckForTesting(m_commitCheck);
    if (text::Status begun = change.begin(m_lockWait); !begun) {
        m_services.dialogs.showMessage(fromUtf8(begun.message()), platform::Dialogs::Icon::Error);
        return outcome;
    }
    std::vector<std::string> &lines = change.lines();
    const std::optional<int> n = NotebookChange::findRecipe(lines, name, recipe.documentName);
    if (!n) {
        change.abandon();
        const bool shownByWindow = !recipe.documentName.empty();
        m_services.dialogs.showMessage(shownByWindow ? goneMessage(name) : notFoundMessage(name),
                                       platform::Dialogs::Icon::Warning);
        reload();
        outcome.result = DeleteOutcome::Result::NotFound;
        outcome.recipeCount = static_cast<int>(m_recipes.getCount());
        return outcome;
    }
    std::vector<std::string> others = lines;
    (void)store::RecipeIndexEditor::removeBlockFrom(others, *n);
    // The block's own lines: those the removal took.
    std::vector<std::string> block;
    {
        int k = -1;
        bool inside = false;
        for (const std::string &line : lines) {
            if (store::index::startsRecipe(line)) {
                inside = ++k == *n;
            }
            if (inside) {
                block.push_back(line);
            }
        }
    }

    // The files go once the index no longer names them; a file another block still names
    // (an old notebook's recipes sharing a document) stays.
    const fs::path pictures = m_services.paths.at(store::files::recipePictures);
    const fs::path documents = m_services.paths.at(store::files::recipeDocuments);
    for (const std::string &line : block) {
        const store::index::Line read = store::index::readLine(line);
        if (!read.isObject()) {
            continue;
        }
        const std::string_view kind = read.object;
        const std::string_view file = read.value;
        if (namedByIndex(others, kind, file)) {
            continue;
        }
        if (read.kind == store::index::LineKind::Image
            && plainFileName(file)
            // The placeholder serves every recipe without a picture, in whatever letter case
            // a foreign index names it.
            && !text::equalsIgnoreCase(file, store::files::placeholderPicture)) {
            change.removeAfterPublish(text::resolveIn(pictures, file));
        } else if (read.kind == store::index::LineKind::RichText
                   && plainFileName(std::string(file) + ".rtf")) {
            change.removeAfterPublish(text::resolveIn(documents, std::string(file) + ".rtf"));
        }
    }
    lines = std::move(others);
    if (text::Status status = change.commit(); !status) {
        m_services.dialogs.showMessage(fromUtf8(status.message()), platform::Dialogs::Icon::Error);
        return outcome;
    }
    reportCommitted(change);
    reload();
    outcome.result = DeleteOutcome::Result::Deleted;
    outcome.recipeCount = static_cast<int>(m_recipes.getCount());
    return outcome;
}

} // namespace notebook
