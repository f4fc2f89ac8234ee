#include "funclib/TFuncLib.h"

#include "funclib/SettingsFiles.h"

#include "platform/InstallPaths.h"
#include "platform/Services.h"
#include "richtext/Jpeg.h"
#include "support/CheckedDialogs.h"
#include "support/JpegHeader.h"
#include "support/QtPath.h"
#include "support/TempDir.h"
#include "support/TestServices.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using testsupport::qtPath;

using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

TEST(FuncLibSettings, WriteAndReadOneValue)
{
    TempDir dir;
    using f = funclib::SettingsFiles;
    const QString path = qtPath(dir / "som.var");
    EXPECT_EQ(f::readValue(0, path), "0"); // missing file
    ASSERT_TRUE(f::writeValue("1", path));
    EXPECT_EQ(readBytes(dir / "som.var"), "1\r\n");
    EXPECT_EQ(f::readValue(0, path), "1");
    EXPECT_EQ(f::readValue(1, path), "");

    writeBytes(dir / "empty.var", "");
    EXPECT_EQ(f::readValue(0, qtPath(dir / "empty.var")), "");
    writeBytes(dir / "lines.var", "a\rb\nc");
    EXPECT_EQ(f::readValue(2, qtPath(dir / "lines.var")), "c");
}

TEST(FuncLibDialogs, GoThroughTheInstalledDialogs)
{
    testsupport::TestServices ts{std::filesystem::temp_directory_path()};
    platform::ScriptedDialogs &dialogs = ts.dialogs;
    platform::RecordingDesktop &desktop = ts.desktop;
    funclib::TFuncLib f{ts.services()};

    dialogs.saveFileNext(QStringLiteral("/tmp/receita.html"));
    dialogs.saveFileNext(std::nullopt);
    EXPECT_EQ(f.askSavePath(QStringLiteral("HTML (*.html)|*.html")),
              QStringLiteral("/tmp/receita.html"));
    EXPECT_EQ(f.askSavePath(QStringLiteral("HTML (*.html)|*.html")), QString());
    EXPECT_FALSE(dialogs.prompts()[0].file.confirmOverwrite);

    dialogs.colorNext(QColor(Qt::red));
    dialogs.colorNext(std::nullopt);
    EXPECT_EQ(f.pickColor(Qt::blue), QColor(Qt::red));
    EXPECT_EQ(f.pickColor(Qt::blue), QColor(Qt::blue));

    f.runProgram(QStringLiteral("leiame.doc"));
    EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("leiame.doc")});
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(FuncLibPictures, ChoosePictureLoadsTheChosenFile)
{
    TempDir dir;
    testsupport::TestServices ts{std::filesystem::temp_directory_path()};
    platform::ScriptedDialogs &dialogs = ts.dialogs;
    funclib::TFuncLib f{ts.services()};

    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString jpg = qtPath(dir / "red.jpg");
    ASSERT_TRUE(richtext::writeJpeg(red, jpg));
    writeBytes(dir / "broken.jpg", "not a picture");

    QImage picture;
    dialogs.openFileNext(jpg);
    EXPECT_EQ(f.choosePicture(picture, QString(), qtPath(dir.path())), jpg);
    EXPECT_EQ(picture.size(), QSize(30, 20));
    EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Escolher Imagem"));

    dialogs.openFileNext(qtPath(dir / "broken.jpg"));
    EXPECT_EQ(f.choosePicture(picture, QString(), qtPath(dir.path())), QString());
    EXPECT_EQ(picture.size(), QSize(30, 20)); // unchanged
    EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("broken.jpg")));

    // A picture too large to open says so, with its size.
    writeBytes(dir / "huge.jpg", testsupport::jpegDeclaring(20000, 20000));
    dialogs.openFileNext(qtPath(dir / "huge.jpg"));
    EXPECT_EQ(f.choosePicture(picture, QString(), qtPath(dir.path())), QString());
    EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("20000 x 20000 pixels")))
        << dialogs.lastMessage().toStdString();

    dialogs.openFileNext(std::nullopt);
    EXPECT_EQ(f.choosePicture(picture, QString(), qtPath(dir.path())), QString());
}

TEST(FuncLibPictures, PictureToBitmapDrawsAtTheOrigin)
{
    testsupport::TestServices ts{std::filesystem::temp_directory_path()};
    funclib::TFuncLib f{ts.services()};
    QImage transparent(4, 3, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    transparent.setPixel(0, 0, qRgba(0, 0, 255, 255));
    const QImage bitmap = f.pictureToBitmap(transparent);
    EXPECT_EQ(bitmap.size(), QSize(4, 3));
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(bitmap.pixel(3, 2), qRgb(255, 255, 255));
}

TEST(FuncLibRandom, RandomChoicesAgreeWithinOneSecondAndStayNonNegative)
{
    TempDir dir;
    testsupport::TestServices ts{std::filesystem::temp_directory_path()};
    funclib::TFuncLib f{ts.services()};
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.bmp"}) {
        writeBytes(dir / name, "x");
    }
    const auto randomFileOf = [&](const QString &mask) {
        return platform::randomFileOf(qtPath(dir.path()), mask, ts.random);
    };
    // Retry across a second boundary, which may fall between the two calls.
    bool same = false;
    for (int attempt = 0; attempt < 3 && !same; ++attempt) {
        same = randomFileOf(QStringLiteral("*.jpg")) == randomFileOf(QStringLiteral("*.jpg"));
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(randomFileOf(QStringLiteral("*.jpg"))->endsWith(QStringLiteral(".jpg")));
    EXPECT_FALSE(randomFileOf(QStringLiteral("*.gif")));
    EXPECT_EQ(platform::listFiles(qtPath(dir.path()), QStringLiteral("*.bmp")),
              QStringList{QStringLiteral("e.bmp")});
    for (int i = 0; i < 50; ++i) {
        EXPECT_GE(f.randomNumber(), 0);
    }
}

TEST(InstallPathsOfTests, TempDirEndsWithASeparatorAndInstallDirIsTheGivenOne)
{
    TempDir dir;
    testsupport::TestServices ts{dir.path()};
    const platform::InstallPaths &paths = ts.paths;
    EXPECT_TRUE(paths.tempDir().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QDir(paths.tempDir()).exists());
    EXPECT_EQ(paths.installDir(), dir.path());
    const platform::InstallPaths own(dir.path(), qtPath(dir.path()));
    EXPECT_EQ(own.tempDir(), qtPath(dir.path()) + QLatin1Char('/'));
}

} // namespace

#include "platform/StoreMessages.h"
#include "store/TReceitas.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

TEST(StoreMessagesInApplication, AFatalLookupShowsItsBoxThenEndsTheEventLoop)
{
    testsupport::CheckedDialogs dialogs;
    platform::StoreMessages messages(dialogs);

    TempDir dir;
    testsupport::makeInstallation(dir.path(), "[recName];Bolo;\r\n");
    store::TReceitas recipes(dir.path(), messages);
    ASSERT_TRUE(recipes.load());
    EXPECT_EQ(recipes.getRecipe(5).getName(), "Bolo"); // the fallback, used until the loop ends

    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.lastMessage(),
              QStringLiteral(
                  " ERROR :: Impossível obter receita :: nR > nReceitas\n\nApplication Will Exit"));
    // The quit request waits for the event loop; a loop started now ends at once.
    QTimer watchdog; // stops with the test, never firing into another one
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace
