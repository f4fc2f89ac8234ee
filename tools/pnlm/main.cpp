// pnlm: the notebook on the command line, over the same libraries as the programs.

#include "CheckCommands.h"
#include "Command.h"
#include "Console.h"
#include "ContainerCommands.h"
#include "BookCommands.h"
#include "ExportCommands.h"
#include "GenerateCommands.h"
#include "ImportCommands.h"
#include "RecipeCommands.h"
#include "RichTextCommands.h"
#include "SearchCommands.h"
#include "StoreCommands.h"

#include "notebook/NotebookLock.h"
#include "notebook/NotebookOutput.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "store/Messages.h"
#include "store/NotebookFiles.h"
#include "text/Random.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace pnlm {

int refuseInsideNotebook(const Context &context, const std::filesystem::path &target)
{
    for (const std::filesystem::path &folder : context.dataFolders) {
        if (const text::Status outside = notebook::outputOutsideNotebook(target, folder);
            !outside) {
            return fail(outside.message());
        }
    }
    return 0;
}

int fail(const std::string &message, int code)
{
    std::fprintf(stderr, "pnlm: %s\n", message.c_str());
    return code;
}

namespace {

// Add a subcommand here and in its own source file.
const Command commands[] = {
    {"list", "", "uma linha por receita: número, nome e categorias", listRecipes},
    {"categories", "", "as categorias do caderno, na ordem do índice", listCategories},
    {"count", "", "o número de receitas", countRecipes},
    {"check", "[--repair]",
     "arquivos que faltam na instalação (saída 1 se faltar algum), arquivos órfãos e "
     "pastas de importações interrompidas; --repair remove os órfãos e essas pastas",
     checkInstallation},
    {"rtf2txt", "ARQUIVO", "o texto simples de um documento RTF", rtfToText},
    {"rtf2html", "ARQUIVO", "a conversão em HTML de um documento RTF", rtfToHtml},
    {"rtf2rtf", "ENTRADA SAIDA", "lê um documento RTF e grava-o de novo", rtfToRtf},
    {"render", "ARQUIVO LARGURA SAIDA.jpg [--image FIGURA]",
     "a imagem JPEG de uma receita: figura sobre o texto", renderRecipe},
    {"backup", "ARQUIVO", "cópia de salvaguarda das receitas em ARQUIVO (.bkr)", backupNotebook},
    {"restore", "ARQUIVO", "restaura as receitas de um arquivo de backup", restoreNotebook},
    {"reindex", "", "refaz o índice de pesquisa (dados/rdg/search.rdg)", reindexNotebook},
    {"search", "TERMO", "receitas que contêm o termo: categoria, tab, nome; e o resumo",
     searchNotebook},
    {"container", "list|add|extract ...", "list ARQ | add ARQ NOME ORIGEM | extract ARQ NOME SAIDA",
     containerCommand},
    {"generate", "N PASTA [--seed S]",
     "uma instalação em PASTA com N receitas inventadas (para medidas)", generateNotebook},
    {"export", "NOME html|exe|rtf|txt|jpg SAIDA", "exporta a receita NOME como o caderno a exporta",
     exportRecipe},
    {"book", "SAIDA.pdf [--paper A4|A5|Letter] [--category C]... [--recipe NOME]...",
     "o caderno (ou parte dele) como livro em PDF: capa, sumário, receitas e índice", writeBook},
    {"add", "NOME --category C [...] --text ARQ [--image FIG] [--fit]",
     "grava uma receita nova, como o Devoduvi", addRecipe},
    {"delete", "NOME", "exclui a receita desse nome, como o Devoduvi", deleteRecipe},
    {"import",
     "ARQUIVO... [--notebook PASTA] [--category C] [--categories own|all|none] [--dry-run] "
     "[--json]",
     "importa receitas de arquivos MealMaster, páginas salvas, receitas autoexecutáveis, "
     "backups e outros cadernos; as categorias novas: só as da receita (own), também "
     "cozinha e palavras-chave (all) ou nenhuma (none)",
     importRecipes},
};

// Commands that read and write the notebook's files but lay out no text and draw nothing:
// starting Qt's GUI layer (the platform plugin, fonts) would only slow them down, so they run
// without it. Anything that renders rich text or pictures needs QGuiApplication.
bool needsGui(std::string_view command)
{
    static constexpr std::string_view withoutGui[] = {
        "list", "count", "categories", "check", "search", "backup", "restore", "container",
        "import", // composes its RTF directly; converting pictures needs no GUI either
    };
    for (const std::string_view name : withoutGui) {
        if (command == name) {
            return false;
        }
    }
    return true;
}

void usage(std::FILE *to)
{
    std::fprintf(to, "uso: pnlm [--data DIR] COMANDO [ARGUMENTOS]\n"
                     "     pnlm --version\n\n"
                     "DIR é a pasta do caderno, que contém dados/. Sem --data: a pasta da\n"
                     "variável PANELUME_DATA; senão uma pasta dados/ gravável ao lado do\n"
                     "programa; senão o caderno do usuário em $XDG_DATA_HOME/panelume\n"
                     "(~/.local/share/panelume), feito da cópia instalada.\n\nComandos:\n");
    for (const Command &command : commands) {
        const std::string head = std::string(command.name) + " " + command.usage;
        std::fprintf(to, "  %-40s %s\n", head.c_str(), command.summary);
    }
}

// Commands that read only the files named on their command line.
bool needsNotebook(const std::string &name)
{
    return name != "rtf2txt" && name != "rtf2html" && name != "rtf2rtf" && name != "render"
           && name != "container";
}

} // namespace

} // namespace pnlm

