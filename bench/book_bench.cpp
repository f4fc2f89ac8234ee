// One run of the book, or of its baseline, over a notebook folder; prints the seconds taken
// and the process's peak memory, for bench/book_run to set side by side.
//
//   book_bench book|plain NOTEBOOK_DIR OUT.pdf
//
// plain: every recipe's stored document printed one after another into one PDF through
// Qt's PDF writer, each from a new page, with no cover, contents, heads, pictures or index.

#include "notebook/NotebookBook.h"
#include "notebook/RecipeExport.h"
#include "platform/Desktop.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "platform/ScriptedDialogs.h"
#include "store/Messages.h"
#include "store/TReceita.h"
#include "store/TReceitas.h"
#include "text/Random.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

// Drops every message and exit request, so a run never waits on a notice; failures reach main
// through load()'s return value and the book's result instead.
class QuietMessages : public store::Messages
{
public:
    void showMessage(std::string_view) override {}
    void requestExit() override {}
};

// Returns the number of pages printed. The painter and writer are locals, so the PDF is finished
// before this returns and its closing work counts in the time main reports.
int plain(const store::TReceitas &recipes, const platform::Services &services, const QString &out)
{
    QPdfWriter writer(out);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const QRect page = writer.pageLayout().fullRectPixels(300);
    // The page layout has no margins, so 420 pixels are kept free on each side by hand: an A4 page
    // about 2480 pixels wide at 300 dpi leaves about 1640 for text.
    const QSizeF text(page.width() - 2 * 420, page.height() - 2 * 420);
    QPainter painter(&writer);
    const notebook::RecipeExport exporter(services);
    int pages = 0;
    for (unsigned i = 0; i < recipes.getCount(); ++i) {
        const store::TReceita &recipe = recipes.getRecipe(static_cast<int>(i));
        const auto document =
            exporter.loadStoredDocument(recipe, notebook::RecipeExport::designTextWidth(recipe));
        if (!document) {
            continue;
        }
        // Lays the text out with the PDF's 300 dpi metrics; with screen metrics, the font sizes
        // would not match a page size given in writer pixels.
        document->documentLayout()->setPaintDevice(&writer);
        document->setDocumentMargin(0);
        document->setPageSize(text);
        for (int k = 0; k < document->pageCount(); ++k) {
            // Beginning to paint already opened the first page, so newPage() comes only before
            // later ones; the count runs across recipes, and a skipped recipe leaves no blank
            // page.
            if (pages++ > 0) {
                writer.newPage();
            }
            painter.save();
            // Slides the document up so that slice k starts at the top margin: with a text height
            // of 2668, page k = 1 moves by -2248, putting document y 2668 at 420.
            painter.translate(420, 420 - k * text.height());
            const QRectF clip(0, k * text.height(), text.width(), text.height());
            painter.setClipRect(clip);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            document->documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "book") != 0 && std::strcmp(argv[1], "plain") != 0)) {
        std::fprintf(stderr, "usage: book_bench book|plain NOTEBOOK_DIR OUT.pdf\n");
        return 2;
    }
    // Must be set before QGuiApplication is built, which picks its platform then; no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::filesystem::path dir = argv[2];
    platform::ScriptedDialogs dialogs;
    platform::RecordingDesktop desktop;
    platform::InstallPaths paths(dir, {});
    QuietMessages messages;
    text::Random random;
    const platform::Services services{dialogs, desktop, paths, messages, random};

    QElapsedTimer timer;
    // Loading the notebook is timed in both modes; Qt's start-up is not.
    timer.start();
    store::TReceitas recipes(dir, messages);
    if (!recipes.load()) {
        std::fprintf(stderr, "book_bench: the notebook in %s does not load\n", argv[2]);
        return 1;
    }
    int pages = 0;
    const QString out = QString::fromLocal8Bit(argv[3]);
    if (std::strcmp(argv[1], "plain") == 0) {
        pages = plain(recipes, services, out);
    } else {
        const auto result = notebook::NotebookBook(services).write(recipes, {}, out);
        if (!result.written) {
            std::fprintf(stderr, "book_bench: %s\n", result.message.toUtf8().constData());
            return 1;
        }
        pages = result.pages;
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so 204800 prints as 200.0. It covers the whole process,
    // start-up included, and recipes= also counts those plain skipped.
    std::printf("%s recipes=%u pages=%d seconds=%.3f peak_mb=%.1f\n", argv[1], recipes.getCount(),
                pages, seconds, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
