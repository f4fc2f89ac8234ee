// A recipe on a page of the open notebook is read to its last line by scrolling the page:
// the text is as tall as its text, and the picture scrolls with it. Checked over every recipe
// of the demo notebook and a long one with lists, numbered steps, headings and large fonts,
// as placed and after the font zoom in both directions, by reading back where the widgets
// put and paint the last line.

#include "viewer/notebook/Tfr_caderno_aberto.h"

#include "platform/widgets/PictureBox.h"
#include "platform/widgets/RichEdit.h"
#include "platform/widgets/SpeedButton.h"
#include "viewer/kernel/Tkernel.h"
#include "viewer/search/Tfr_pesquisa.h"

#include "support/NotebookBuilder.h"
#include "support/Pictures.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/TextBytes.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace codes = viewer::codes;
using testsupport::cp1252;
using viewer::Slot;

const char *const longRecipe = "Bolo de Festa da Família";

// A long recipe as an old word processor writes it: a large centred title, headings, a
// bulleted list, numbered steps whose lines wrap, a paragraph in a large font and many plain
// paragraphs. Its last paragraph wraps too, so its last line is a line of its own.
std::string longDocument()
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}"
                      "{\\f1\\fnil\\fcharset2 Symbol;}}\\viewkind4\\uc1"
                      "\\pard\\qc\\b\\fs56 Bolo de Festa da Fam\\'edlia\\b0\\par"
                      "\\pard\\fs22 Receita da av\\'f3, feita em todos os anivers\\'e1rios.\\par"
                      "\\pard\\b\\fs32 Ingredientes\\b0\\fs22\\par";
    for (int i = 1; i <= 14; ++i) {
        rtf += "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
               "\\fi-360\\li360 "
               + std::to_string(i) + " x\\'edcara de ingrediente n\\'famero " + std::to_string(i)
               + ", peneirado\\par";
    }
    rtf += "\\pard\\b\\fs32 Modo de preparo\\b0\\fs22\\par";
    for (int i = 1; i <= 12; ++i) {
        rtf += "{\\pntext\\f0 " + std::to_string(i)
               + ".\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
                 "\\fi-360\\li360 Misture com cuidado o que foi preparado no passo anterior, "
                 "sem bater demais, at\\'e9 a massa ficar lisa e brilhante\\par";
    }
    rtf += "\\pard\\fs44 Dica: asse em forno m\\'e9dio e n\\'e3o abra a porta antes da hora."
           "\\fs22\\par";
    for (int i = 1; i <= 20; ++i) {
        rtf += "Observa\\'e7\\'e3o " + std::to_string(i)
               + ": cada forno tem seu tempo, confira com um palito.\\par";
    }
    rtf += "Sirva frio, com calda de chocolate por cima e frutas vermelhas ao lado, e guarde "
           "o que sobrar na geladeira por at\\'e9 tr\\'eas dias, bem coberto.}";
    return rtf;
}

// The demo notebook as the build lays it out, with the long recipe added at its end, and the
// viewer's kernel and notebook window over it.
struct DemoViewer
{
    DemoViewer()
    {
        fs::copy(DEMO_STAGING_DIR, dir.path(), fs::copy_options::recursive);
        const fs::path index = dir / "dados/rdg/index.rdg";
        testsupport::NotebookBuilder extra;
        extra.recipeBlock(cp1252(longRecipe), {"Doces"}, "bolo_de_festa", "bolo_de_festa.jpg",
                          "real;real");
        testsupport::writeBytes(index, testsupport::readBytes(index) + extra.text());
        testsupport::writeBytes(dir / "dados/rdg/rtf/bolo_de_festa.rtf", longDocument());
        testsupport::writePicture(dir / "dados/rdg/img/bolo_de_festa.jpg", 240, 160);
        kernel.start(nullptr, nullptr);
        kernel.attachNotebook(notebook);
        kernel.tick();
    }
    void command(int code)
    {
        kernel.post(Slot::Notebook, code);
        for (int i = 0; i < 10 && kernel.slot(Slot::Notebook) != 0; ++i) {
            kernel.tick();
        }
        QCoreApplication::sendPostedEvents();
    }
    template <typename T>
    T *child(const char *name)
    {
        T *found = notebook.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    platform::Services services = ts.services();
    viewer::Tkernel kernel{services};
    viewer::Tfr_pesquisa search{services, kernel.searchIndex()};
    viewer::Tfr_caderno_aberto notebook{services, kernel, search};
};

struct Page
{
    QScrollArea *box;
    platform::RichEdit *text;
    funclib::PictureBox *picture;
};

// The last line of the page's text: where the text control shows it, in its viewport.
QRect lastLineShown(const platform::RichEdit &text)
{
    QTextBlock block = text.document()->lastBlock();
    while (block.isValid() && block.text().trimmed().isEmpty()) {
        block = block.previous();
    }
    if (!block.isValid() || block.layout()->lineCount() == 0) {
        return {};
    }
    const QTextLine line = block.layout()->lineAt(block.layout()->lineCount() - 1);
    QTextCursor start(block);
    start.setPosition(block.position() + line.textStart());
    QTextCursor end(block);
    end.movePosition(QTextCursor::EndOfBlock);
    return text.cursorRect(start).united(text.cursorRect(end));
}

// Scrolls the page to its end and says what keeps its text's last line from being read
// there, or any of its text from being reached; empty when all of it is in reach and the
// last line is shown whole and painted inside the page.
std::string lastLineUnreadable(const Page &page)
{
    if (const int hidden = page.text->verticalScrollBar()->maximum(); hidden > 0) {
        // A text that scrolls inside its box hides its top or its end, with no bar to
        // bring it back, and slides under the picture at the wheel.
        return "the text scrolls inside its own box, " + std::to_string(hidden)
               + " pixels out of reach";
    }
    QScrollBar *bar = page.box->verticalScrollBar();
    bar->setValue(bar->maximum());
    const QRect inText = lastLineShown(*page.text);
    if (inText.isEmpty()) {
        return "no text on the page";
    }
    if (!page.text->viewport()->rect().contains(inText)) {
        return "cut off by the text's own box (text " + std::to_string(page.text->height())
               + " high, last line at " + std::to_string(inText.bottom()) + ")";
    }
    QWidget *viewport = page.box->viewport();
    const QRect inPage(page.text->viewport()->mapTo(viewport, inText.topLeft()), inText.size());
    if (!viewport->rect().contains(inPage)) {
        return "below the page's end (page " + std::to_string(viewport->height())
               + " high, last line at " + std::to_string(inPage.bottom()) + ")";
    }
    const QImage shot = viewport->grab().toImage();
    for (int y = inPage.top(); y <= inPage.bottom(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) < 160) {
                return {};
            }
        }
    }
    return "not painted";
}

