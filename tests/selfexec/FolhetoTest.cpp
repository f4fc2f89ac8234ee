#include "selfexec/RecipeSaver.h"
#include "selfexec/Tfr_prin.h"
#include "support/NamedCase.h"

#include "container/Container.h"
#include "funclib/TFuncLib.h"
#include "platform/InstallPaths.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Services.h"
#include "platform/widgets/Printing.h"
#include "platform/widgets/RichEdit.h"
#include "platform/widgets/SpeedButton.h"
#include "richtext/Jpeg.h"
#include "support/QtPath.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::qtPath;

using container::AddResult::Added;
using testsupport::PrintTo;

using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

const char *recipeRtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                        "\\f0\\fs24{\\b Bolo de Fub\\'e1}\\par Misture tudo & asse.\\par}";

// A "program" carrying a recipe: some bytes of code, then the two entries.
struct RecipeProgram
{
    explicit RecipeProgram(bool withPayload = true)
    {
        program = dir / "receita";
        static const char code[] = "\x7f"
                                   "ELF pretend code [FILEID]=\0 more code;";
        writeBytes(program, std::string(code, sizeof code - 1));
        if (withPayload) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor(200, 120, 40));
            EXPECT_TRUE(richtext::writeJpeg(picture, qtPath(dir / "p.jpg")));
            writeBytes(dir / "r.rtf", recipeRtf);
            EXPECT_EQ(container::addFile("pnlm_img1", dir / "p.jpg", program), Added);
            EXPECT_EQ(container::addFile("pnlm_rtf1", dir / "r.rtf", program), Added);
        }
    }
    TempDir dir;
    std::filesystem::path program;
};

struct Scripted
{
    testsupport::TestServices ts{std::filesystem::temp_directory_path()};
    platform::ScriptedDialogs &dialogs = ts.dialogs;
    platform::RecordingDesktop &desktop = ts.desktop;
    platform::Services services() { return ts.services(); }
};

TEST(Folheto, ShowsTheRecipeItCarriesOnce)
{
    Scripted s;
    RecipeProgram carrier;
    selfexec::Tfr_prin window(s.services(), qtPath(carrier.program));
    window.show();
    ASSERT_TRUE(window.recipeLoaded()) << s.dialogs.lastMessage().toStdString();
    auto *re1 = window.findChild<platform::RichEdit *>(QStringLiteral("re1"));
    EXPECT_TRUE(
        re1->plainTextCrLf().startsWith(QStringLiteral("Bolo de Fubá\r\nMisture tudo & asse.")));
    auto *img1 = window.findChild<QLabel *>(QStringLiteral("img1"));
    EXPECT_EQ(img1->geometry(), QRect(5, 5, 40, 30));
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("panel_img1"))->height(), 31);
    EXPECT_TRUE(s.dialogs.prompts().empty());

    // A second showing extracts nothing again.
    window.hide();
    window.show();
    EXPECT_TRUE(s.dialogs.prompts().empty());
}

TEST(Folheto, CreditFollowsTheRightEdgeAndTheButtonsCarryGlyphs)
{
    Scripted s;
    RecipeProgram carrier;
    selfexec::Tfr_prin window(s.services(), qtPath(carrier.program));
    window.show();
    ASSERT_TRUE(window.recipeLoaded());
    auto *panel = window.findChild<QWidget *>(QStringLiteral("panel_img1"));
    auto *label = window.findChild<QLabel *>(QStringLiteral("Label1"));
    auto *logo = window.findChild<QLabel *>(QStringLiteral("img_powered"));
    // At each width the label and the logo keep the distance to the right edge they have
    // in the window's first width of 553 (left 450 and 462).
    for (const int width : {553, 800, 420, 553}) {
        SCOPED_TRACE(width);
        window.resize(width, 614);
        QApplication::processEvents();
        EXPECT_EQ(label->pos(), QPoint(panel->width() - (553 - 450), 14));
        EXPECT_EQ(logo->pos(), QPoint(panel->width() - (553 - 462), 36));
    }

    for (const char *name : {"bt_print", "bt_salvar"}) {
        SCOPED_TRACE(name);
        auto *button = window.findChild<platform::SpeedButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(button->geometry().size(), QSize(66, 22));
        // Silver face with a gray shadow.
        const QImage face = button->grab().toImage();
        EXPECT_EQ(QColor(face.pixel(face.width() / 2, 2)), QColor(0xc0, 0xc0, 0xc0));
        EXPECT_EQ(QColor(face.pixel(face.width() - 1, face.height() / 2)),
                  QColor(0x80, 0x80, 0x80));
    }
}

