// Vedudozo started for real on a virtual screen over generated notebooks: the processor
// time from start to idle with 10,000 recipes (search index present) against an empty
// notebook, the processor time an idle viewer uses over 10 s, and the peak memory with
// 100,000 recipes. Needs Xvfb.
//
//   bench_viewer_startup [RECIPES_FOR_MEMORY [START_UP_RUNS]]   (default 100000 and 5)
//   bench_viewer_startup --data INSTALLATION --empty INSTALLATION
// The second form measures the viewer over the given installation against the same
// installation without recipes (medians of three runs each) and prints, for bench/run,
// "ROW|viewer start|ours|empty" (processor seconds) and "ROW|viewer memory|ours|empty"
// (peak megabytes).
// Targets: start-up within 1.5x of the empty notebook; idle under 1 % of one core;
// peak memory under 300 MB.
//
// The start-up figure is the viewer's own processor time, all its threads, in microseconds
// (the rusage of the ended child): the viewer runs until it has used no processor for a
// second, then is killed, so what it counts is start-up plus that idle second. Runs of
// both notebooks alternate and the medians are compared.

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
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A virtual screen of its own, for the whole benchmark.
class VirtualScreen
{
public:
    VirtualScreen()
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return;
        }
        m_server = ::fork();
        if (m_server == 0) {
            ::close(pipeFds[0]);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
            const std::string fd = std::to_string(pipeFds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        char number[32] = {};
        std::size_t got = 0;
        while (got + 1 < sizeof number) {
            const ssize_t n = ::read(pipeFds[0], number + got, sizeof number - 1 - got);
            if (n <= 0 || number[got + static_cast<std::size_t>(n) - 1] == '\n') {
                got += n > 0 ? static_cast<std::size_t>(n) : 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ::close(pipeFds[0]);
        const std::string display(number, got);
        if (!display.empty() && display.front() >= '0' && display.front() <= '9') {
            m_display = ":" + display.substr(0, display.find('\n'));
        }
    }
    ~VirtualScreen()
    {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            int status = 0;
            ::waitpid(m_server, &status, 0);
        }
    }
    const std::string &display() const { return m_display; }

private:
    pid_t m_server = -1;
    std::string m_display;
};

// Processor time of a running process in clock ticks (all its threads, ended ones too).
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    if (line.empty()) {
        return 0;
    }
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) {
        fields >> skip;
    }
    unsigned long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Time on the processor of the threads running now, in nanoseconds: finer than the clock
// tick, to see when the viewer has gone idle.
double runningNanoseconds(pid_t pid)
{
    double total = 0;
    std::error_code ec;
    for (const auto &task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        schedstat >> ns;
        total += ns;
    }
    return total;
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
        (void)text::atomicWrite(root / "dados/rdg/index.rdg", "");
        (void)text::atomicWrite(root / "dados/rdg/search.rdg", "");
    }
    QImage skin(400, 300, QImage::Format_RGB32);
    skin.fill(Qt::white);
    (void)richtext::writeJpeg(skin,
                              QString::fromStdString((root / "dados/cfg/opened.jpg").string()));
    return root;
}

struct Run
{
    double startSeconds = 0; // processor time from start to one idle second
    double idleSeconds = 0;  // processor time over the next 10 s, when asked for
    double peakMegabytes = 0;
};

Run measure(const fs::path &viewer, const fs::path &home, const std::string &display, bool idle)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("PANELUME_HOME", home.c_str(), 1);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 2);
        ::execl(viewer.c_str(), viewer.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    Run run;
    // Idle: no processor time used for a whole second (at most 2 ms, the safety poll's).
    std::vector<double> used;
    for (int i = 0; i < 1200; ++i) {
        std::this_thread::sleep_for(100ms);
        used.push_back(runningNanoseconds(child));
        if (used.size() > 10 && used.back() - used[used.size() - 11] < 2e6 && used.back() > 0) {
            break;
        }
    }
    if (idle) {
        const double before = cpuSeconds(child);
        std::this_thread::sleep_for(10s);
        run.idleSeconds = cpuSeconds(child) - before;
    }
    run.peakMegabytes = peakMegabytes(child);
    ::kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    run.startSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime) - run.idleSeconds;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv); // the skin is written through Qt's image classes
    const VirtualScreen screen;
    if (screen.display().empty()) {
        std::fprintf(stderr, "bench_viewer_startup: Xvfb did not start\n");
        return 1;
    }
    const fs::path viewer = fs::canonical("/proc/self/exe").parent_path() / "Vedudozo";
    if (argc == 5 && std::string_view(argv[1]) == "--data"
        && std::string_view(argv[3]) == "--empty") {
        std::vector<double> ours, empty;
        double oursPeak = 0, emptyPeak = 0;
        for (int i = 0; i < 3; ++i) {
            const Run e = measure(viewer, argv[4], screen.display(), false);
            const Run o = measure(viewer, argv[2], screen.display(), false);
            empty.push_back(e.startSeconds);
            ours.push_back(o.startSeconds);
            emptyPeak = std::max(emptyPeak, e.peakMegabytes);
            oursPeak = std::max(oursPeak, o.peakMegabytes);
        }
        std::printf("ROW|viewer start|%.6f|%.6f\n", median(ours), median(empty));
        std::printf("ROW|viewer memory|%.3f|%.3f\n", oursPeak, emptyPeak);
        return median(ours) > 0 && median(empty) > 0 ? 0 : 1;
    }
    const std::size_t large = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char pattern[] = "/tmp/panelume-startup-bench-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);

    const fs::path emptyHome = makeNotebook(root / "empty", 0, 0);
    const fs::path tenHome = makeNotebook(root / "ten", 10000, 2048);
    std::vector<double> empty, ten;
    for (int i = 0; i < runs; ++i) {
        empty.push_back(measure(viewer, emptyHome, screen.display(), false).startSeconds);
        ten.push_back(measure(viewer, tenHome, screen.display(), false).startSeconds);
    }
    const Run idle = measure(viewer, tenHome, screen.display(), true);
    text::removeTree(tenHome);
    const Run big =
        measure(viewer, makeNotebook(root / "big", large, 512), screen.display(), false);
    text::removeTree(root);

    std::printf("start-up to idle, processor time (median of %d): empty %.4f s, 10,000 recipes "
                "%.4f s: ratio %.2f (target <= 1.5)\n",
                runs, median(empty), median(ten),
                median(ten) / (median(empty) > 0 ? median(empty) : 1e-9));
    std::printf("idle over 10 s: %.3f s of processor time, %.2f %% of one core (target < 1 %%)\n",
                idle.idleSeconds, idle.idleSeconds * 10.0);
    std::printf("%zu recipes: start-up %.3f s, peak memory %.1f MB (target < 300 MB)\n", large,
                big.startSeconds, big.peakMegabytes);
    return 0;
}
