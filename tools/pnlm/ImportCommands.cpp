#include "ImportCommands.h"

#include "Console.h"

#include "notebook/import/ImportRun.h"
#include "notebook/import/NotebookFolderReader.h"
#include "platform/InstallPaths.h"
#include "store/NotebookFiles.h"
#include "text/Cp1252.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <map>

namespace pnlm {

namespace {

// Ctrl+C or a termination stops the import cleanly: the reading ends, nothing is published
// and the staged files go, so the notebook stays as it was.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
    interrupted = 1;
}

using namespace notebook::import;

struct Arguments
{
    std::vector<std::string> files;
    std::string category = std::string(defaultImportCategory); // UTF-8
    CategoryPolicy categories = CategoryPolicy::Own;
    bool dryRun = false;
    bool json = false;
};

QJsonArray linesJson(const std::vector<RecipeLine> &lines)
{
    QJsonArray out;
    for (const RecipeLine &line : lines) {
        if (line.kind == RecipeLine::Kind::Heading) {
            out.append(QJsonObject{{QStringLiteral("heading"), line.text}});
        } else {
            out.append(line.text);
        }
    }
    return out;
}

QByteArray recipeJson(const ImportedRecipe &recipe)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), recipe.name);
    o.insert(QStringLiteral("categories"), QJsonArray::fromStringList(recipe.categories));
    o.insert(QStringLiteral("cuisines"), QJsonArray::fromStringList(recipe.cuisines));
    o.insert(QStringLiteral("keywords"), QJsonArray::fromStringList(recipe.keywords));
    o.insert(QStringLiteral("yield"), recipe.yield);
    o.insert(QStringLiteral("totalTime"),
             recipe.totalMinutes >= 0 ? QJsonValue(recipe.totalMinutes) : QJsonValue());
    o.insert(QStringLiteral("description"), recipe.description);
    o.insert(QStringLiteral("ingredients"), linesJson(recipe.ingredients));
    o.insert(QStringLiteral("instructions"), linesJson(recipe.instructions));
    o.insert(QStringLiteral("image"), recipe.image.isEmpty() ? QJsonValue() : recipe.image);
    o.insert(QStringLiteral("source"), recipe.source);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void printReport(std::FILE *to, const FileReport &report, bool dryRun)
{
    for (const QString &line : describeFile(report, dryRun)) {
        std::fprintf(to, "%s\n", line.toUtf8().constData());
    }
}

} // namespace

int importRecipes(const Context &context)
{
    Arguments args;
    for (std::size_t i = 0; i < context.args.size(); ++i) {
        const std::string &arg = context.args[i];
        if (arg == "--category") {
            if (i + 1 >= context.args.size()) {
                return fail("--category precisa de um nome", 2);
            }
            args.category = context.args[++i];
        } else if (arg == "--categories") {
            static const std::map<std::string, CategoryPolicy> policies{
                {"own", CategoryPolicy::Own},
                {"all", CategoryPolicy::All},
                {"none", CategoryPolicy::None}};
            const auto policy =
                i + 1 < context.args.size() ? policies.find(context.args[i + 1]) : policies.end();
            if (policy == policies.end()) {
                return fail("--categories precisa de own, all ou none", 2);
            }
            args.categories = policy->second;
            ++i;
        } else if (arg == "--notebook") {
            if (i + 1 >= context.args.size()) {
                return fail("--notebook precisa da pasta de um caderno", 2);
            }
            const std::string &dir = context.args[++i];
            const std::optional<std::filesystem::path> theirs =
                NotebookFolderReader::recipeFolderOf(platform::toPath(QString::fromStdString(dir)));
            if (!theirs) {
                return fail(dir + ": a pasta não contém um caderno de receitas", 2);
            }
            std::error_code ec;
            if (std::filesystem::equivalent(
                    *theirs, context.services.paths.at(store::files::recipeDir), ec)) {
                return fail(dir + ": é o próprio caderno", 2);
            }
            args.files.push_back(dir);
        } else if (arg == "--dry-run") {
            args.dryRun = true;
        } else if (arg == "--json") {
            args.json = true;
        } else if (arg.starts_with("--")) {
            return fail("opção desconhecida: " + arg, 2);
        } else {
            args.files.push_back(arg);
        }
    }
    if (args.files.empty()) {
        return fail("uso: pnlm import ARQUIVO... [--notebook PASTA] [--category C] "
                    "[--categories own|all|none] [--dry-run] [--json]",
                    2);
    }
    const std::string category = text::utf8ToCp1252(args.category);
    if (!notebookCategory(QString::fromStdString(args.category))) {
        return fail("categoria inválida: " + args.category, 2);
    }
    // The per-file lines go beside the JSON lines, never into them.
    std::FILE *reportTo = args.json ? stderr : stdout;

    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    ImportOptions options;
    options.category = category;
    options.categories.policy = args.categories;
    options.cancelled = [] { return interrupted != 0; };
    ImportRun run(context.services.paths, options);
    run.setRecipeSeen([&args](const ImportedRecipe &recipe, int) {
        if (args.json) {
            const QByteArray line = recipeJson(recipe);
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
            std::fputc('\n', stdout);
            if (outputFailed()) {
                return false; // nobody reads on: stop, nothing imported
            }
        }
        return interrupted == 0;
    });
    std::vector<std::filesystem::path> files;
    for (const std::string &name : args.files) {
        files.push_back(platform::toPath(QString::fromStdString(name)));
    }
    const RunResult result = run.run(files, args.dryRun);
    if (outputFailed()) {
        const int code = finishOutput(1);
        if (!args.dryRun) {
            fail("nada foi importado");
        }
        return code;
    }
    if (interrupted != 0) {
        return fail("importação interrompida: nada foi importado");
    }
    if (!result.ok) {
        for (const FileReport &report : result.files) {
            printReport(reportTo, report, true);
        }
        return fail("nada foi importado: " + result.error.toStdString());
    }
    if (!result.error.isEmpty()) {
        std::fprintf(stderr, "pnlm: %s\n", result.error.toUtf8().constData());
    }
    for (const std::string &problem : result.searchProblems) {
        std::fprintf(stderr, "pnlm: índice de busca: %s\n", problem.c_str());
    }
    for (const FileReport &report : result.files) {
        printReport(reportTo, report, args.dryRun);
    }
    for (const QString &line : describeCategories(result, args.dryRun)) {
        std::fprintf(reportTo, "%s\n", line.toUtf8().constData());
    }
    const bool ok = result.allFilesRead();
    return ok ? 0 : 1;
}

} // namespace pnlm