TEST(Folheto, AProgramWithoutARecipeSaysSoAndEnds)
{
    Scripted s;
    RecipeProgram carrier(false);
    selfexec::Tfr_prin window(s.services(), qtPath(carrier.program));
    window.show();
    EXPECT_FALSE(window.recipeLoaded());
    EXPECT_EQ(
        s.dialogs.lastMessage(),
        QStringLiteral("Não foi possível carregar a ilustração desta receita autoexecutável : "
                       "EXITING NOW..."));
}

struct SaveCase
{
    const char *name;
    const char *file;    // typed in the save dialog
    const char *written; // the file that must exist afterwards ("" for none)
    const char *message; // start of the message shown
};

const SaveCase saveCases[] = {
    {"nominal_rtf", "r.rtf", "r.rtf", "Arquivo RTF (sem imagem) gravado em ["},
    {"nominal_html", "r.html", "r.html", "Arquivo HTML/HTM gravado em ["},
    {"nominal_html_capitals", "r.HTML", "r.HTML", "Arquivo HTML/HTM gravado em ["},
    {"nominal_htm", "r.htm", "r.htm", "Arquivo HTML/HTM gravado em ["},
    {"nominal_txt", "r.txt", "r.txt", "Arquivo TXT gravado em ["},
    {"nominal_exe", "r.exe", "r.exe", "Arquivo EXE gravado em ["},
    {"nominal_no_extension_gets_exe", "copia", "copia.exe", "Arquivo EXE gravado em ["},
    {"robust_doc_refused", "r.doc", "",
     "A Receita não foi Salva!\n\nFormato e arquivo não suportado"},
    {"robust_trailing_dot_refused", "r.", "",
     "A Receita não foi Salva!\n\nFormato e arquivo não suportado"},
    {"robust_missing_folder", "falta/r.txt", "",
     "A Receita não foi Salva!\n\nNão foi possível gravar"},
};

