// Reading recipe documents: 10,000 RTF files of about 2 KB with formatting, taken to plain
// text, against reading the same files' bytes in the same run.
//
//   bench_richtext [--benchmark_filter=...]
// The ratio of BM_ReadRtfPlainText (or BM_ReadRtfDocument) to BM_ReadBytes is the figure
// that matters; the target is within 4x for the plain text.

#include "richtext/FlatText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "text/Files.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kDocuments = 10000;
// Filled by main before the benchmarks run; all three walk this same list, which makes their times
// comparable.
std::vector<std::filesystem::path> g_files;

// A recipe: a bold centred title, ingredients as bullets, coloured and italic steps,
// accented Portuguese text, about 2 KB of RTF.
std::string makeRecipe(int n, std::mt19937 &random)
{
    static const char *words[] = {
        "farinha", "açúcar", "manteiga",  "ovos",  "leite",  "fermento", "misture", "até",
        "obter",   "massa",  "homogênea", "forno", "médio",  "minutos",  "xícara",  "colher",
        "pitada",  "sal",    "asse",      "sirva", "gelado", "calda",    "limão",   "chocolate"};
    // Each call advances the caller's generator, so recipes differ from one another while the seed
    // in main makes the whole set repeatable.
    auto word = [&] { return QString::fromUtf8(words[random() % std::size(words)]); };
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat body;
    body.setFontFamilies(QStringList{"Arial"});
    body.setFontPointSize(10);
    QTextCharFormat title = body;
    title.setFontWeight(QFont::Bold);
    title.setFontPointSize(14);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    // A new document already has one empty block, so the title formats that block instead of
    // inserting another.
    c.setBlockFormat(centre);
    c.insertText(QStringLiteral("Receita %1 de %2").arg(n).arg(word()), title);
    // The default block format drops the centring, which would otherwise carry over from the
    // title.
    c.insertBlock(QTextBlockFormat(), body);
    c.insertText(QString::fromUtf8("Ingredientes:"), title);
    c.insertBlock(QTextBlockFormat(), body);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    c.createList(bullets);
    for (int i = 0; i < 8; ++i) {
        // createList has already made the current block the first item. Later items reuse its
        // block format, which carries the list membership, so all eight belong to one list.
        if (i > 0) {
            c.insertBlock(c.blockFormat(), body);
        }
        c.insertText(QStringLiteral("%1 %2 de %3").arg(i + 1).arg(word()).arg(word()), body);
    }
    // A default block format takes the new paragraph out of the list.
    c.insertBlock(QTextBlockFormat(), body);
    c.insertText(QStringLiteral("Modo de preparo:"), title);
    QTextCharFormat step = body;
    for (int p = 0; p < 4; ++p) {
        c.insertBlock(QTextBlockFormat(), body);
        for (int w = 0; w < 25; ++w) {
            // Words 3, 10, 17 and 24 are italic, 5 and 16 red. They never coincide, so each
            // 25-word paragraph breaks into 11 runs of formatting for the reader to handle.
            step.setFontItalic(w % 7 == 3);
            step.setForeground(w % 11 == 5 ? QColor(200, 0, 0) : QColor(0, 0, 0));
            c.insertText(word() + QLatin1Char(' '), step);
        }
    }
    return richtext::writeRtf(doc);
}

void BM_ReadBytes(benchmark::State &state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto &file : g_files) {
            text::Status read;
            const std::optional<std::string> content = text::readFile(file, read);
            bytes += content ? content->size() : 0;
            benchmark::DoNotOptimize(content);
        }
    }
    // Mean document size: the sum covers every iteration, so it is divided by iterations times
    // files.
    state.counters["bytes/doc"] = double(bytes) / double(state.iterations() * g_files.size());
}

// The file is read inside the timed loop here as well, so the ratio to BM_ReadBytes includes the
// read on both sides.
void BM_ReadRtfPlainText(benchmark::State &state)
{
    for (auto _ : state) {
        for (const auto &file : g_files) {
            text::Status read;
            const std::optional<std::string> content = text::readFile(file, read);
            QString plain = richtext::rtfToPlainText(*content);
            benchmark::DoNotOptimize(plain);
        }
    }
}

// Takes the long way: a fresh QTextDocument per file is built, filled and flattened, and its
// construction and destruction count in the time.
void BM_ReadRtfDocument(benchmark::State &state)
{
    for (auto _ : state) {
        for (const auto &file : g_files) {
            text::Status read;
            const std::optional<std::string> content = text::readFile(file, read);
            QTextDocument doc;
            richtext::readRtf(*content, doc);
            QString plain = richtext::plainTextCrLf(doc);
            benchmark::DoNotOptimize(plain);
        }
    }
}

BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadRtfPlainText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// A fixed count keeps the library from searching for one: two iterations already mean 20,000
// documents.
BENCHMARK(BM_ReadRtfDocument)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object, which picks its platform plugin on
    // construction. Offscreen needs no display; a value from the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    // The process id keeps runs at the same time in separate folders.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_richtext_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::mt19937 random(42);
    for (int n = 0; n < kDocuments; ++n) {
        const std::filesystem::path file = dir / ("r" + std::to_string(n) + ".rtf");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before any benchmark opens it.
        std::ofstream(file, std::ios::binary) << makeRecipe(n, random);
        g_files.push_back(file);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
