#include "viewer/ViewerWindows.h"

#include "funclib/RecipePlacement.h"
#include "platform/InstallPaths.h"
#include "platform/widgets/RichEdit.h"
#include "platform/widgets/SpeedButton.h"
#include "richtext/Jpeg.h"
#include "viewer/kernel/Tkernel.h"
#include "viewer/notebook/Tfr_caderno_aberto.h"
#include "viewer/search/Tfr_pesquisa.h"
#include "viewer/zoom/Tfr_zoom.h"

#include "support/Pictures.h"
#include "support/TempDir.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::writeBytes;
using viewer::Slot;
namespace codes = viewer::codes;

using testsupport::writePicture;

// The whole viewer without a screen: the kernel, the notebook and every later window, on a
// fresh installation of two recipes with no settings files.
struct Viewer
{
    Viewer()
    {
        testsupport::makeInstallation(dir.path(),
                                      "[recName];Bolo;\r\n[catName];Doces;\r\n"
                                      "[OBJ];[IMAGE];bolo.jpg;2;10;real;real;\r\n"
                                      "[OBJ];[RICHTEXT];bolo;0;250;pagewidth;textheight;\r\n"
                                      "[recName];Sopa;\r\n[catName];Sopas;\r\n"
                                      "[OBJ];[IMAGE];semilustracao.jpg;2;10;120;90;\r\n"
                                      "[OBJ];[RICHTEXT];sopa;0;100;pagewidth;textheight;\r\n");
        writeBytes(dir / "dados/rdg/rtf/bolo.rtf", "{\\rtf1 Bolo de fub\\'e1\\par}");
        writeBytes(dir / "dados/rdg/rtf/sopa.rtf", "{\\rtf1 Sopa de legumes\\par}");
        writePicture(dir / "dados/rdg/img/bolo.jpg", 200, 150, Qt::yellow);
        writePicture(dir / "dados/rdg/img/semilustracao.jpg", 60, 40, Qt::gray);
        writePicture(dir / "dados/cfg/opened.jpg", 100, 60, Qt::white);
        fs::create_directories(dir / "dados/img_gallery/covers");
        writePicture(dir / "dados/img_gallery/covers/capa.jpg", 375, 493, Qt::darkRed);
        kernel.start(nullptr, nullptr);
        kernel.attachNotebook(notebook);
        kernel.setLaterWindows(windows);
        kernel.setScreenSize(QSize(1280, 1024));
    }
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            kernel.tick();
        }
    }

    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    platform::Services services = ts.services();
    viewer::Tkernel kernel{services};
    viewer::Tfr_pesquisa search{services, kernel.searchIndex()};
    viewer::Tfr_caderno_aberto notebook{services, kernel, search};
    viewer::ViewerWindows windows{services, kernel, notebook};
};

TEST(ViewerWindows, AFreshStartShowsTheCoverWithTheDeskHiddenAndItsButtonsVisible)
{
    Viewer v;
    v.kernel.tick();
    EXPECT_TRUE(v.windows.cover().isVisible());
    EXPECT_FALSE(v.notebook.isVisible());
    // No "showmesa.var": the desk hides itself in the first tick, and says so for next time.
    EXPECT_FALSE(v.windows.desk().isVisible());
    EXPECT_EQ(readBytes(v.dir / "dados/cfg/showmesa.var"), "0\r\n");
    EXPECT_FALSE(v.windows.cover().bt_verdesktop->isHidden());
    EXPECT_FALSE(v.notebook.findChild<QWidget *>(QStringLiteral("bt_ver_mesa"))->isHidden());
    EXPECT_EQ(v.windows.cover().coverPicture().size(), QSize(375, 493));
    EXPECT_EQ(v.windows.desk().deskColor(), QColor(Qt::black));

    // The "mesa" button brings the desk back; the cover's button hides again.
    v.windows.cover().bt_verdesktop->click();
    v.settle();
    EXPECT_TRUE(v.windows.desk().isVisible());
    EXPECT_TRUE(v.windows.cover().bt_verdesktop->isHidden());
    EXPECT_EQ(readBytes(v.dir / "dados/cfg/showmesa.var"), "1\r\n");
}

