#include "viewer/book/BookPrintWindow.h"

#include "platform/InstallPaths.h"
#include "platform/widgets/Printing.h"
#include "platform/widgets/SpeedButton.h"
#include "richtext/Jpeg.h"
#include "text/Status.h"
#include "viewer/ViewerWindows.h"
#include "viewer/kernel/Tkernel.h"
#include "viewer/notebook/Tfr_caderno_aberto.h"
#include "viewer/search/Tfr_pesquisa.h"

#include "support/FileTree.h"
#include "support/NotebookBuilder.h"
#include "support/PdfPages.h"
#include "support/Pictures.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/TextBytes.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

namespace fs = std::filesystem;
using testsupport::cp1252;
using testsupport::NotebookBuilder;
using testsupport::writeBytes;
using viewer::Slot;
namespace codes = viewer::codes;

void writePicture(const fs::path &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    ASSERT_TRUE(richtext::writeJpeg(image, platform::toQString(path)));
}

QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Sets PANELUME_PRINT_TO_PDF for one scope.
struct PrintToPdf
{
    explicit PrintToPdf(const fs::path &folder)
    {
        qputenv("PANELUME_PRINT_TO_PDF", folder.string().c_str());
    }
    ~PrintToPdf() { qunsetenv("PANELUME_PRINT_TO_PDF"); }
    PrintToPdf(const PrintToPdf &) = delete;
    PrintToPdf &operator=(const PrintToPdf &) = delete;
};

// The viewer over a notebook of four recipes in two categories, in the notebook's order
// "Salgados" before "Doces": "Torta de Maçã" names a picture that is not there. The gallery
// holds one cover, orange; prepare may add to the notebook before the viewer starts.
struct Viewer
{
    explicit Viewer(const std::function<void(const fs::path &)> &prepare = {})
    {
        testsupport::makeInstallation(
            dir.path(),
            NotebookBuilder()
                .recipeBlock(cp1252("Sopa de Abóbora"), {"Salgados"}, "sopa", "sopa.jpg")
                .recipeBlock("Caldo Verde", {"Salgados"}, "caldo", "sopa.jpg")
                .recipeBlock(cp1252("Bolo de Fubá"), {"Doces"}, "bolo", "bolo.jpg")
                .recipeBlock(cp1252("Torta de Maçã"), {"Doces"}, "torta", "sumiu.jpg")
                .text());
        const char *docs[][2] = {{"sopa", "Abobora cozida"},
                                 {"caldo", "Couve em tiras"},
                                 {"bolo", "Fuba e ovos"},
                                 {"torta", "Macas em fatias"}};
        for (const auto &[doc, body] : docs) {
            writeBytes(dir / (std::string("dados/rdg/rtf/") + doc + ".rtf"),
                       std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ") + body + "\\par}");
        }
        writePicture(dir / "dados/rdg/img/sopa.jpg", 80, 60);
        writePicture(dir / "dados/rdg/img/bolo.jpg", 80, 60);
        writePicture(dir / "dados/cfg/opened.jpg", 100, 60);
        fs::create_directories(dir / "dados/img_gallery/covers");
        writePicture(dir / "dados/img_gallery/covers/capa.jpg", 150, 200);
        if (prepare) {
            prepare(dir.path());
        }
        kernel.start(nullptr, nullptr);
        kernel.attachNotebook(notebook);
        kernel.setLaterWindows(windows);
        kernel.setScreenSize(QSize(1280, 1024));
        kernel.post(Slot::Notebook, codes::goToIndex);
        for (int i = 0; i < 10; ++i) {
            kernel.tick();
        }
    }

    // Found as a user finds it: by what the page shows, not through the window's members.
    platform::SpeedButton *printButton()
    {
        return notebook.findChild<platform::SpeedButton *>(QStringLiteral("bt_imprimir_caderno"));
    }