namespace {

// A command-line tool's standard error is for the user's errors only: Qt's own notes (such
// as a missing XDG_RUNTIME_DIR when run as root or from a service) are dropped.
void quietQtNotes(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "pnlm: %s\n", message.toUtf8().constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    using namespace pnlm;
    qInstallMessageHandler(quietQtNotes);
    // A reader that goes away ends a command through a failed write, never by killing it
    // halfway (see finishOutput).
    std::signal(SIGPIPE, SIG_IGN);
    // Benchmark hook, off unless set: the same commands without the notebook's lock, as the
    // baseline of the lock's cost. Never for real notebooks: changes at once may then be lost.
    if (!qEnvironmentVariableIsEmpty("PANELUME_BENCH_WITHOUT_LOCK")) {
        notebook::NotebookLock::grantWithoutLockingForBenchmark();
    }

    platform::StartEnvironment environment = platform::StartEnvironment::ofRunningProgram();
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data") {
            // An empty value names no folder; it would otherwise be reported as a folder
            // with no name.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return fail("--data precisa de uma pasta", 2);
            }
            environment.data = argv[++i];
        } else if (arg == "--version") {
            std::printf("pnlm %s\n", PANELUME_VERSION);
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            break;
        }
    }
    if (i >= argc) {
        usage(stderr);
        return 2;
    }
    const std::string name = argv[i++];
    std::vector<std::string> args;
    for (; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }

    const auto command = std::find_if(std::begin(commands), std::end(commands),
                                      [&](const Command &c) { return name == c.name; });
    if (command == std::end(commands)) {
        fail("comando desconhecido: " + name, 2);
        std::fputc('\n', stderr);
        usage(stderr);
        return 2;
    }

    std::unique_ptr<QCoreApplication> app;
    if (needsGui(name)) {
        // Rich text and pictures need a GUI application object, never a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // Only a command that works on the notebook decides where it lives (and may make the
    // user's notebook from the installed copy).
    platform::InstallPaths paths(environment.programDir);
    if (needsNotebook(name)) {
        const platform::NotebookStart start = platform::findNotebook(environment);
        // check reads only, and lists what a folder lacks, dados/ itself included.
        const bool inspect = name == "check" && start.layout == platform::NotebookLayout::Chosen
                             && (start.problem == platform::NotebookProblem::NoNotebook
                                 || start.problem == platform::NotebookProblem::NotWritable);
        if (!start.ok() && !inspect) {
            return fail(start.message().toStdString(), 2);
        }
        paths = start.paths();
    }
    ConsoleDialogs dialogs;
    ConsoleDesktop desktop;
    store::StderrMessages messages;
    text::Random random;
    const platform::Services services{dialogs, desktop, paths, messages, random};
    Context context{paths.installDir(), std::move(args), services};
    // A command that reads only the files it is given decides no notebook: every place one
    // may live is kept from what it writes.
    context.dataFolders.push_back(paths.dataDir());
    const auto dataOf = [](const std::filesystem::path &folder) {
        return folder / store::files::dataDir;
    };
    if (environment.data) {
        context.dataFolders.push_back(dataOf(*environment.data));
    }
    if (!environment.dataVariable.isEmpty()) {
        context.dataFolders.push_back(dataOf(platform::toPath(environment.dataVariable)));
    }
    context.dataFolders.push_back(dataOf(environment.programDir));
    if (!environment.xdgDataHome.isEmpty()) {
        context.dataFolders.push_back(
            dataOf(platform::toPath(environment.xdgDataHome) / "panelume"));
    } else if (!environment.home.isEmpty()) {
        context.dataFolders.push_back(
            dataOf(platform::toPath(environment.home) / ".local/share/panelume"));
    }
    return finishOutput(command->run(context));
}