TEST(ViewerWindows, TheCoverOpensTheNotebookBesideItAndTakesItBack)
{
    Viewer v;
    v.kernel.tick();
    v.windows.cover().move(600, 200);
    v.windows.cover().bt_abrir->click();
    v.settle();
    EXPECT_TRUE(v.notebook.isVisible());
    EXPECT_FALSE(v.windows.cover().isVisible());
    EXPECT_EQ(v.notebook.pos(), QPoint(600 - 241, 200));

    v.notebook.move(300, 100);
    v.kernel.post(Slot::Notebook, codes::closeNotebook);
    v.settle();
    EXPECT_FALSE(v.notebook.isVisible());
    EXPECT_TRUE(v.windows.cover().isVisible());
    EXPECT_EQ(v.windows.cover().pos(), QPoint(300 + 241, 100));

    // Closing the cover ends the program through the kernel.
    v.windows.cover().close();
    v.settle();
    EXPECT_TRUE(v.windows.cover().isVisible());
    EXPECT_GE(v.ts.messages.exitRequests, 1);
}

TEST(ViewerWindows, TheRecipeZoomShowsTheLeftRecipeAndExportsGoThroughTheFlow)
{
    Viewer v;
    v.kernel.tick();
    v.windows.cover().bt_abrir->click();
    v.settle();
    v.kernel.post(Slot::Notebook, codes::pageRight);
    v.settle();
    v.kernel.post(Slot::Notebook, codes::pageRight); // page 2: Bolo and Sopa
    v.settle();
    v.kernel.post(Slot::Notebook, codes::zoomLeft);
    v.settle();
    viewer::TfrZoomReceita &zoom = v.windows.recipeZoom();
    EXPECT_TRUE(zoom.isVisible());
    EXPECT_EQ(zoom.re1->plainTextCrLf(), QString::fromUtf8("Bolo de fubá"));
    EXPECT_EQ(zoom.img1->picture().size(), QSize(200, 150));
    EXPECT_EQ(v.notebook.exportSide(), viewer::Side::Left);

    // The zoom of the right recipe saves through the notebook's export menu: plain text of
    // the right recipe, the name planned, the question refused.
    v.kernel.post(Slot::Notebook, codes::zoomRight);
    v.settle();
    EXPECT_EQ(zoom.re1->plainTextCrLf(), QStringLiteral("Sopa de legumes"));
    zoom.bt_salvar->click();
    auto *exportMenu = v.notebook.findChild<QMenu *>(QStringLiteral("popExportar"));
    ASSERT_TRUE(exportMenu->isVisible());
    v.ts.dialogs.saveFileNext(platform::toQString(v.dir / "sopa"));
    v.ts.dialogs.answerNext(platform::Dialogs::Answer::No);
    exportMenu->actions()[3]->trigger(); // TXT
    exportMenu->hide();
    v.settle();
    EXPECT_EQ(readBytes(v.dir / "sopa.txt"), "Sopa de legumes\r\n");
    EXPECT_TRUE(v.ts.desktop.opened.isEmpty());
}

TEST(ViewerWindows, AboutAndPictureZoomsShowWhatTheyAreGiven)
{
    Viewer v;
    v.kernel.tick();
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    v.windows.showPictureZoom(picture, true);
    const auto zooms = v.notebook.findChildren<viewer::Tfr_zoom *>();
    ASSERT_EQ(zooms.size(), 1);
    EXPECT_TRUE(zooms.front()->isVisible());
    EXPECT_EQ(zooms.front()->geometry().topLeft(), QPoint(0, 0));
}

} // namespace