class FolhetoSave : public ::testing::TestWithParam<SaveCase>
{
};
INSTANTIATE_TEST_SUITE_P(Folheto, FolhetoSave, ::testing::ValuesIn(saveCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(FolhetoSave, TheExtensionDecidesTheFormat)
{
    Scripted s;
    RecipeProgram carrier;
    TempDir out;
    selfexec::Tfr_prin window(s.services(), qtPath(carrier.program));
    window.show();
    ASSERT_TRUE(window.recipeLoaded());
    s.dialogs.saveFileNext(qtPath(out / GetParam().file));
    window.findChild<platform::SpeedButton *>(QStringLiteral("bt_salvar"))->click();

    EXPECT_TRUE(s.dialogs.lastMessage().startsWith(QString::fromUtf8(GetParam().message)))
        << s.dialogs.lastMessage().toStdString();
    const std::string written = GetParam().written;
    std::size_t files = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(out.path()); it != decltype(it)();
         ++it) {
        files += it->is_regular_file() ? 1 : 0;
    }
    if (written.empty()) {
        EXPECT_EQ(files, 0u);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(out / written));
    EXPECT_TRUE(s.dialogs.lastMessage().endsWith(qtPath(out / written) + QLatin1Char(']')));
    const std::string bytes = readBytes(out / written);
    const std::string extension = std::filesystem::path(written).extension().string();
    if (extension == ".rtf") {
        EXPECT_TRUE(bytes.starts_with("{\\rtf1"));
    } else if (extension == ".txt") {
        EXPECT_EQ(bytes, "Bolo de Fub\xE1\r\nMisture tudo & asse.\r\n");
    } else if (extension == ".exe") {
        EXPECT_EQ(bytes, readBytes(carrier.program)); // the recipe travels with the copy
        struct stat st
        {
        };
        ASSERT_EQ(::stat((out / written).c_str(), &st), 0);
        EXPECT_TRUE(st.st_mode & S_IXUSR);
    } else {
        EXPECT_EQ(files, 2u); // the page and its picture, side by side
        EXPECT_NE(bytes.find("<TITLE>Receita em HTML - Panelume</TITLE>"), std::string::npos);
        EXPECT_NE(bytes.find("Misture tudo &amp; asse."), std::string::npos);
        EXPECT_NE(bytes.find("Zelvaro Software</b></font></a></BODY></HTML>\r\n"),
                  std::string::npos);
        const std::string body = "<BODY OnMouseDown=receitaclick()><img src='";
        const std::size_t src = bytes.find(body + "img");
        ASSERT_NE(src, std::string::npos);
        const std::size_t start = src + body.size();
        const std::string picture = bytes.substr(start, bytes.find('\'', start) - start);
        EXPECT_TRUE(std::filesystem::exists(out / picture)) << picture;
    }
}

TEST(Folheto, CancellingTheSaveShowsNothing)
{
    Scripted s;
    RecipeProgram carrier;
    selfexec::Tfr_prin window(s.services(), qtPath(carrier.program));
    window.show();
    s.dialogs.saveFileNext(std::nullopt);
    window.bt_salvarClick();
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
    EXPECT_TRUE(s.dialogs.allAnswersUsed());
}

TEST(Folheto, DecoratedPageCarriesScriptTitlePictureAndCredits)
{
    const std::string page = selfexec::decorateHtml(
        "<HTML><HEAD><TITLE></TITLE></HEAD><BODY>x</BODY></HTML>", "img42.jpg");
    EXPECT_TRUE(page.starts_with(
        "<HTML><HEAD><script language=\"JavaScript\">function receitaclick()"
        "{ if (event.button==2) { window.alert('Panelume\\n\\nZelvaro Software. "));
    EXPECT_NE(page.find("Que Deus o aben\xE7oe e o guarde!"), std::string::npos); // Windows-1252
    EXPECT_NE(page.find("') } }</script><TITLE>Receita em HTML - Panelume</TITLE></HEAD>"
                        "<BODY OnMouseDown=receitaclick()><img src='img42.jpg'><br></img>x<br><hr"),
              std::string::npos);
}

TEST(Folheto, PrintingAsksAndLeavesTheTextAsItWas)
{
    Scripted s;
    RecipeProgram carrier;
    TempDir pdfs;
    qputenv("PANELUME_PRINT_TO_PDF", pdfs.path().c_str());
    selfexec::Tfr_prin window(s.services(), qtPath(carrier.program));
    window.show();
    auto *re1 = window.findChild<platform::RichEdit *>(QStringLiteral("re1"));
    const QString before = re1->plainTextCrLf();

    s.dialogs.answerNext(platform::Dialogs::Answer::No);
    window.bt_printClick();
    EXPECT_TRUE(std::filesystem::is_empty(pdfs.path()));

    s.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    window.Imprimir1Click();
    qunsetenv("PANELUME_PRINT_TO_PDF");
    EXPECT_TRUE(std::filesystem::exists(pdfs / "Panelume :: Receita Autoexecutável.pdf"));
    EXPECT_EQ(re1->plainTextCrLf(), before);
    EXPECT_EQ(s.dialogs.prompts()[0].text, QStringLiteral("Deseja Imprimir esta receita?"));
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
}

TEST(Folheto, PrintingWithoutAPrinterOffersAPdfFile)
{
    if (platform::printerAvailable()) {
        GTEST_SKIP() << "this machine has a printer; no job is sent to it";
    }
    const QByteArray before = qgetenv("PANELUME_PRINT_TO_PDF");
    qunsetenv("PANELUME_PRINT_TO_PDF");
    Scripted s;
    RecipeProgram carrier;
    TempDir out;
    selfexec::Tfr_prin window(s.services(), qtPath(carrier.program));
    window.show();
    s.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    s.dialogs.saveFileNext(qtPath(out / "receita"));
    window.bt_printClick();
    if (!before.isEmpty()) {
        qputenv("PANELUME_PRINT_TO_PDF", before);
    }
    EXPECT_TRUE(readBytes(out / "receita.pdf").starts_with("%PDF"));
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
    EXPECT_TRUE(s.dialogs.allAnswersUsed());

    // Cancelling the file dialog prints nothing and says nothing.
    s.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    s.dialogs.saveFileNext(std::nullopt);
    qunsetenv("PANELUME_PRINT_TO_PDF");
    window.bt_printClick();
    if (!before.isEmpty()) {
        qputenv("PANELUME_PRINT_TO_PDF", before);
    }
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
}

TEST(Folheto, TheLogoOpensTheMakersAddress)
{
    Scripted s;
    RecipeProgram carrier;
    selfexec::Tfr_prin window(s.services(), qtPath(carrier.program));
    window.show();
    QTest::mouseClick(window.findChild<QLabel *>(QStringLiteral("img_powered")), Qt::LeftButton);
    ASSERT_EQ(s.desktop.opened.size(), 1);
    EXPECT_TRUE(s.desktop.opened[0].startsWith(QStringLiteral("http")));
}

TEST(FolhetoProgram, TheRealProgramReadsItsOwnPayload)
{
    // The shipped program holds the container's marker text in its own code; the recipe
    // appended behind it must still be found.
    RecipeProgram carrier;
    const auto program = carrier.dir / "copia";
    std::filesystem::copy_file(std::filesystem::path(PANELUME_BIN_DIR) / "Folheto", program);
    testsupport::TestServices ts{carrier.dir.path()};
    const funclib::TFuncLib f{ts.services()};
    ASSERT_EQ(container::addFile("pnlm_img1", carrier.dir / "p.jpg", program), Added);
    ASSERT_EQ(container::addFile("pnlm_rtf1", carrier.dir / "r.rtf", program), Added);
    EXPECT_TRUE(
        f.getFileFromBinaryFile("pnlm_rtf1", qtPath(program), qtPath(carrier.dir / "out.rtf")));
    EXPECT_EQ(readBytes(carrier.dir / "out.rtf"), recipeRtf);

    // Started for real, on a virtual screen where there is one, it stays up showing the
    // recipe until it is closed.
    TempDir temporary; // what the program extracts goes here, and goes with the test
    const bool xvfb = ::access("/usr/bin/xvfb-run", X_OK) == 0;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setpgid(0, 0); // one group, ended together with the virtual screen
        ::setenv("TMPDIR", temporary.path().c_str(), 1);
        if (xvfb) {
            ::unsetenv("QT_QPA_PLATFORM");
            // NOTE: libxkbcommon-x11 (Debian 12) hands strndup a buffer shorter than the
            // length it names; AddressSanitizer's strndup check flags that inside the X11
            // platform plugin, which is not ours to mend.
            const char *asan = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan != nullptr ? asan : "")
                                        + (asan != nullptr && *asan != '\0' ? ":" : "")
                                        + "intercept_strndup=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
            ::execl("/usr/bin/xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
                    program.c_str(), static_cast<char *>(nullptr));
        } else {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        }
        ::_exit(127);
    }
    // The recipe's text, taken out of the program into a folder of its own.
    const auto extracted = [&temporary] {
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(temporary.path(), ec), end;
             !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".rtf"
                && it->path().parent_path().filename().string().starts_with("folheto-")) {
                return true;
            }
        }
        return false;
    };
    // A loaded machine may take long to start a virtual screen: wait for the recipe, then
    // make sure the program is still up a moment later.
    int status = 0;
    pid_t ended = 0;
    bool shown = false;
    for (int i = 0; i < 300 && ended == 0 && !shown; ++i) {
        ::usleep(100 * 1000);
        ended = ::waitpid(child, &status, WNOHANG);
        shown = extracted();
    }
    EXPECT_TRUE(shown);
    for (int i = 0; i < 10 && ended == 0; ++i) {
        ::usleep(100 * 1000);
        ended = ::waitpid(child, &status, WNOHANG);
    }
    EXPECT_EQ(ended, 0) << "the program ended early, status " << status;
    ::kill(-child, SIGTERM);
    ::waitpid(child, &status, 0);
}

} // namespace
