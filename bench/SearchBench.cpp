// The viewer's search over a 10,000-recipe notebook against a plain substring scan
// (memmem) over the same search-file bytes, and building that search index against reading
// the recipe documents' bytes, all measured in the same run.
//
//   bench_search [--data DIR [--term TERM]] [--benchmark_filter=...]
// With --data the same figures are taken over that installation (its search index built
// first when missing), as */data, searching for TERM (default "chocolate"); bench/run uses
// that.
// Figures that matter: BM_Search/* over BM_MemmemScan/* of the same term (target: within
// 2x, and under 10 ms), and BM_BuildSearchIndex over BM_ReadDocumentBytes (target: within
// 5x).

#include "NotebookGenerator.h"

#include "notebook/SearchIndex.h"
#include "richtext/RtfReader.h"
#include "text/Files.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecipes = 10000;

// The installation and term given on the command line, if any.
fs::path givenDir;
std::string givenTerm = "chocolate";

struct Notebook
{
    Notebook()
    {
        if (!givenDir.empty()) {
            dir = givenDir;
            index = std::make_unique<notebook::SearchIndex>(dir);
            if (!index->loadOrBuild()) {
                std::abort();
            }
            collect();
            return;
        }
        char pattern[] = "/tmp/panelume-search-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        bench::NotebookShape shape;
        shape.recipes = kRecipes;
        shape.pictureBytes = 512;
        bench::generateNotebook(dir, shape);
        index = std::make_unique<notebook::SearchIndex>(dir);
        if (!index->build()) {
            std::abort();
        }
        collect();
    }
    ~Notebook()
    {
        if (givenDir.empty()) {
            text::removeTree(dir);
        }
    }

    void collect()
    {
        text::Status read;
        bytes = text::readFile(index->path(), read).value_or(std::string());
        for (const auto &entry : fs::directory_iterator(dir / "dados/rdg/rtf")) {
            documents.push_back(entry.path());
        }
    }

    fs::path dir;
    std::unique_ptr<notebook::SearchIndex> index;
    std::string bytes; // search.rdg as written
    std::vector<fs::path> documents;
};

Notebook &notebookOnce()
{
    static Notebook notebook;
    return notebook;
}

// Terms: one in a single recipe's name, one in every recipe's text, one nowhere.
const char *const terms[] = {"numero 9876", "farinha", "chocolate"};

void BM_Search(benchmark::State &state)
{
    Notebook &n = notebookOnce();
    const char *term = givenDir.empty() ? terms[state.range(0)] : givenTerm.c_str();
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = n.index->search(term).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

// The baseline: find every occurrence line by line as memmem does over the whole file,
// going on after each hit's line, counting lines.
void BM_MemmemScan(benchmark::State &state)
{
    Notebook &n = notebookOnce();
    const std::string term = givenDir.empty() ? terms[state.range(0)] : givenTerm;
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        const char *p = n.bytes.data();
        const char *end = p + n.bytes.size();
        while (p < end) {
            const void *found =
                ::memmem(p, static_cast<std::size_t>(end - p), term.data(), term.size());
            if (found == nullptr) {
                break;
            }
            ++hits;
            const void *lineEnd = std::memchr(
                found, '\n', static_cast<std::size_t>(end - static_cast<const char *>(found)));
            p = lineEnd != nullptr ? static_cast<const char *>(lineEnd) + 1 : end;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_BuildSearchIndex(benchmark::State &state)
{
    Notebook &n = notebookOnce();
    for (auto _ : state) {
        if (!n.index->build()) {
            state.SkipWithError("build failed");
        }
    }
}

void BM_ReadDocumentBytes(benchmark::State &state)
{
    Notebook &n = notebookOnce();
    for (auto _ : state) {
        std::size_t total = 0;
        text::Status read;
        for (const fs::path &document : n.documents) {
            total += text::readFile(document, read).value_or(std::string()).size();
        }
        benchmark::DoNotOptimize(total);
    }
}

// What the build spends in the RTF reader's plain-text path alone.
void BM_ReadDocumentPlainText(benchmark::State &state)
{
    Notebook &n = notebookOnce();
    for (auto _ : state) {
        qsizetype total = 0;
        text::Status read;
        for (const fs::path &document : n.documents) {
            total +=
                richtext::rtfToPlainText(text::readFile(document, read).value_or(std::string()))
                    .size();
        }
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

int main(int argc, char **argv)
{
    int used = 1;
    for (; used + 1 < argc; used += 2) {
        const std::string_view flag = argv[used];
        if (flag == "--data") {
            givenDir = argv[used + 1];
        } else if (flag == "--term") {
            givenTerm = argv[used + 1];
        } else {
            break;
        }
    }
    argv[used - 1] = argv[0];
    argc -= used - 1;
    argv += used - 1;
    using benchmark::RegisterBenchmark;
    if (givenDir.empty()) {
        RegisterBenchmark("BM_Search", BM_Search)
            ->Arg(0)
            ->Arg(1)
            ->Arg(2)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark("BM_MemmemScan", BM_MemmemScan)
            ->Arg(0)
            ->Arg(1)
            ->Arg(2)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark("BM_BuildSearchIndex", BM_BuildSearchIndex)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        RegisterBenchmark("BM_ReadDocumentBytes", BM_ReadDocumentBytes)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        RegisterBenchmark("BM_ReadDocumentPlainText", BM_ReadDocumentPlainText)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    } else {
        RegisterBenchmark("BM_Search/data", BM_Search)->Unit(benchmark::kMillisecond);
        RegisterBenchmark("BM_MemmemScan/data", BM_MemmemScan)->Unit(benchmark::kMillisecond);
        RegisterBenchmark("BM_BuildSearchIndex/data", BM_BuildSearchIndex)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        RegisterBenchmark("BM_ReadDocumentBytes/data", BM_ReadDocumentBytes)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
