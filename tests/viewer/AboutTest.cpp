#include "viewer/about/Tfr_sobre.h"

#include "notebook/Maker.h"
#include "platform/InstallPaths.h"
#include "support/TempDir.h"
#include "support/TestServices.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(Tfr_sobre, ShowsTheTitlePictureAndOpensTheReadMe)
{
    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    viewer::Tfr_sobre about(ts.desktop, ts.paths);
    EXPECT_EQ(about.windowTitle(), "Sobre o Panelume");
    EXPECT_EQ(about.bt_leiame->text(), "Leiame.doc");
    EXPECT_EQ(about.bt_leiame->toolTip(), "Visualizar arquivo leiame.doc");
    EXPECT_TRUE(about.Label3->text().startsWith("URL: "));
    EXPECT_TRUE(about.Label4->text().startsWith("Email: "));

    QImage title(200, 80, QImage::Format_RGB32);
    title.fill(Qt::darkGreen);
    about.setLogo(title);
    EXPECT_EQ(about.img_logo->pixmap().toImage().pixel(10, 10), title.pixel(10, 10));

    // No read-me here: the desktop is asked anyway and the window stays as it was.
    about.bt_leiame->click();
    EXPECT_EQ(ts.desktop.opened,
              QStringList{QString::fromStdString((dir.path() / "leiame.doc").string())});
}

TEST(Tfr_sobre, ShowsTheAddressesEveryOtherWindowShows)
{
    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    {
        viewer::Tfr_sobre about(ts.desktop, ts.paths);
        // The notebook's page, its code 9, the exported pages and the restore's messages
        // take the same values from the same place.
        EXPECT_EQ(about.Label3->text(), "URL: " + funclib::makerWebAddress());
        EXPECT_EQ(about.Label4->text(), "Email: " + funclib::builtInSupportAddress());
    }
    // A notebook that names its own support address has it shown here as in the restore.
    testsupport::writeBytes(dir / "dados/cfg/suporte.var", "ajuda@exemplo.invalid\r\n");
    viewer::Tfr_sobre about(ts.desktop, ts.paths);
    EXPECT_EQ(about.Label4->text(), "Email: ajuda@exemplo.invalid");
    EXPECT_EQ(funclib::supportAddress(dir.path()), "ajuda@exemplo.invalid");
}

} // namespace
