// Vedudozo started for real on a virtual screen over generated notebooks: the processor
// time from start to idle with 10,000 recipes (search index present) against an empty
// notebook, the processor time an idle viewer uses over 10 s, and the peak memory with
// 100,000 recipes. Needs xvfb-run.
//
//   bench_viewer_startup [RECIPES_FOR_MEMORY]   (default 100000)
//   bench_viewer_startup --data INSTALLATION --empty INSTALLATION
// The second form measures the viewer over the given installation against the same
// installation without recipes and prints, for bench/run, "ROW|viewer start|ours|empty"
// (processor seconds from start to idle, the better of two runs) and
// "ROW|viewer memory|ours|empty" (peak megabytes).
// Targets: start-up within 1.5x of the empty notebook; idle under 1 % of one core;
// peak memory under 300 MB.

#include "NotebookGenerator.h"

#include "richtext/Jpeg.h"
#include "text/Files.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Run
{
    double startSeconds = 0; // processor time from start to idle
    double idleSeconds = 0;  // processor time over the next 10 s
    double peakMegabytes = 0;
};

double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) {
        fields >> skip;
    }
    unsigned long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double peakMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

fs::path makeNotebook(const fs::path &root, std::size_t recipes, std::size_t documentBytes)
{
    fs::create_directories(root / "dados/cfg");
    fs::create_directories(root / "dados/rdg");
    if (recipes > 0) {
        bench::NotebookShape shape;
        shape.recipes = recipes;
        shape.documentBytes = documentBytes;
        shape.pictureBytes = 256;
        bench::generateNotebook(root, shape);
    } else {
        (void)text::writeFileAtomic(root / "dados/rdg/index.rdg", "");
        (void)text::writeFileAtomic(root / "dados/rdg/search.rdg", "");
    }
    QImage skin(400, 300, QImage::Format_RGB32);
    skin.fill(Qt::white);
    (void)richtext::writeJpeg(skin,
                              QString::fromStdString((root / "dados/cfg/opened.jpg").string()));
    return root;
}

Run measure(const fs::path &viewer, const fs::path &home, bool idle = true)
{
    const fs::path log = home / "pages.log";
    const fs::path pidFile = home / "viewer.pid";
    std::error_code ec;
    fs::remove(log, ec);
    fs::remove(pidFile, ec);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::setenv("PANELUME_HOME", home.c_str(), 1);
        ::setenv("PANELUME_PAGE_LOG", log.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        const std::string script = "echo $$ > '" + pidFile.string() + "'; exec \"$0\" 2>/dev/null";
        ::execl("/usr/bin/xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "/bin/sh",
                "-c", script.c_str(), viewer.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    Run run;
    for (int i = 0; i < 1200 && !(fs::exists(log) && fs::file_size(log) > 0); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1s); // the first tick's rendering done, the window shown
    std::ifstream pidStream(pidFile);
    pid_t pid = 0;
    pidStream >> pid;
    if (pid > 0) {
        run.startSeconds = cpuSeconds(pid);
        if (idle) {
            std::this_thread::sleep_for(10s);
            run.idleSeconds = cpuSeconds(pid) - run.startSeconds;
        }
        run.peakMegabytes = peakMegabytes(pid);
    }
    ::kill(-child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv); // the skin is written through Qt's image classes
    if (::access("/usr/bin/xvfb-run", X_OK) != 0) {
        std::fprintf(stderr, "bench_viewer_startup: xvfb-run is missing\n");
        return 1;
    }
    const fs::path viewer = fs::canonical("/proc/self/exe").parent_path() / "Vedudozo";
    if (argc == 5 && std::string_view(argv[1]) == "--data"
        && std::string_view(argv[3]) == "--empty") {
        Run ours, empty;
        for (int round = 0; round < 2; ++round) {
            const Run e = measure(viewer, argv[4], false);
            const Run o = measure(viewer, argv[2], false);
            if (round == 0 || e.startSeconds < empty.startSeconds) {
                empty.startSeconds = e.startSeconds;
            }
            if (round == 0 || o.startSeconds < ours.startSeconds) {
                ours.startSeconds = o.startSeconds;
            }
            empty.peakMegabytes = std::max(empty.peakMegabytes, e.peakMegabytes);
            ours.peakMegabytes = std::max(ours.peakMegabytes, o.peakMegabytes);
        }
        std::printf("ROW|viewer start|%.6f|%.6f\n", ours.startSeconds, empty.startSeconds);
        std::printf("ROW|viewer memory|%.3f|%.3f\n", ours.peakMegabytes, empty.peakMegabytes);
        return ours.startSeconds > 0 && empty.startSeconds > 0 ? 0 : 1;
    }
    const std::size_t large = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    char pattern[] = "/tmp/panelume-startup-bench-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);

    const Run empty = measure(viewer, makeNotebook(root / "empty", 0, 0));
    const Run tenThousand = measure(viewer, makeNotebook(root / "ten", 10000, 2048));
    text::removeTree(root / "ten");
    const Run big = measure(viewer, makeNotebook(root / "big", large, 512));
    text::removeTree(root);

    std::printf("start-up to idle, processor time: empty %.3f s, 10,000 recipes %.3f s: "
                "ratio %.2f (target <= 1.5)\n",
                empty.startSeconds, tenThousand.startSeconds,
                tenThousand.startSeconds / (empty.startSeconds > 0 ? empty.startSeconds : 1e-9));
    std::printf("idle over 10 s: %.3f s of processor time, %.2f %% of one core (target < 1 %%)\n",
                tenThousand.idleSeconds, tenThousand.idleSeconds * 10.0);
    std::printf("%zu recipes: start-up %.3f s, peak memory %.1f MB (target < 300 MB)\n", large,
                big.startSeconds, big.peakMegabytes);
    return 0;
}
