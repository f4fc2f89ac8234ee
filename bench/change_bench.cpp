// The cost of the notebook's change lock: N `pnlm add` run one after another (1,000 by
// default), against the same adds without the lock in the same run, on fresh notebooks of
// their own. The adds of the two kinds alternate in blocks, so a moment when another
// program has the processor weighs on both alike. A third kind adds to a notebook without
// a search index, which a change then does not keep: the cost of keeping it.
//
//   change_bench [--adds N] [--block B] [--dir FOLDER]
//
// Prints one line per kind with its total and its ratio to the adds without the lock.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

namespace {

fs::path binDir()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Runs pnlm with the arguments, its output dropped and its errors kept in `errors`; false
// when it did not exit 0.
bool pnlm(const std::vector<std::string> &args, bool withoutLock, const fs::path &errors)
{
    const std::string program = (binDir() / "pnlm").string();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("PANELUME_BENCH_WITHOUT_LOCK=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    if (withoutLock) {
        env.emplace_back("PANELUME_BENCH_WITHOUT_LOCK=1");
    }
    std::vector<char *> envp;
    for (std::string &e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Kind
{
    const char *name;
    bool withoutLock;
    bool searchIndex;
    fs::path install;
    double seconds = 0;
};

void layOut(const Kind &kind, const fs::path &text)
{
    fs::remove_all(kind.install);
    for (const char *folder : {"dados/rdg/rtf", "dados/rdg/img", "dados/cfg"}) {
        fs::create_directories(kind.install / folder);
    }
    std::ofstream(kind.install / "dados/rdg/index.rdg", std::ios::binary);
    std::ofstream(kind.install / "dados/rdg/img/semilustracao.jpg", std::ios::binary) << "x";
    if (kind.searchIndex
        && !pnlm({"--data", kind.install.string(), "reindex"}, false, kind.install / "erros")) {
        std::fprintf(stderr, "change_bench: reindex failed\n");
        std::exit(1);
    }
    (void)text;
}

} // namespace

int main(int argc, char **argv)
{
    int adds = 1000;
    int block = 50;
    fs::path dir = fs::temp_directory_path() / ("change_bench." + std::to_string(::getpid()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--adds") {
            adds = std::atoi(argv[i + 1]);
        } else if (arg == "--block") {
            block = std::max(1, std::atoi(argv[i + 1]));
        } else if (arg == "--dir") {
            dir = argv[i + 1];
        }
    }
    fs::create_directories(dir);
    const fs::path text = dir / "texto.txt";
    std::ofstream(text, std::ios::binary) << "Misture tudo e leve ao forno por trinta minutos.\n";

    std::vector<Kind> kinds = {
        {"sem a trava (base)", true, true, dir / "sem_trava"},
        {"com a trava", false, true, dir / "com_trava"},
        {"sem trava nem índice de pesquisa", true, false, dir / "sem_indice"},
    };
    for (const Kind &kind : kinds) {
        layOut(kind, text);
    }
    for (int from = 0; from < adds; from += block) {
        for (Kind &kind : kinds) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = from; i < std::min(adds, from + block); ++i) {
                if (!pnlm({"--data", kind.install.string(), "add", "Receita " + std::to_string(i),
                           "--category", "Doces", "--text", text.string()},
                          kind.withoutLock, kind.install / "erros")) {
                    std::ifstream errors(kind.install / "erros");
                    const std::string why((std::istreambuf_iterator<char>(errors)),
                                          std::istreambuf_iterator<char>());
                    std::fprintf(stderr, "change_bench: add %d failed (%s): %s\n", i, kind.name,
                                 why.c_str());
                    return 1;
                }
            }
            kind.seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    const double base = kinds[0].seconds;
    std::printf("%d x pnlm add, um após o outro\n", adds);
    for (const Kind &kind : kinds) {
        std::printf("  %-36s %8.2f s  %6.1f ms/add  razão %.3f\n", kind.name, kind.seconds,
                    1000 * kind.seconds / adds, kind.seconds / base);
    }
    fs::remove_all(dir);
    return 0;
}