    viewer::BookPrintWindow *openWindow()
    {
        printButton()->click();
        return notebook.findChild<viewer::BookPrintWindow *>();
    }

    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    platform::Services services = ts.services();
    viewer::Tkernel kernel{services};
    viewer::Tfr_pesquisa search{services, kernel.searchIndex()};
    viewer::Tfr_caderno_aberto notebook{services, kernel, search};
    viewer::ViewerWindows windows{services, kernel, notebook};
};

QStringList itemTexts(const QListWidget &list, bool checkedOnly)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        if (!checkedOnly || list.item(row)->checkState() == Qt::Checked) {
            texts << list.item(row)->text();
        }
    }
    return texts;
}

TEST(BookPrint, TheIndexPageOpensTheWindowAndAnUntickedCategoryStaysOutOfTheBook)
{
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    Viewer v;
    // No cover chosen: the desk drew one for this start, which the book takes as its cover
    // (here one of our own, as a draw among many covers may give).
    QImage shown(150, 200, QImage::Format_RGB32);
    shown.fill(QColor(40, 140, 60));
    v.windows.cover().setCoverPicture(shown);
    ASSERT_FALSE(v.printButton()->isHidden());
    EXPECT_EQ(v.printButton()->text(), "imprimir caderno...");
    EXPECT_TRUE(v.printButton()->focusPolicy() & Qt::TabFocus);

    const QPointer<viewer::BookPrintWindow> window = v.openWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Panelume :: Imprimir caderno");
    EXPECT_EQ(itemTexts(*window->lv_categorias, true), QStringList({"Salgados", "Doces"}));
    EXPECT_EQ(window->cb_papel->currentText(), "A4");
    EXPECT_EQ(window->cb_papel->count(), 3);

    // "Nenhuma" leaves nothing to print; "Todas" ticks every category again.
    window->bt_nenhuma->click();
    EXPECT_TRUE(itemTexts(*window->lv_categorias, true).isEmpty());
    EXPECT_FALSE(window->bt_imprimir->isEnabled());
    window->bt_todas->click();
    EXPECT_EQ(itemTexts(*window->lv_categorias, true).size(), 2);
    EXPECT_TRUE(window->bt_imprimir->isEnabled());

    window->lv_categorias->item(0)->setCheckState(Qt::Unchecked); // "Salgados"
    testsupport::TempDir pdf;
    {
        PrintToPdf to(pdf.path());
        window->bt_imprimir->click();
    }
    const fs::path book = pdf / "Caderno de receitas.pdf";
    ASSERT_TRUE(fs::exists(book));
    const QString text = run(QStringLiteral("pdftotext"), {platform::toQString(book), "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Bolo de Fubá")));
    EXPECT_TRUE(text.contains(QStringLiteral("Torta de Maçã")));
    EXPECT_FALSE(text.contains(QStringLiteral("Salgados")));
    EXPECT_FALSE(text.contains(QStringLiteral("Caldo Verde")));
    EXPECT_FALSE(text.contains(QStringLiteral("Couve")));
    if (testsupport::havePoppler()) {
        EXPECT_GT(testsupport::shareOfColour(book, 1, QColor(40, 140, 60)), 0.85);
    }
    // Saved as a PDF, the book is as navigable as the one `pnlm book` writes.
    if (!QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
        const QString outline =
            run(QStringLiteral("qpdf"), {QStringLiteral("--json"),
                                         QStringLiteral("--json-key=outlines"),
                                         platform::toQString(book)});
        EXPECT_TRUE(outline.contains(QStringLiteral("\"title\": \"Doces\"")))
            << outline.toStdString();
        EXPECT_TRUE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"),
                                                 platform::toQString(book)})
                        .contains(QStringLiteral("No syntax or stream encoding errors")));
    }

    // The summary names the recipe whose picture is missing, and the window closes.
    ASSERT_EQ(v.ts.dialogs.messages().size(), 1) << v.ts.dialogs.messages().join("|").toStdString();
    const QString summary = v.ts.dialogs.messages().front();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("O caderno foi impresso: ")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("\n- Torta de Maçã"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("Bolo"))) << summary.toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// The viewer's print job and `pnlm book` give one book: the same pages, each with the same text
