// Loading the recipe index against the plainest way to read the same file: line by line
// with std::getline. Run: build/bin/bench_store; compare Load/N with PlainLines/N.
// With --data DIR (before any benchmark flag) both run on that installation's index
// instead, as Load/data and PlainLines/data; bench/run uses that.

#include "IndexGenerator.h"

#include "store/TReceitas.h"
#include "text/Files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string_view>

namespace {

// One installation folder per size, made once for the whole run.
const std::filesystem::path &installation(int recipes)
{
    static std::map<int, std::filesystem::path> made;
    auto found = made.find(recipes);
    if (found != made.end()) {
        return found->second;
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "panelume-bench-XXXXXX").string();
    const std::filesystem::path root = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root / "dados" / "rdg");
    if (!text::atomicWrite(root / "dados" / "rdg" / "index.rdg", bench::generateIndex(recipes))) {
        std::abort();
    }
    return made.emplace(recipes, root).first->second;
}

// The installation given with --data, when there is one.
std::filesystem::path &givenInstallation()
{
    static std::filesystem::path given;
    return given;
}

const std::filesystem::path &installationFor(const benchmark::State &state)
{
    if (!givenInstallation().empty()) {
        return givenInstallation();
    }
    return installation(static_cast<int>(state.range(0)));
}

void PlainLines(benchmark::State &state)
{
    const auto path = installationFor(state) / "dados" / "rdg" / "index.rdg";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        std::size_t lines = 0;
        while (std::getline(in, line)) {
            ++lines;
            benchmark::DoNotOptimize(line.data());
        }
        benchmark::DoNotOptimize(lines);
    }
}

void Load(benchmark::State &state)
{
    store::StderrMessages messages;
    store::TReceitas recipes(installationFor(state), messages);
    for (auto _ : state) {
        if (!recipes.load()) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(recipes.getCount());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::string_view(argv[1]) == "--data") {
        givenInstallation() = argv[2];
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
        benchmark::RegisterBenchmark("PlainLines/data", PlainLines)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Load/data", Load)->Unit(benchmark::kMillisecond);
    } else {
        benchmark::RegisterBenchmark("PlainLines", PlainLines)
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Load", Load)
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (givenInstallation().empty()) {
        for (int size : {10000, 100000}) {
            std::error_code ec;
            std::filesystem::remove_all(installation(size), ec);
        }
    }
    return 0;
}
