#include "viewer/desk/Desk.h"
#include "viewer/cover/Tfr_capa.h"
#include "viewer/desk/Tfr_desktop.h"
#include "viewer/backup/Tfr_backup.h"
#include "notebook/BackupRestore.h"

#include "funclib/TFuncLib.h"
#include "platform/ColorText.h"
#include "platform/InstallPaths.h"
#include "platform/StoreMessages.h"
#include "platform/widgets/ShapedPicture.h"
#include "platform/widgets/SpeedButton.h"
#include "support/NamedCase.h"
#include "support/Pictures.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/Wait.h"
#include "text/Files.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

using testsupport::PrintTo;

struct ColorCase
{
    const char *name;
    const char *text;
    std::optional<platform::ColorValue> value;
    const char *written; // how the value is written back; null when as read
};

const ColorCase colorCases[] = {
    {"standard_name", "clBlack", 0x000000, nullptr},
    {"name_in_other_case", "CLNAVY", 0x800000, "clNavy"},
    {"other_colour_in_hex", "$00804040", 0x804040, nullptr},
    {"hex_of_a_named_colour", "$000000FF", 0x0000FF, "clRed"},
    {"decimal", "4210816", 0x404080, "$00404080"},
    {"missing_file_reads_zero", "0", 0x000000, "clBlack"},
    {"system_colour", "clBtnFace", 0xFF00000F, nullptr},
    {"blanks_around", " clTeal ", 0x808000, "clTeal"},
    {"a_word_that_is_no_colour", "verde", std::nullopt, nullptr},
    {"empty", "", std::nullopt, nullptr},
    {"hex_too_large", "$1FFFFFFFFF", std::nullopt, nullptr},
    {"number_with_trailing_text", "12abc", std::nullopt, nullptr},
};

