#include "RecipeCommands.h"

#include "RecipeLookup.h"

#include "notebook/KeptText.h"
#include "notebook/RecipeCategories.h"
#include "notebook/RecipeSave.h"
#include "platform/InstallPaths.h"
#include "richtext/RtfReader.h"
#include "store/TReceitas.h"
#include "text/Cp1252.h"
#include "text/Files.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTextDocument>

#include <cstdio>
#include <optional>

namespace pnlm {

namespace {

constexpr const char *addUsage =
    "uso: pnlm add NOME --category C [--category C ...] --text ARQUIVO [--image FIGURA] [--fit]";

struct AddArguments
{
    std::string name;
    std::vector<std::string> categories;
    std::string textFile;
    std::string image;
    bool fit = false;
};

std::optional<AddArguments> parseAdd(const std::vector<std::string> &args)
{
    AddArguments out;
    bool named = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--category" && hasValue) {
            out.categories.push_back(args[++i]);
        } else if (arg == "--text" && hasValue) {
            out.textFile = args[++i];
        } else if (arg == "--image" && hasValue) {
            out.image = args[++i];
        } else if (arg == "--fit") {
            out.fit = true;
        } else if (!named && !arg.starts_with("--")) {
            out.name = arg;
            named = true;
        } else {
            return std::nullopt;
        }
    }
    if (!named || out.categories.empty() || out.textFile.empty()) {
        return std::nullopt;
    }
    return out;
}

QString qPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The text as the writer's text control would hold it: an RTF document, or plain text in
// UTF-8, or in UTF-16 when a byte order mark says so.
bool loadText(const std::string &path, QTextDocument &document)
{
    text::Status read;
    const std::optional<std::string> bytes =
        text::readFile(std::filesystem::path(path), read, text::readBound::document);
    if (!bytes) {
        fail(read.message());
        return false;
    }
    // A byte order mark in front says how the rest is written; RTF is ASCII either way.
    const std::string utf8 = text::unicodeTextToUtf8(*bytes);
    if (richtext::looksLikeRtf(utf8)) {
        richtext::readRtf(utf8, document);
    } else {
        document.setPlainText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    return true;
}

// The size of a picture, read from its header; nothing when it is no picture. The bytes are
// read with the notebook's bounded read, so a FIFO or a device is refused, never waited on.
std::optional<QSize> pictureSize(const QString &path, std::string &error)
{
    text::Status read;
    const std::optional<std::string> bytes =
        text::readFile(platform::toPath(path), read, text::readBound::picture);
    if (!bytes) {
        error = read.message();
        return std::nullopt;
    }
    QByteArray content =
        QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) {
        return std::nullopt;
    }
    return size;
}

bool loadNotebook(store::TReceitas &recipes)
{
    if (const text::Status status = recipes.load(); !status) {
        fail(status.message());
        return false;
    }
    return true;
}

} // namespace

int addRecipe(const Context &context)
{
    const std::optional<AddArguments> args = parseAdd(context.args);
    if (!args) {
        return fail(addUsage, 2);
    }
    // Checked before the texts become Windows-1252, where what it cannot hold turns into "?".
    if (const QString refusal = notebook::unkeepableRefusal(QString::fromStdString(args->name),
                                                            notebook::TypedKind::RecipeName);
        !refusal.isEmpty()) {
        context.services.dialogs.showMessage(refusal, platform::Dialogs::Icon::Warning);
        return 1;
    }
    for (const auto &category : args->categories) {
        if (const QString refusal = notebook::unkeepableRefusal(QString::fromStdString(category),
                                                                notebook::TypedKind::Category);
            !refusal.isEmpty()) {
            context.services.dialogs.showMessage(refusal, platform::Dialogs::Icon::Warning);
            return 1;
        }
    }
    store::TReceitas recipes(context.installDir, context.services.messages);
    if (!loadNotebook(recipes)) {
        return 1;
    }
    // The categories pass the writer's checks one by one, as if typed.
    notebook::RecipeCategories categories(context.services.dialogs);
    categories.setAvailableCategories(recipes.getCategories());
    for (const auto &category : args->categories) {
        if (categories.giveTyped(text::utf8ToCp1252(category))
            == notebook::RecipeCategories::Typed::Refused) {
            return 1;
        }
    }
    QTextDocument document;
    if (!loadText(args->textFile, document)) {
        return 1;
    }

    notebook::RecipeSave save(context.services, recipes);
    notebook::RecipeDraft draft;
    draft.name = text::utf8ToCp1252(args->name);
    draft.categories = categories.recipeCategories();
    draft.initialPicture = save.placeholderPath();
    draft.picture =
        args->image.empty() ? draft.initialPicture : platform::toPath(qPath(args->image));
    std::string pictureError;
    const std::optional<QSize> size = pictureSize(platform::toQString(draft.picture), pictureError);
    if (!size && !args->image.empty()) {
        return fail(pictureError.empty()
                        ? args->image + ": não é uma imagem que o caderno possa mostrar"
                        : pictureError);
    }
    // The picture control as an insert leaves it: at left 2 and top 10, at the picture's own
    // size or fitted into its 120-pixel box.
    draft.naturalSize = !args->fit;
    draft.pictureWidth = size ? size->width() : 0;
    draft.pictureHeight = size ? size->height() : 0;
    draft.pictureLeft = 2;
    draft.pictureTop = 10;
    draft.pictureControlHeight = draft.naturalSize                          ? draft.pictureHeight
                                 : draft.pictureWidth > draft.pictureHeight ? 90
                                                                            : 120;
    const notebook::SaveOutcome outcome = save.save(draft, document);
    if (outcome.result != notebook::SaveOutcome::Result::Saved) {
        return 1;
    }
    std::printf("%s\n", outcome.status.toUtf8().constData());
    return 0;
}

int deleteRecipe(const Context &context)
{
    if (context.args.size() != 1) {
        return fail("uso: pnlm delete NOME", 2);
    }
    store::TReceitas recipes(context.installDir, context.services.messages);
    if (!loadNotebook(recipes)) {
        return 1;
    }
    const RecipeLookup lookup = findRecipe(recipes, context.args[0]);
    if (!lookup.found()) {
        return fail(lookup.message);
    }
    notebook::RecipeSave save(context.services, recipes);
    // By its stored name alone: whatever recipe of that name the notebook holds when the
    // lock is taken.
    const notebook::DeleteOutcome outcome = save.remove(notebook::RecipeIdentity{lookup.name, {}},
                                                        notebook::RecipeSave::Confirm::Yes);
    if (outcome.result != notebook::DeleteOutcome::Result::Deleted) {
        return 1;
    }
    std::printf("Receita Excluida.\n");
    return 0;
}

} // namespace pnlm
