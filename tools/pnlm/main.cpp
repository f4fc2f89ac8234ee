// pnlm: the notebook on the command line, over the same libraries as the programs.

#include "CheckCommands.h"
#include "Command.h"
#include "Console.h"
#include "ContainerCommands.h"
#include "ExportCommands.h"
#include "GenerateCommands.h"
#include "ImportCommands.h"
#include "RecipeCommands.h"
#include "RichTextCommands.h"
#include "SearchCommands.h"
#include "StoreCommands.h"

#include "platform/InstallPaths.h"
#include "platform/Services.h"
#include "store/Messages.h"
#include "text/Random.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace pnlm {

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
    {"check", "", "arquivos que faltam na instalação (saída 1 se faltar algum)", checkInstallation},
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
    {"add", "NOME --category C [...] --text ARQ [--image FIG] [--fit]",
     "grava uma receita nova, como o Devoduvi", addRecipe},
    {"delete", "NOME", "exclui a receita desse nome, como o Devoduvi", deleteRecipe},
    {"import", "ARQUIVO... [--category C] [--dry-run] [--json]",
     "importa receitas de arquivos MealMaster e páginas salvas", importRecipes},
};

void usage(std::FILE *to)
{
    std::fprintf(to, "uso: pnlm [--data DIR] COMANDO [ARGUMENTOS]\n\n"
                     "DIR é a pasta de instalação, que contém dados/ "
                     "(padrão: a pasta do programa pnlm).\n\nComandos:\n");
    for (const Command &command : commands) {
        const std::string head = std::string(command.name) + " " + command.usage;
        std::fprintf(to, "  %-40s %s\n", head.c_str(), command.summary);
    }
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
    // Rich text and pictures need a GUI application object, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    std::filesystem::path installDir = platform::InstallPaths::ofRunningProgram().installDir();
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data") {
            if (i + 1 >= argc) {
                return fail("--data precisa de uma pasta", 2);
            }
            installDir = argv[++i];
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

    ConsoleDialogs dialogs;
    ConsoleDesktop desktop;
    const platform::InstallPaths paths(installDir);
    store::StderrMessages messages;
    text::Random random;
    const platform::Services services{dialogs, desktop, paths, messages, random};
    const Context context{installDir, std::move(args), services};
    for (const Command &command : commands) {
        if (name == command.name) {
            return command.run(context);
        }
    }
    fail("comando desconhecido: " + name, 2);
    std::fputc('\n', stderr);
    usage(stderr);
    return 2;
}
