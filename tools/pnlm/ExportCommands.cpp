#include "ExportCommands.h"

#include "RecipeLookup.h"

#include "notebook/RecipeExport.h"
#include "store/NotebookFiles.h"
#include "store/TReceitas.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextDocument>

#include <cstdio>
#include <filesystem>
#include <string>

namespace pnlm {

int exportRecipe(const Context &context)
{
    const auto &args = context.args;
    const std::optional<notebook::ExportKind> kind =
        args.size() == 3 ? notebook::RecipeExport::kindOfName(args[1]) : std::nullopt;
    if (!kind) {
        return fail("uso: pnlm export NOME html|exe|rtf|txt|jpg SAIDA", 2);
    }
    store::TReceitas recipes(context.installDir, context.services.messages);
    if (const text::Status status = recipes.load(); !status) {
        return fail(status.message());
    }
    const RecipeLookup lookup = findRecipe(recipes, args[0]);
    if (!lookup.found()) {
        return fail(lookup.message);
    }
    const store::TReceita &recipe = recipes.getRecipe(lookup.number);

    // The recipe as a page of the notebook's design size shows it, at its own font sizes.
    notebook::RecipeExport exporter(context.services);
    // A notebook without its own recipe program (restored from a backup, or written
    // elsewhere) gets the one installed beside this tool.
    exporter.setSpareProgram(
        std::filesystem::path(
            QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString())
        / store::files::selfExecutingProgram);
    const int width = notebook::RecipeExport::designTextWidth(recipe);
    text::Status read;
    const std::unique_ptr<QTextDocument> document =
        exporter.loadStoredDocument(recipe, width, read);
    if (!document) {
        return fail(read.message());
    }
    const notebook::RecipeExport::Result result = exporter.writeTo(
        *kind, {recipe, *document, width}, QFile::decodeName(QByteArray::fromStdString(args[2])));
    if (!result.written) {
        return fail(result.message.toStdString());
    }
    const QByteArray written = QFile::encodeName(result.path) + '\n';
    std::fwrite(written.constData(), 1, static_cast<std::size_t>(written.size()), stdout);
    return 0;
}

} // namespace pnlm