class ColorText : public ::testing::TestWithParam<ColorCase>
{
};
INSTANTIATE_TEST_SUITE_P(Platform, ColorText, ::testing::ValuesIn(colorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(ColorText, ReadsAndWritesTheSettingsForm)
{
    const ColorCase &c = GetParam();
    const std::optional<platform::ColorValue> value = platform::textToColor(c.text);
    ASSERT_EQ(value, c.value);
    if (value) {
        EXPECT_EQ(platform::colorToText(*value), c.written ? c.written : c.text);
    }
}

using testsupport::writePicture;

std::string setting(const fs::path &home, const char *name)
{
    text::Status missing;
    return text::readFile(home / "dados/cfg" / name, missing).value_or("<missing>");
}

void putSetting(const fs::path &home, const char *name, const std::string &value)
{
    ASSERT_TRUE(text::atomicWrite(home / "dados/cfg" / name, value + "\r\n"));
}

struct DeskFixture : ::testing::Test
{
    DeskFixture()
    {
        fs::create_directories(home / "dados/cfg");
        fs::create_directories(home / "dados/img_gallery/covers");
        fs::create_directories(home / "dados/img_gallery/wallpaper");
        writePicture(home / "dados/img_gallery/covers/azul.jpg", 40, 60, Qt::blue);
        writePicture(home / "dados/img_gallery/wallpaper/xadrez.bmp", 100, 80, Qt::red);
    }

    testsupport::TempDir dir;
    fs::path home = dir / "home";
    testsupport::TestServices ts{home};
    funclib::TFuncLib lib{ts.services()};
    std::vector<int> posted;
    viewer::Tfr_capa cover{[this](int code) { posted.push_back(code); }};
    viewer::Tfr_desktop desk{lib, cover, [this](int code) { posted.push_back(code); }};
};

TEST_F(DeskFixture, AFreshInstallationIsBlackWithAGalleryCoverAndHidesItself)
{
    desk.FormShow();
    EXPECT_EQ(desk.deskColor(), QColor(Qt::black));
    EXPECT_EQ(cover.coverPicture().size(), QSize(40, 60));
    EXPECT_EQ(posted, std::vector<int>{1});
    EXPECT_TRUE(ts.dialogs.messages().isEmpty());
    // Reading changed nothing on disk.
    EXPECT_EQ(setting(home, "cormesa.var"), "<missing>");
}

TEST_F(DeskFixture, AColourThatIsNoColourKeepsTheDesignColourAndSkipsTheCover)
{
    putSetting(home, "cormesa.var", "verde");
    putSetting(home, "showmesa.var", "1");
    desk.FormShow();
    EXPECT_EQ(desk.deskColor(), QColor(64, 128, 128));
    // The cover of the gallery was not restored; the plain cover stands in.
    EXPECT_EQ(cover.coverPicture().size(), viewer::Desk::plainCover().size());
    EXPECT_TRUE(posted.empty());
    // The next colour choice writes a valid file.
    ts.dialogs.colorNext(QColor(64, 64, 128));
    desk.menu_cor_do_fundo__escolher_corClick();
    EXPECT_EQ(setting(home, "cormesa.var"), "$00804040\r\n");
}

TEST_F(DeskFixture, AnEmptyGalleryStillGivesACoverAndSaysSo)
{
    fs::remove(home / "dados/img_gallery/covers/azul.jpg");
    putSetting(home, "showmesa.var", "1");
    desk.FormShow();
    EXPECT_FALSE(cover.coverPicture().isNull());
    EXPECT_EQ(ts.dialogs.messages(),
              QStringList{"Impossível Carregar Capa do caderno :: Porém, é Possível continuar... "
                          "sem capa :( "});
}

TEST_F(DeskFixture, WallpaperIsStretchedThenTiledAndClearingKeepsTheMode)
{
    desk.FormShow();
    const QString wallpaper =
        QString::fromStdString((home / "dados/img_gallery/wallpaper/xadrez.bmp").string());
    ts.dialogs.openFileNext(wallpaper);
    desk.AbrirArquivodeImagemdeFundo1Click();
    EXPECT_EQ(desk.tickedMode(), 4);
    EXPECT_EQ(setting(home, "idximgmesa.var"), "4\r\n");
    desk.aplicar_modo_fundo(3);
    EXPECT_EQ(setting(home, "imgfundomesa.var"), wallpaper.toStdString() + "\r\n");
    EXPECT_EQ(setting(home, "idximgmesa.var"), "3\r\n");

    // The next start shows it tiled.
    viewer::Tfr_capa cover2{[](int) {}};
    viewer::Tfr_desktop desk2{lib, cover2, [](int) {}};
    desk2.FormShow();
    EXPECT_EQ(desk2.tickedMode(), 3);

    desk.LimparImagemdeFundo1Click();
    EXPECT_EQ(setting(home, "imgfundomesa.var"), "\r\n");
    EXPECT_EQ(setting(home, "idximgmesa.var"), "3\r\n");
    EXPECT_TRUE(desk.img_fundo->isHidden());
}

TEST_F(DeskFixture, CancelledCoverChoiceChangesNothingAndAChosenOneIsKept)
{
    desk.FormShow();
    const QImage before = cover.coverPicture();
    ts.dialogs.openFileNext(std::nullopt);
    desk.bt_imagem_capaClick();
    EXPECT_EQ(cover.coverPicture(), before);
    EXPECT_EQ(setting(home, "imgcoverpnlm.var"), "<missing>");

    const fs::path chosen = dir / "minha_capa.png";
    writePicture(chosen, 30, 30, Qt::green);
    ts.dialogs.openFileNext(QString::fromStdString(chosen.string()));
    desk.bt_imagem_capaClick();
    EXPECT_EQ(cover.coverPicture().size(), QSize(30, 30));
    EXPECT_EQ(setting(home, "imgcoverpnlm.var"), chosen.string() + "\r\n");
}

TEST_F(DeskFixture, ASettingThatCannotBeWrittenIsSaidWithItsReason)
{
    desk.FormShow();
    testsupport::ReadOnlyFolder cfg(home / "dados/cfg");
    if (!cfg.lock()) {
        GTEST_SKIP() << "no read-only folder can be made here";
    }
    const QString reason = cfg.mounted()
                               ? QStringLiteral("Sistema de arquivos somente para leitura.")
                               : QStringLiteral("Permissão negada.");
    const auto file = [&](const char *name) {
        return QString::fromStdString((home / "dados/cfg" / name).string());
    };

    ts.dialogs.colorNext(QColor(64, 64, 128));
    desk.menu_cor_do_fundo__escolher_corClick();
    // The desk still takes the colour for this run.
    EXPECT_EQ(desk.deskColor(), QColor(64, 64, 128));
    EXPECT_EQ(ts.dialogs.messages(),
              QStringList{QStringLiteral("Não foi possível gravar a cor da mesa em %1: %2")
                              .arg(file("cormesa.var"), reason)});

    // A wallpaper writes its path and its mode: each failure is told.
    ts.dialogs.openFileNext(
        QString::fromStdString((home / "dados/img_gallery/wallpaper/xadrez.bmp").string()));
    desk.AbrirArquivodeImagemdeFundo1Click();
    EXPECT_EQ(ts.dialogs.messages().mid(1),
              (QStringList{QStringLiteral("Não foi possível gravar a imagem de fundo em %1: %2")
                               .arg(file("imgfundomesa.var"), reason),
                           QStringLiteral("Não foi possível gravar o modo da imagem de fundo em "
                                          "%1: %2")
                               .arg(file("idximgmesa.var"), reason)}));
    EXPECT_EQ(setting(home, "cormesa.var"), "<missing>");
}

TEST_F(DeskFixture, AMissingWriterIsSaidNotIgnored)
{
    desk.bt_escritorClick();
    EXPECT_TRUE(ts.desktop.started.isEmpty());
    ASSERT_EQ(ts.dialogs.messages().size(), 1);
    EXPECT_TRUE(ts.dialogs.lastMessage().startsWith("Não foi possível iniciar o escritor"));

    const fs::path writer = home / "Devoduvi";
    ASSERT_TRUE(text::atomicWrite(writer, "#!/bin/sh\n"));
    fs::permissions(writer, fs::perms::owner_all);
    desk.bt_escritorClick();
    EXPECT_EQ(ts.desktop.started,
              QStringList{QString::fromStdString(writer.string()) + " from_pnlm"});
}

// After a restore the desk restarts the viewer, and its message says where the replaced
// recipes were kept.
TEST_F(DeskFixture, TheRestartAfterARestoreNamesTheKeptCopy)
{
    fs::copy(testsupport::dataPath("backup/notebook"), home, fs::copy_options::recursive);
    {
        struct : notebook::BackupReport
        {
            void statusChanged(const QString &) override {}
            void logCleared() override {}
            void logLineAdded(const QString &, const QString &) override {}
        } report;
        ASSERT_EQ(notebook::BackupRestore(ts.services(), report).backupTo(platform::toQString(dir / "b.bkr")),
                  notebook::BackupRestore::Outcome::Succeeded);
    }
    ts.dialogs.openFileNext(platform::toQString(dir / "b.bkr"));
    std::function<void()> restoreWhenShown = [&] {
        auto *window = qobject_cast<viewer::Tfr_backup *>(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible()) {
            QTimer::singleShot(10, restoreWhenShown);
            return;
        }
        window->bt_restaurar_backupClick();
        window->reject();
    };
    QTimer::singleShot(0, restoreWhenShown);
    desk.bt_backupClick();

    const fs::path kept = home / "dados" / notebook::BackupRestore::keptBackupName(ts.clockSeconds);
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_TRUE(ts.dialogs.lastMessage().startsWith("Restauração de Backup detectada\n\n"));
    EXPECT_TRUE(ts.dialogs.lastMessage().endsWith(
        "\n\n" + notebook::BackupRestore::keptBackupNotice(kept)))
        << ts.dialogs.lastMessage().toStdString();
    EXPECT_EQ(ts.desktop.started.size(), 1);
    EXPECT_TRUE(ts.dialogs.allAnswersUsed());
}

TEST(DeskWriter, TheWriterIsTheInstallationsAndGetsTheViewersNotebook)
{
    // The notebook in a folder of its own (PANELUME_DATA), the programs elsewhere: the desk
    // starts the installation's writer, which must open this same notebook.
    testsupport::TempDir dir;
    const fs::path notebookDir = dir / "familia";
    const fs::path bin = dir / "prefix/bin";
    testsupport::writeBytes(notebookDir / "dados/rdg/index.rdg", "[recName];Bolo;\r\n");
    const fs::path seen = dir / "visto.txt";
    testsupport::writeBytes(bin / "Devoduvi",
                            "#!/bin/sh\nprintf '%s %s' \"$PANELUME_DATA\" \"$1\" > '"
                                + seen.string() + ".tmp' && mv '" + seen.string() + ".tmp' '"
                                + seen.string() + "'\n");
    fs::permissions(bin / "Devoduvi", fs::perms::owner_all);

    const QByteArray saved = qgetenv("PANELUME_DATA");
    platform::StartEnvironment environment;
    environment.programDir = bin;
    environment.dataVariable = platform::toQString(notebookDir);
    environment.home = platform::toQString(dir / "casa");
    testsupport::CheckedDialogs dialogs;
    const std::optional<platform::InstallPaths> paths =
        platform::openNotebook(environment, dialogs, true);
    ASSERT_TRUE(paths);
    platform::QtDesktop desktop;
    platform::StoreMessages messages(dialogs);
    text::Random random;
    const platform::Services services{dialogs, desktop, *paths, messages, random};
    funclib::TFuncLib lib{services};
    viewer::Tfr_capa cover{[](int) {}};
    viewer::Tfr_desktop desk{lib, cover, [](int) {}};
    desk.bt_escritorClick();
    EXPECT_TRUE(testsupport::waitFor([&] { return fs::exists(seen); }));
    EXPECT_EQ(testsupport::readBytes(seen), notebookDir.string() + " from_pnlm");
    EXPECT_TRUE(dialogs.messages().isEmpty());
    if (saved.isNull()) {
        qunsetenv("PANELUME_DATA");
    } else {
        qputenv("PANELUME_DATA", saved);
    }
}

TEST(DeskLayout, TilesCoverTheBoxAndCentredPicturesMayStartOffScreen)
{
    QImage tile(100, 80, QImage::Format_RGB32);
    tile.fill(Qt::red);
    const QImage tiled = viewer::Desk::tiled(tile, {1024, 700});
    EXPECT_EQ(tiled.size(), QSize(1019, 695));
    // The eleventh column and ninth row are drawn too: no white is left.
    EXPECT_EQ(QColor(tiled.pixel(1018, 694)), QColor(Qt::red));
    EXPECT_EQ(viewer::Desk::centred({1600, 1200}, {1280, 1024}), QPoint(-160, -88));
}

TEST(Tfr_capa, PostsItsCommandsAndNeverSimplyCloses)
{
    std::vector<int> posted;
    viewer::Tfr_capa cover{[&](int code) { posted.push_back(code); }};
    cover.bt_abrir->click();
    cover.bt_sobre->click();
    cover.bt_verdesktop->click();
    cover.bt_fechar->click();
    QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&cover, &enter);
    QCloseEvent close;
    QApplication::sendEvent(&cover, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(posted, (std::vector<int>{2, 3, 1, 1000, 2, 1000}));
    EXPECT_EQ(cover.bt_fechar->x(), viewer::Tfr_capa::designWidth - 40);
    EXPECT_EQ(cover.bt_abrir->pos(),
              QPoint(viewer::Tfr_capa::designWidth - 40, viewer::Tfr_capa::designHeight - 40));
}

TEST(Tfr_capa, TheWindowTakesTheOutlineOfItsPicture)
{
    viewer::Tfr_capa cover{[](int) {}};
    EXPECT_TRUE(cover.shape_capa->outline().isEmpty()); // no picture: a plain rectangle
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::white); // the corner colour is cut away
    QPainter(&picture).fillRect(20, 20, 60, 60, Qt::darkRed);
    cover.setCoverPicture(picture);
    const QRegion outline = cover.shape_capa->outline();
    const QPoint middle(cover.width() / 2, cover.height() / 2);
    EXPECT_TRUE(outline.contains(middle));
    EXPECT_FALSE(outline.contains(QPoint(5, cover.height() - 5)));
    // The buttons stay clickable even where the picture is cut away.
    EXPECT_TRUE(outline.contains(cover.bt_fechar->geometry().center()));
    // The "mesa" button is part of the outline exactly while it shows.
    const QPoint mesa = cover.bt_verdesktop->geometry().center();
    EXPECT_FALSE(outline.contains(mesa));
    cover.setDeskButtonVisible(true);
    EXPECT_TRUE(cover.shape_capa->outline().contains(mesa));
}

} // namespace
