#include "BookCommands.h"

#include "RecipeLookup.h"

#include "notebook/NotebookBook.h"
#include "store/TReceitas.h"
#include "text/Cp1252.h"
#include "text/Files.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace pnlm {

namespace fs = std::filesystem;

int writeBook(const Context &context)
{
    constexpr const char *usage =
        "uso: pnlm book SAIDA.pdf [--paper A4|A5|Letter] [--category C]... [--recipe NOME]...";
    const auto &args = context.args;
    notebook::NotebookBook::Options options;
    std::vector<std::string> recipeNames; // as given (UTF-8)
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--paper" && hasValue) {
            const auto paper = notebook::NotebookBook::paperOfName(args[++i]);
            if (!paper) {
                return fail("papel desconhecido: " + args[i] + " (A4, A5 ou Letter)", 2);
            }
            options.paper = *paper;
        } else if (arg == "--category" && hasValue) {
            options.categories.push_back(text::utf8ToCp1252(args[++i]));
        } else if (arg == "--recipe" && hasValue) {
            recipeNames.push_back(args[++i]);
        } else if (out.empty() && !arg.starts_with("--")) {
            out = arg;
        } else {
            return fail(usage, 2);
        }
    }
    if (out.empty()) {
        return fail(usage, 2);
    }
    // The book's folder is looked at first: what the writer would answer for a missing or
    // closed folder is the system's text in English.
    const fs::path outPath(out);
    const fs::path folder = outPath.parent_path().empty() ? fs::path(".") : outPath.parent_path();
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    std::string problem;
    if (status.type() == fs::file_type::not_found) {
        problem = "a pasta " + folder.string() + " não existe";
    } else if (!ec && status.type() != fs::file_type::directory) {
        problem = folder.string() + " não é uma pasta";
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0 || ec) {
        problem = text::systemReason(ec ? ec.value() : errno) + " (" + folder.string() + ")";
    }
    if (!problem.empty()) {
        return fail("Não foi possível criar o arquivo " + out + ": " + problem);
    }
    store::TReceitas recipes(context.installDir, context.services.messages);
    if (const text::Status status = recipes.load(); !status) {
        return fail(status.message());
    }
    for (const std::string &category : options.categories) {
        if (recipes.recipeNumbersOfCategory(category).empty()) {
            return fail("categoria sem receitas: " + text::cp1252ToUtf8(category));
        }
    }
    for (const std::string &name : recipeNames) {
        const RecipeLookup lookup = findRecipe(recipes, name);
        if (!lookup.found()) {
            return fail(lookup.message);
        }
        options.recipes.push_back(lookup.name);
    }
    const notebook::NotebookBook book(context.services);
    const notebook::NotebookBook::Result result =
        book.write(recipes, options, QFile::decodeName(QByteArray::fromStdString(out)));
    if (!result.written) {
        return fail(result.message.toStdString());
    }
    for (const QString &name : result.damaged) {
        std::fprintf(stderr, "pnlm: receita mostrada em parte (texto ou figura ilegível): %s\n",
                     name.toUtf8().constData());
    }
    std::printf("%d páginas\n", result.pages);
    return 0;
}

} // namespace pnlm
