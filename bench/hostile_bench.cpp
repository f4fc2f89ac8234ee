// Inputs crafted to be slow or large: how the work grows with them, and how much memory the
// commands take on them. Every figure is a ratio against a baseline measured in the same run.
//
//   hostile_bench [--items N] [--lines N] [--letters L] [--rounds R]
//
// Growth: the plain text of an RTF list (what `pnlm rtf2txt` does) at N and 2N items, and
// the picture export at N and 2N short lines, the displayed lines of one word of L and 2L
// letters; twice the input must cost at most 2.5 times
// the time. Memory: the peak resident size of `pnlm` on a 20,000 x 20,000 JPEG header and
// on a 64 MB container of empty entries, against the same commands on small inputs; each
// must stay under 300 MB.

#include "richtext/FlatText.h"
#include "richtext/Jpeg.h"
#include "richtext/PictureExport.h"
#include "richtext/RtfReader.h"

#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr double kMaxGrowth = 2.5;
constexpr double kMaxPeakMegabytes = 300;

int g_rounds = 3;
bool g_allPassed = true;

double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void verdict(bool passed)
{
    g_allPassed = g_allPassed && passed;
    std::printf("  %s\n", passed ? "ok" : "FORA DO LIMITE");
}

// --- Growth.

std::string rtfList(const std::string &head, const std::string &item, int items)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + head + "\\f0\\fs20 ";
    for (int i = 0; i < items; ++i) {
        rtf += item + std::to_string(i) + "\\par\n";
    }
    return rtf + "}";
}

// The work of `pnlm rtf2txt` on these bytes.
std::function<void()> plainTextOf(std::string rtf)
{
    return [rtf = std::move(rtf)] {
        QTextDocument document;
        richtext::readRtf(rtf, document);
        const QString text = richtext::plainTextCrLf(document);
        if (text.isEmpty()) {
            std::abort();
        }
    };
}

richtext::FlatText shortLines(int lines)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < lines; ++i) {
        rtf +=
            "linha curta " + std::to_string(i) + (i % 3 == 0 ? " {\\b negrito}" : "") + "\\par\n";
    }
    rtf += "}";
    QTextDocument document;
    richtext::readRtf(rtf, document);
    return richtext::flatten(document);
}

// The best of the rounds at n and at 2n, taken in turn so that both meet the same load of
// a shared machine.
void growth(const char *what, const std::function<std::function<void()>(int)> &workAt, int n)
{
    const std::function<void()> workOnce = workAt(n);
    const std::function<void()> workTwice = workAt(2 * n);
    double once = 1e100;
    double twice = 1e100;
    for (int round = 0; round < g_rounds; ++round) {
        once = std::min(once, seconds(workOnce));
        twice = std::min(twice, seconds(workTwice));
    }
    const double ratio = twice / once;
    std::printf("%-44s %7d: %8.3f s  %7d: %8.3f s  razão %.2f (limite %.1f)", what, n, once, 2 * n,
                twice, ratio, kMaxGrowth);
    verdict(ratio <= kMaxGrowth);
}

// --- Peak memory of a pnlm command.

// Runs a program and waits for it; its peak resident size in kilobytes, or -1.
long runMeasured(const std::vector<std::string> &command, int *exitCode)
{
    std::vector<std::string> copies = command;
    std::vector<char *> argv;
    for (std::string &arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) {
        return -1;
    }
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return usage.ru_maxrss; // kilobytes on Linux
}

// The largest resident size the command reached, in megabytes; negative when it could not
// be run. A child's peak counts the pages it shared with its parent when it was forked, so
// the command is started by a fresh, small copy of this program (--peak-of), never by this
// process after it has built its inputs.
double peakMegabytes(const fs::path &program, const std::vector<std::string> &args, int *exitCode)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return -1;
    }
    std::vector<std::string> command = {fs::read_symlink("/proc/self/exe").string(), "--peak-of",
                                        program.string()};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : command) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[64] = {};
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer - 1);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    long kilobytes = -1;
    if (got <= 0 || std::sscanf(buffer, "%ld %d", &kilobytes, exitCode) != 2) {
        return -1;
    }
    return static_cast<double>(kilobytes) / 1024.0;
}

void peak(const char *what, const fs::path &pnlm, const std::vector<std::string> &small,
          const std::vector<std::string> &large)
{
    int smallCode = -1;
    int largeCode = -1;
    const double base = peakMegabytes(pnlm, small, &smallCode);
    const double big = peakMegabytes(pnlm, large, &largeCode);
    std::printf("%-44s pequeno: %6.1f MB (saída %d)  grande: %6.1f MB (saída %d)  razão %.2f "
                "(limite %.0f MB)",
                what, base, smallCode, big, largeCode, big / base, kMaxPeakMegabytes);
    verdict(base > 0 && big > 0 && big < kMaxPeakMegabytes);
}

void writeFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A small real JPEG whose header claims another size.
std::string jpegDeclaring(int width, int height)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    std::string bytes = richtext::encodeJpeg(image);
    const std::size_t frame = bytes.find("\xFF\xC0");
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

int intArgument(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) {
            return std::max(1, std::atoi(argv[i + 1]));
        }
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--peak-of") {
        int exitCode = -1;
        const long kilobytes =
            runMeasured(std::vector<std::string>(argv + 2, argv + argc), &exitCode);
        std::printf("%ld %d\n", kilobytes, exitCode);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const int items = intArgument(argc, argv, "--items", 25000);
    const int lines = intArgument(argc, argv, "--lines", 1000);
    g_rounds = intArgument(argc, argv, "--rounds", 5);
    const fs::path pnlm = fs::read_symlink("/proc/self/exe").parent_path() / "pnlm";
    const fs::path dir =
        fs::temp_directory_path() / ("hostile_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    std::printf("Crescimento (melhor de %d rodadas alternadas)\n", g_rounds);
    growth(
        "texto de lista \\pn com marcadores",
        [&](int n) {
            return plainTextOf(
                rtfList("", "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}item ", n));
        },
        items);
    growth(
        "texto de lista \\pn numerada",
        [&](int n) {
            return plainTextOf(
                rtfList("", "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}item ", n));
        },
        items);
    growth(
        "texto de lista \\ls numerada",
        [&](int n) {
            return plainTextOf(rtfList("{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc0}}}"
                                       "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}",
                                       "\\pard\\ls1 item ", n));
        },
        items);
    growth(
        "texto de parágrafos simples", [&](int n) { return plainTextOf(rtfList("", "item ", n)); },
        items);
    growth(
        "figura de linhas curtas (800 px)",
        [&](int n) -> std::function<void()> {
            return [text = shortLines(n)] {
                const richtext::Picture picture = richtext::renderRichTextToPicture(text, 800);
                if (picture.image.isNull()) {
                    std::abort();
                }
            };
        },
        lines);

    // One unbroken word, laid out as a page's text control lays it out (and as the text
    // export reads its lines), then drawn as the picture export draws it.
    const int letters = intArgument(argc, argv, "--letters", 200000);
    growth(
        "linhas de uma palavra sem quebra (500 px)",
        [&](int n) -> std::function<void()> {
            return [n] {
                QTextDocument document;
                document.setPlainText(QString(n, QLatin1Char('a')));
                richtext::wrapLongWords(document, QTextOption::WrapAtWordBoundaryOrAnywhere);
                document.setTextWidth(500);
                if (richtext::displayedLines(document).size() < 2) {
                    std::abort();
                }
            };
        },
        letters);

    std::printf("\nPico de memória de pnlm (ru_maxrss)\n");
    writeFile(dir / "texto.rtf", "{\\rtf1 receita}");
    writeFile(dir / "pequena.jpg", jpegDeclaring(640, 480));
    writeFile(dir / "enorme.jpg", jpegDeclaring(20000, 20000));
    peak("figura de cabeçalho 20000 x 20000", pnlm,
         {"render", (dir / "texto.rtf").string(), "400", (dir / "a.jpg").string(), "--image",
          (dir / "pequena.jpg").string()},
         {"render", (dir / "texto.rtf").string(), "400", (dir / "b.jpg").string(), "--image",
          (dir / "enorme.jpg").string()});
    const std::string empty = "[FILEID]=a;0;";
    std::string packed;
    packed.reserve(64u << 20);
    while (packed.size() + empty.size() <= (64u << 20)) {
        packed += empty;
    }
    writeFile(dir / "cheio.bin", packed);
    writeFile(dir / "pequeno.bin", packed.substr(0, 1000 * empty.size()));
    packed = std::string();
    peak("container list de 64 MB de entradas vazias", pnlm,
         {"container", "list", (dir / "pequeno.bin").string()},
         {"container", "list", (dir / "cheio.bin").string()});
    peak("container extract do mesmo", pnlm,
         {"container", "extract", (dir / "pequeno.bin").string(), "a", (dir / "x").string()},
         {"container", "extract", (dir / "cheio.bin").string(), "a", (dir / "y").string()});

    fs::remove_all(dir);
    std::printf("\n%s\n", g_allPassed ? "tudo dentro dos limites" : "ALGO FORA DOS LIMITES");
    return g_allPassed ? 0 : 1;
}