// at the same places, although the one is drawn for a printer of 1200 dots an inch and the
// other into a PDF of its own. Both covers are the one the user chose on the desk, over the
// whole page, not the gallery's.
TEST(BookPrint, TheViewerPrintsPageForPageTheBookPnlmWritesUnderTheChosenCover)
{
    if (!testsupport::havePoppler()) {
        GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are not installed";
    }
    const QColor blue(30, 60, 150);
    Viewer v([&](const fs::path &dir) {
        const fs::path cover = dir / "minhas capas/azul.bmp";
        testsupport::writeCover(cover, blue);
        writeBytes(dir / "dados/cfg/imgcoverpnlm.var", cover.string() + "\r\n");
        writeBytes(dir / "dados/cfg/pertencea.rdg", cp1252("Joana Araújo") + "\r\n");
    });
    ASSERT_FALSE(v.windows.cover().coverPicture().isNull());
    // A recipe long enough to run over pages, and one under a picture.
    std::string steps;
    for (int i = 1; i <= 120; ++i) {
        steps += "Passo " + std::to_string(i) + ": junte a couve aos poucos e mexa sempre.\\par ";
    }
    writeBytes(v.dir / "dados/rdg/rtf/caldo.rtf",
               "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + steps + "}");
    writePicture(v.dir / "dados/rdg/img/sopa.jpg", 400, 300);

    testsupport::TempDir printed;
    {
        PrintToPdf to(printed.path());
        const QPointer<viewer::BookPrintWindow> window = v.openWindow();
        ASSERT_TRUE(window);
        window->bt_imprimir->click();
    }
    const fs::path viewerBook = printed / "Caderno de receitas.pdf";
    ASSERT_TRUE(fs::exists(viewerBook));
    testsupport::TempDir written;
    const fs::path pnlmBook = written / "livro.pdf";
    const auto pnlm = testsupport::runProgram(
        "pnlm", {"--data", v.dir.path().string(), "book", pnlmBook.string()});
    ASSERT_EQ(pnlm.exitCode, 0) << pnlm.err;

    const QStringList fromViewer = testsupport::pdfPageTexts(viewerBook);
    const QStringList fromPnlm = testsupport::pdfPageTexts(pnlmBook);
    ASSERT_GE(fromPnlm.size(), 8) << "cover, title, contents, recipes over pages, index";
    EXPECT_EQ(fromViewer.size(), fromPnlm.size());
    for (qsizetype p = 0; p < std::min(fromViewer.size(), fromPnlm.size()); ++p) {
        EXPECT_EQ(fromViewer[p].toStdString(), fromPnlm[p].toStdString()) << "page " << p + 1;
    }
    EXPECT_EQ(pnlm.out, std::to_string(fromPnlm.size()) + " páginas\n");
    ASSERT_EQ(v.ts.dialogs.messages().size(), 1);
    EXPECT_TRUE(v.ts.dialogs.messages().front().startsWith(
        QStringLiteral("O caderno foi impresso: %1 páginas.").arg(fromViewer.size())));

    for (const fs::path &book : {viewerBook, pnlmBook}) {
        SCOPED_TRACE(book.string());
        EXPECT_GT(testsupport::shareOfColour(book, 1, blue), 0.85);
        EXPECT_EQ(testsupport::shareOfColour(book, 1, QColor(200, 120, 40)), 0.0)
            << "the gallery's cover, which the user did not choose";
    }
}

