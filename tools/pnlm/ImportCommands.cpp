#include "ImportCommands.h"

#include "notebook/import/RecipeImport.h"
#include "notebook/import/RecipeReader.h"
#include "platform/InstallPaths.h"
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

struct FileReport
{
    std::string file;
    ReadSummary summary;
    bool known = true;
    int imported = 0;
    std::vector<std::string> duplicates; // "Nome: motivo"
};

void printReport(std::FILE *to, const FileReport &report, bool dryRun)
{
    const char *file = report.file.c_str();
    if (!report.known) {
        std::fprintf(to, "%s: formato desconhecido (use .mmf, .mm, .txt, .html ou .htm)\n", file);
        return;
    }
    const ReadSummary &s = report.summary;
    if (!s.readable) {
        std::fprintf(to, "%s: %s\n", file, s.error.toUtf8().constData());
        return;
    }
    const int skipped = s.skipped + static_cast<int>(report.duplicates.size());
    if (dryRun) {
        std::fprintf(to, "%s: %d receita(s) encontrada(s), %d ignorada(s)", file, s.found,
                     s.skipped);
    } else {
        std::fprintf(to, "%s: %d receita(s) encontrada(s), %d importada(s), %d ignorada(s)", file,
                     s.found, report.imported, skipped);
    }
    if (s.found == 0 && !s.error.isEmpty()) {
        std::fprintf(to, " (%s)", s.error.toUtf8().constData());
    }
    std::fputc('\n', to);
    for (const ReadProblem &problem : s.problems) {
        std::fprintf(to, "  linha %d: %s\n", problem.line, problem.reason.toUtf8().constData());
    }
    if (s.skipped > static_cast<int>(s.problems.size())) {
        std::fprintf(to, "  ... e mais %d\n", s.skipped - static_cast<int>(s.problems.size()));
    }
    for (const std::string &duplicate : report.duplicates) {
        std::fprintf(to, "  %s\n", duplicate.c_str());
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
        return fail("uso: pnlm import ARQUIVO... [--category C] [--dry-run] [--json]", 2);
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

    const platform::InstallPaths &paths = context.services.paths;
    std::optional<ImportStaging> staging;
    if (!args.dryRun) {
        staging.emplace(paths);
        QString error;
        if (!staging->open(&error)) {
            return fail(error.toStdString());
        }
    }

    std::vector<FileReport> reports;
    QString writeError;
    for (const std::string &name : args.files) {
        FileReport report;
        report.file = name;
        const std::filesystem::path file = platform::toPath(QString::fromStdString(name));
        const auto reader = readerFor(file);
        if (!reader) {
            report.known = false;
            reports.push_back(std::move(report));
            continue;
        }
        const int group = static_cast<int>(reports.size());
        report.summary = reader->read(file, [&](ImportedRecipe &&recipe) {
            if (args.json) {
                const QByteArray line = recipeJson(recipe);
                std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
                std::fputc('\n', stdout);
            }
            if (staging && !staging->add(recipe, group, &writeError)) {
                return false;
            }
            return interrupted == 0;
        });
        reports.push_back(std::move(report));
        if (!writeError.isEmpty() || interrupted != 0) {
            break;
        }
    }
    if (interrupted != 0) {
        return fail("importação interrompida: nada foi importado");
    }

    bool ok = std::all_of(reports.begin(), reports.end(),
                          [](const FileReport &r) { return r.known && r.summary.readable; });
    if (!writeError.isEmpty()) {
        for (const FileReport &report : reports) {
            printReport(reportTo, report, true);
        }
        return fail("nada foi importado: " + writeError.toStdString());
    }
    if (!args.dryRun) {
        ImportOptions options;
        options.category = category;
        options.cancelled = [] { return interrupted != 0; };
        const CommitResult result = commitImport(paths, *staging, options);
        if (!result.ok) {
            for (const FileReport &report : reports) {
                printReport(reportTo, report, true);
            }
            return fail("nada foi importado: " + result.error.toStdString());
        }
        for (const RecipeOutcome &outcome : result.outcomes) {
            FileReport &report = reports[static_cast<std::size_t>(outcome.group)];
            if (outcome.result == RecipeOutcome::Result::Imported) {
                ++report.imported;
            } else {
                report.duplicates.push_back(text::cp1252ToUtf8(outcome.name) + ": "
                                            + outcome.reason.toStdString());
            }
        }
        if (!result.error.isEmpty()) {
            std::fprintf(stderr, "pnlm: %s\n", result.error.toUtf8().constData());
        }
        for (const std::string &problem : result.searchProblems) {
            std::fprintf(stderr, "pnlm: índice de busca: %s\n", problem.c_str());
        }
    }
    for (const FileReport &report : reports) {
        printReport(reportTo, report, args.dryRun);
    }
    return ok ? 0 : 1;
}

} // namespace pnlm
