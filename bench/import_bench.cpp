// Importing, timed against baselines of the same run on the same files.
//   MealMaster: `pnlm import` of a generated file of N recipes (a whole process) against
//   `tar xf` of an archive of the files that import produced; also pnlm's peak memory.
//   Saved pages: the page reader over P generated pages against the HTML parser alone over
//   the same bytes.
//   Each import and each unpacking is run ROUNDS times (default 3), the shortest kept.
//   With --growth-from M, an import of M recipes runs before each import of N, and the
//   growth from M to N is reported from these pairs: on a machine shared with other work,
//   sizes timed minutes apart differ by more than the growth being measured.
// Usage: import_bench [--recipes N] [--growth-from M] [--pages P] [--rounds ROUNDS]
//                     [--dir FOLDER] [--keep]

#include "notebook/import/WebPageReader.h"
#include "text/Cp1252.h"
#include "text/Files.h"

#include <QCoreApplication>

#include <gumbo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

double seconds(const std::function<void()> &work)
{
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string quoted(const fs::path &path)
{
    return "'" + path.string() + "'";
}

void shell(const std::string &command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "import_bench: failed: %s\n", command.c_str());
        std::exit(1);
    }
}

void write(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    if (const text::Status written = text::atomicWrite(path, bytes); !written) {
        std::fprintf(stderr, "import_bench: %s\n", written.message().c_str());
        std::exit(1);
    }
}

const char *const words[] = {"farinha", "açúcar", "leite",  "ovos",  "manteiga", "queijo",
                             "cebola",  "alho",   "tomate", "arroz", "feijão",   "canela"};

std::string column(const std::string &amount, const std::string &unit, const std::string &text)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%7s %-2s %s", amount.c_str(), unit.c_str(), text.c_str());
    return buffer;
}

// About 600 bytes a recipe, in Latin-1 as the old programs wrote.
std::string mealMasterFile(int recipes)
{
    std::mt19937 random(1);
    auto word = [&] { return std::string(words[random() % std::size(words)]); };
    std::string out;
    out.reserve(static_cast<std::size_t>(recipes) * 640);
    for (int i = 0; i < recipes; ++i) {
        out += "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n \r\n";
        out += "      Title: Receita de " + word() + " numero " + std::to_string(i) + "\r\n";
        out += " Categories: " + word() + ", Testes\r\n      Yield: 4 porcoes\r\n \r\n";
        for (int k = 0; k < 3; ++k) {
            std::string left = column(std::to_string(k + 1), "c", word() + " picado");
            left.resize(41, ' ');
            out += left + column("1/2", "tb", word()) + "\r\n";
        }
        out += "MMMMM---------------------MOLHO---------------------\r\n";
        out += column("2", "ts", word() + " em po") + "\r\n\r\n";
        for (int k = 0; k < 3; ++k) {
            out += "  Misture " + word() + " com " + word() + " e deixe descansar por "
                   + std::to_string(5 + k)
                   + " minutos,\r\n  mexendo sempre ate ficar homogeneo.\r\n\r\n";
        }
        out += "MMMMM\r\n\r\n";
    }
    return text::utf8ToCp1252(out);
}

std::string page(int i)
{
    std::string body;
    for (int k = 0; k < 60; ++k) {
        body += "<div class=\"post\"><p>Texto do blog sobre a receita " + std::to_string(i)
                + ", com <a href=\"/x\">ligações</a> e <b>destaques</b> &amp; comentários.</p>"
                  "<ul><li>item</li><li>outro item</li></ul></div>\n";
    }
    return "<!DOCTYPE html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>Receita "
           + std::to_string(i)
           + "</title><script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
             "\"@graph\":[{\"@type\":\"WebSite\",\"name\":\"Blog\"},{\"@type\":\"Recipe\","
             "\"name\":\"Bolo número "
           + std::to_string(i)
           + "\",\"recipeCategory\":\"Bolos\",\"recipeYield\":\"8 fatias\",\"totalTime\":"
             "\"PT1H10M\",\"recipeIngredient\":[\"3 ovos\",\"2 xícaras de farinha\","
             "\"1 xícara de leite\",\"1 colher de fermento\"],\"recipeInstructions\":["
             "{\"@type\":\"HowToStep\",\"text\":\"Bata os ovos.\"},{\"@type\":\"HowToStep\","
             "\"text\":\"Junte o resto e asse.\"}]}]}</script></head><body>"
           + body + "</body></html>";
}

// Processor time (user and system) of the children that ended so far: on a machine
// shared with other work it varies less than the elapsed time.
double childProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto s = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

long peakChildMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int recipes = 10'000;
    int smaller = 0;
    int pages = 1'000;
    fs::path dir = fs::temp_directory_path() / "panelume-import-bench";
    bool keep = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--recipes" && i + 1 < argc) {
            recipes = std::atoi(argv[++i]);
        } else if (arg == "--growth-from" && i + 1 < argc) {
            smaller = std::atoi(argv[++i]);
        } else if (arg == "--pages" && i + 1 < argc) {
            pages = std::atoi(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--keep") {
            keep = true;
        }
    }
    const fs::path pnlm = fs::canonical("/proc/self/exe").parent_path() / "pnlm";
    text::removeTree(dir);

    // MealMaster: the whole import process against unpacking what it wrote.
    // Each side is run `rounds` times and its shortest time kept (elapsed and processor
    // time apart): a moment when another program had the processor does not count.
    const fs::path install = dir / "caderno";
    const fs::path mmf = dir / "receitas.mmf";
    const fs::path smallerMmf = dir / "receitas-menor.mmf";
    write(mmf, mealMasterFile(recipes));
    if (smaller > 0) {
        write(smallerMmf, mealMasterFile(smaller));
    }
    struct Timed
    {
        double elapsed = 1e30;
        double cpu = 1e30;
    };
    // Runs a shell command, keeping the shortest times.
    auto timeInto = [](const std::string &command, Timed &best) {
        const double cpuBefore = childProcessorSeconds();
        best.elapsed = std::min(best.elapsed, seconds([&] { shell(command); }));
        best.cpu = std::min(best.cpu, childProcessorSeconds() - cpuBefore);
    };
    // Into a new empty notebook each time.
    auto importInto = [&](const fs::path &file, Timed &best) {
        text::removeTree(install);
        for (const char *sub : {"dados/rdg/rtf", "dados/rdg/img", "dados/cfg"}) {
            fs::create_directories(install / sub);
        }
        write(install / "dados/rdg/index.rdg", "");
        timeInto(quoted(pnlm) + " --data " + quoted(install) + " import " + quoted(file)
                     + " > /dev/null",
                 best);
    };
    Timed imported;
    Timed importedSmaller;
    for (int round = 0; round < rounds; ++round) {
        if (smaller > 0) {
            importInto(smallerMmf, importedSmaller);
        }
        importInto(mmf, imported);
    }
    const long importPeak = peakChildMemoryKb();
    shell("tar cf " + quoted(dir / "produzido.tar") + " -C " + quoted(install) + " dados");
    Timed unpacked;
    for (int round = 0; round < rounds; ++round) {
        text::removeTree(dir / "tar");
        fs::create_directories(dir / "tar");
        timeInto("tar xf " + quoted(dir / "produzido.tar") + " -C " + quoted(dir / "tar"),
                 unpacked);
    }

    // Saved pages: the reader against the parser alone, both in this process.
    std::vector<fs::path> files;
    for (int i = 0; i < pages; ++i) {
        files.push_back(dir / "paginas" / ("receita" + std::to_string(i) + ".html"));
        write(files.back(), page(i));
    }
    int found = 0;
    const double readerTime = seconds([&] {
        for (const fs::path &file : files) {
            notebook::import::WebPageReader reader;
            found +=
                reader.read(file, [](notebook::import::ImportedRecipe &&) { return true; }).found;
        }
    });
    std::size_t nodes = 0;
    const double parserTime = seconds([&] {
        for (const fs::path &file : files) {
            text::Status read;
            const auto bytes = text::readFile(file, read);
            // The options the reader parses with: a broken page keeps at most 100 notes.
            GumboOptions options = kGumboDefaultOptions;
            options.max_errors = 100;
            GumboOutput *output = gumbo_parse_with_options(&options, bytes->data(), bytes->size());
            nodes += output->root->v.element.children.length;
            gumbo_destroy_output(&kGumboDefaultOptions, output);
        }
    });

    std::printf("MealMaster file: %d recipes, %.1f MB\n", recipes,
                static_cast<double>(fs::file_size(mmf)) / 1e6);
    std::printf("%-34s %10s %10s %7s\n", "measure", "ours", "baseline", "ratio");
    std::printf("%-34s %9.3fs %9.3fs %7.2f\n", "pnlm import / tar xf", imported.elapsed,
                unpacked.elapsed, imported.elapsed / unpacked.elapsed);
    std::printf("%-34s %9.3fs %9.3fs %7.2f\n", "  processor time (user + system)", imported.cpu,
                unpacked.cpu, imported.cpu / unpacked.cpu);
    std::printf("%-34s %8ld MB\n", "pnlm import peak memory", importPeak / 1024);
    if (smaller > 0) {
        std::printf("%-34s %9.3fs %9.3fs %7.2f  (%d against %d recipes, in pairs)\n",
                    "pnlm import growth", imported.elapsed, importedSmaller.elapsed,
                    imported.elapsed / importedSmaller.elapsed, recipes, smaller);
        std::printf("ROW|import growth|%d|%.6f|%.6f\n", recipes, imported.elapsed,
                    importedSmaller.elapsed);
    }
    std::printf("%-34s %9.3fs %9.3fs %7.2f  (%d recipes read)\n", "page reader / gumbo alone",
                readerTime, parserTime, readerTime / parserTime, found);
    std::printf("ROW|import mealmaster|%d|%.6f|%.6f\nROW|import pages|%d|%.6f|%.6f\n", recipes,
                imported.elapsed, unpacked.elapsed, pages, readerTime, parserTime);
    std::printf("ROW|import memory|%d|%.1f|\n", recipes, static_cast<double>(importPeak) / 1024);
    if (!keep) {
        text::removeTree(dir);
    }
    return nodes == 0 ? 1 : 0;
}