// Without a printer the user is asked where to save the PDF. A cancel once pages are being
// drawn leaves neither the file nor a temporary one; the next try writes it on the paper chosen.
TEST(BookPrint, WithoutAPrinterACancelLeavesNoFileAndTheNextTrySavesThePdf)
{
    if (platform::printerAvailable()) {
        GTEST_SKIP() << "a printer is installed: nothing asks where to save";
    }
    Viewer v;
    viewer::BookPrintWindow window(v.services, v.kernel.recipes());
    window.show();
    window.cb_papel->setCurrentIndex(2);
    EXPECT_EQ(window.cb_papel->currentText(), "Carta (Letter)");

    testsupport::TempDir out;
    const fs::path target = out / "livro.pdf";
    v.ts.dialogs.saveFileNext(platform::toQString(target));
    bool cancelled = false;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        // Only past the half: the pages are being drawn into the file by then.
        auto *progress = window.findChild<QProgressDialog *>();
        if (progress != nullptr && !cancelled && 2 * progress->value() > progress->maximum()) {
            auto *button = progress->findChild<QPushButton *>();
            ASSERT_TRUE(button != nullptr);
            EXPECT_EQ(button->text(), "Cancelar");
            button->click(); // a disabled button would not take it
            cancelled = progress->wasCanceled();
        }
    });
    canceller.start(0);
    window.bt_imprimir->click();
    canceller.stop();
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(fs::is_empty(out.path())) << "a cancel leaves no file, temporary or not";
    EXPECT_TRUE(v.ts.dialogs.messages().isEmpty());
    EXPECT_TRUE(window.isVisible()) << "the window stays for another choice";

    v.ts.dialogs.saveFileNext(platform::toQString(target));
    window.bt_imprimir->click();
    ASSERT_TRUE(fs::exists(target));
    ASSERT_EQ(v.ts.dialogs.messages().size(), 1);
    EXPECT_TRUE(
        v.ts.dialogs.messages().front().startsWith(QStringLiteral("O caderno foi salvo como PDF")));
    EXPECT_TRUE(v.ts.dialogs.allAnswersUsed());
    EXPECT_FALSE(window.isVisible());
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        const QString info = run(QStringLiteral("pdfinfo"), {platform::toQString(target)});
        EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts"))) << info.toStdString();
    }
}

// The PDF chosen in a folder that is not there: the message names the file and says why, and
// the window stays.
TEST(BookPrint, AnUnwritableChoiceSaysWhyAndLeavesTheWindowOpen)
{
    if (platform::printerAvailable()) {
        GTEST_SKIP() << "a printer is installed: nothing asks where to save";
    }
    Viewer v;
    viewer::BookPrintWindow window(v.services, v.kernel.recipes());
    window.show();
    testsupport::TempDir out;
    v.ts.dialogs.saveFileNext(platform::toQString(out / "falta/livro.pdf"));
    window.bt_imprimir->click();
    ASSERT_EQ(v.ts.dialogs.messages().size(), 1);
    const QString message = v.ts.dialogs.messages().front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível imprimir o caderno: ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("falta/livro.pdf"))) << message.toStdString();
    const std::string reason = text::Status::fromErrno(ENOENT, "", out / "falta").reason();
    EXPECT_TRUE(message.contains(QString::fromStdString(reason))) << message.toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(fs::is_empty(out.path()));
}

// A PDF chosen over one of the notebook's files, or as a new file among them, is refused and
// the notebook keeps every file as it was.
TEST(BookPrint, APdfChosenInsideTheNotebookIsRefused)
{
    if (platform::printerAvailable()) {
        GTEST_SKIP() << "a printer is installed: nothing asks where to save";
    }
    Viewer v;
    viewer::BookPrintWindow window(v.services, v.kernel.recipes());
    window.show();
    const testsupport::FileTree before = testsupport::fileTree(v.dir / "dados");
    for (const char *chosen : {"dados/rdg/index.rdg", "dados/rdg/rtf/livro.pdf"}) {
        SCOPED_TRACE(chosen);
        v.ts.dialogs.saveFileNext(platform::toQString(v.dir / chosen));
        window.bt_imprimir->click();
        ASSERT_EQ(v.ts.dialogs.messages().size(), 1);
        const QString message = v.ts.dialogs.messages().front();
        v.ts.dialogs.clear();
        EXPECT_TRUE(
            message.contains(QStringLiteral("Não é possível gravar dentro da pasta do caderno: ")
                             + platform::toQString(v.dir / chosen)))
            << message.toStdString();
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(testsupport::fileTree(v.dir / "dados") == before);
    }
}

} // namespace