TEST(PageScroll, EveryRecipeIsReadToItsLastLineAtEveryFontZoom)
{
    DemoViewer v;
    const Page left{v.child<QScrollArea>("sbEsq"), v.child<platform::RichEdit>("re1esq"),
                    v.child<funclib::PictureBox>("img1esq")};
    const Page right{v.child<QScrollArea>("sbDir"), v.child<platform::RichEdit>("re1dir"),
                     v.child<funclib::PictureBox>("img1dir")};
    auto *mais = v.child<platform::SpeedButton>("bt_zoom_fonte_mais");
    auto *menos = v.child<platform::SpeedButton>("bt_zoom_fonte_menos");
    const int count = v.kernel.recipes().getCount();
    ASSERT_GE(count, 50);
    ASSERT_EQ(count % 2, 0) << "every pair below holds two recipes";

    int checked = 0;
    bool sawLong = false;
    for (int pair = 2; pair < count / 2 + 2; ++pair) {
        while (v.kernel.pages().paginaAtual() < pair) {
            v.command(codes::pageRight);
        }
        ASSERT_EQ(v.kernel.pages().paginaAtual(), pair);
        const struct
        {
            const char *zoom;
            platform::SpeedButton *button;
            int clicks;
        } steps[] = {// The first step gives the whole text the size of its first character
                     // (a title's) less one: body text grows a lot.
                     {"as placed", nullptr, 0},
                     {"f-", menos, 1},
                     {"f+", mais, 1},
                     {"f- to the smallest", menos, 20}};
        for (const auto &step : steps) {
            for (int i = 0; i < step.clicks; ++i) {
                step.button->click();
            }
            QCoreApplication::sendPostedEvents();
            for (const Page &page : {left, right}) {
                ASSERT_TRUE(page.text->isVisible());
                const QString header =
                    v.child<QLabel>(page.box == left.box ? "lb_esq_cat_rec" : "lb_dir_cat_rec")
                        ->text();
                sawLong = sawLong || header.contains(QString::fromUtf8(longRecipe));
                EXPECT_EQ(lastLineUnreadable(page), "")
                    << header.toStdString() << ", " << step.zoom;
                // A page that scrolls down does not slide sideways too.
                EXPECT_EQ(page.box->horizontalScrollBar()->maximum(), 0)
                    << header.toStdString() << ", " << step.zoom;
                ++checked;
            }
        }
    }
    EXPECT_TRUE(sawLong);
    EXPECT_EQ(checked, count * 4);
}

TEST(PageScroll, TheWheelOverTheTextScrollsThePageWithItsPicture)
{
    DemoViewer v;
    auto *sbDir = v.child<QScrollArea>("sbDir");
    auto *re1dir = v.child<platform::RichEdit>("re1dir");
    auto *img1dir = v.child<funclib::PictureBox>("img1dir");
    auto *lb_dir_cat_rec = v.child<QLabel>("lb_dir_cat_rec");
    // The long recipe is the last one: the right page of the last pair.
    while (!lb_dir_cat_rec->text().contains(QString::fromUtf8(longRecipe))) {
        const int before = v.kernel.pages().paginaAtual();
        v.command(codes::pageRight);
        ASSERT_NE(v.kernel.pages().paginaAtual(), before) << "the long recipe was not found";
    }
    ASSERT_TRUE(img1dir->isVisible());
    QWidget *viewport = sbDir->viewport();
    const QPoint pictureBefore = img1dir->mapTo(viewport, QPoint(0, 0));
    const QPoint textBefore = re1dir->mapTo(viewport, QPoint(0, 0));
    ASSERT_EQ(sbDir->verticalScrollBar()->value(), 0);

    const QPoint at = re1dir->viewport()->rect().center();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(at, re1dir->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered as the mouse delivers it (as QTest delivers its mouse events): only such a
        // wheel event goes on to the parents when the widget under the mouse does not take it.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(re1dir->viewport(), &wheel);
    }
    const int scrolled = sbDir->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    // The text did not slide inside its own box: picture and text moved up together.
    EXPECT_EQ(re1dir->verticalScrollBar()->value(), 0);
    EXPECT_EQ(img1dir->mapTo(viewport, QPoint(0, 0)), pictureBefore - QPoint(0, scrolled));
    EXPECT_EQ(re1dir->mapTo(viewport, QPoint(0, 0)), textBefore - QPoint(0, scrolled));
    EXPECT_EQ(re1dir->y(), img1dir->y() + img1dir->height());
}

} // namespace
