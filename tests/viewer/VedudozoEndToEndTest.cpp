// The real viewer on a copy of the demo notebook, on a virtual screen: arrow keys turn the
// pages, the search row finds a recipe and opens the notebook at it, and a reload message
// written as the writer writes it makes the viewer reload. The viewer reports each rendering
// to the file named by PANELUME_PAGE_LOG; keys and clicks reach it through the X server's
// test extension, loaded at run time (the test is skipped without it or without xvfb-run).

#include "support/NamedCase.h"
#include "support/PageLog.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"
#include "support/Wait.h"

#include "richtext/RtfReader.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace {

using testsupport::withUnixLineEndsTrimmed;

using testsupport::waitFor;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::PrintTo;
using testsupport::readBytes;
using testsupport::writeBytes;

// The few calls of libX11 and libXtst the test needs.
struct XTest
{
    void *x11 = nullptr;
    void *xtst = nullptr;
    void *display = nullptr;
    void *(*openDisplay)(const char *) = nullptr;
    int (*closeDisplay)(void *) = nullptr;
    unsigned long (*stringToKeysym)(const char *) = nullptr;
    unsigned char (*keysymToKeycode)(void *, unsigned long) = nullptr;
    int (*flush)(void *) = nullptr;
    int (*fakeKey)(void *, unsigned, int, unsigned long) = nullptr;
    int (*fakeMotion)(void *, int, int, int, unsigned long) = nullptr;
    int (*fakeButton)(void *, unsigned, int, unsigned long) = nullptr;

    bool load()
    {
        x11 = ::dlopen("libX11.so.6", RTLD_NOW);
        xtst = ::dlopen("libXtst.so.6", RTLD_NOW);
        if (x11 == nullptr || xtst == nullptr) {
            return false;
        }
        openDisplay = reinterpret_cast<decltype(openDisplay)>(::dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(::dlsym(x11, "XCloseDisplay"));
        stringToKeysym =
            reinterpret_cast<decltype(stringToKeysym)>(::dlsym(x11, "XStringToKeysym"));
        keysymToKeycode =
            reinterpret_cast<decltype(keysymToKeycode)>(::dlsym(x11, "XKeysymToKeycode"));
        flush = reinterpret_cast<decltype(flush)>(::dlsym(x11, "XFlush"));
        fakeKey = reinterpret_cast<decltype(fakeKey)>(::dlsym(xtst, "XTestFakeKeyEvent"));
        fakeMotion = reinterpret_cast<decltype(fakeMotion)>(::dlsym(xtst, "XTestFakeMotionEvent"));
        fakeButton = reinterpret_cast<decltype(fakeButton)>(::dlsym(xtst, "XTestFakeButtonEvent"));
        return openDisplay && closeDisplay && stringToKeysym && keysymToKeycode && flush && fakeKey
               && fakeMotion && fakeButton;
    }
    ~XTest()
    {
        if (display != nullptr) {
            closeDisplay(display);
        }
        // The libraries stay loaded: Xlib keeps handlers registered until the process ends.
    }
    void key(const char *name)
    {
        const unsigned char code = keysymToKeycode(display, stringToKeysym(name));
        fakeKey(display, code, 1, 0);
        flush(display);
        std::this_thread::sleep_for(30ms);
        fakeKey(display, code, 0, 0);
        flush(display);
        std::this_thread::sleep_for(150ms);
    }
    void type(std::string_view letters)
    {
        for (char c : letters) {
            const char name[2] = {c, '\0'};
            key(name);
        }
    }
    void click(int x, int y)
    {
        fakeMotion(display, -1, x, y, 0);
        flush(display);
        std::this_thread::sleep_for(100ms);
        fakeButton(display, 1, 1, 0);
        fakeButton(display, 1, 0, 0);
        flush(display);
        std::this_thread::sleep_for(300ms);
    }
};

std::string lastLine(const fs::path &file)
{
    return testsupport::lastPageLine(file);
}

struct Place
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Place &) const = default;
};

// Where the window of that name ("capa" or "caderno") was when it last showed, and how many
// times it showed.
std::pair<Place, int> lastShow(const fs::path &file, const std::string &name)
{
    const std::string text = fs::exists(file) ? readBytes(file) : std::string();
    Place place;
    int shows = 0;
    std::size_t at = 0;
    const std::string head = name + '\t';
    while ((at = text.find(head, at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            ++shows;
            std::sscanf(text.c_str() + at + head.size(), "%d\t%d\t%d\t%d", &place.x, &place.y,
                        &place.width, &place.height);
        }
        at += head.size();
    }
    return {place, shows};
}

// The real viewer on a virtual screen of the given size, over a copy of the demo notebook,
// with the X connection the test drives it through. Ended with its screen.
class ViewerOnScreen
{
public:
    // dialogScript: planned answers to the viewer's dialogs, one per line (empty: none).
    ViewerOnScreen(XTest &x, const std::string &screen, const std::string &dialogScript = {})
        : m_x(x)
    {
        if (!dialogScript.empty()) {
            writeBytes(home / "answers.txt", dialogScript);
        }
        fs::copy(fs::path(PANELUME_BIN_DIR) / "dados", home / "dados", fs::copy_options::recursive);
        fs::remove(home / "dados/rdg/search.rdg");
        fs::create_directories(home / "pdf");
        const std::string program = (fs::path(PANELUME_BIN_DIR) / "Vedudozo").string();
        const fs::path displayFile = home / "display";
        m_group = ::fork();
        if (m_group == 0) {
            ::setpgid(0, 0); // one group, ended together with the virtual screen
            ::setenv("PANELUME_HOME", home.path().c_str(), 1);
            ::setenv("PANELUME_PAGE_LOG", log.c_str(), 1);
            ::setenv("PANELUME_PRINT_TO_PDF", (home / "pdf").c_str(), 1);
            if (!dialogScript.empty()) {
                ::setenv("PANELUME_DIALOG_SCRIPT", (home / "answers.txt").c_str(), 1);
            }
            ::unsetenv("QT_QPA_PLATFORM");
            const char *asan = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan != nullptr ? asan : "")
                                        + (asan != nullptr && *asan != '\0' ? ":" : "")
                                        + "intercept_strndup=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
            const std::string script = "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > '"
                                       + displayFile.string() + ".tmp' && mv '"
                                       + displayFile.string() + ".tmp' '" + displayFile.string()
                                       + "' && exec \"$0\"";
            const std::string server = "-screen 0 " + screen;
            ::execl("/usr/bin/xvfb-run", "xvfb-run", "-a", "-s", server.c_str(), "/bin/sh", "-c",
                    script.c_str(), program.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        // The search index is built at start, before the cover replaces the loading window.
        started = m_group > 0
                  && waitFor([&] { return fs::exists(home / "dados/rdg/search.rdg"); }, 120s)
                  && waitFor([&] { return lastShow(log, "capa").second > 0; }, 30s)
                  && waitFor([&] { return fs::exists(displayFile); }, 20s);
        if (!started) {
            return;
        }
        const std::string where = readBytes(displayFile);
        const std::size_t newline = where.find('\n');
        std::string authority = where.substr(newline + 1);
        authority.erase(authority.find_last_not_of('\n') + 1);
        ::setenv("XAUTHORITY", authority.c_str(), 1);
        display = where.substr(0, newline);
        m_x.display = m_x.openDisplay(display.c_str());
        started = m_x.display != nullptr;
    }
    ~ViewerOnScreen()
    {
        // The connection goes before the server does: Xlib ends the process on a lost server.
        if (m_x.display != nullptr) {
            m_x.closeDisplay(std::exchange(m_x.display, nullptr));
        }
        if (m_group > 0) {
            ::kill(-m_group, SIGTERM);
            int status = 0;
            ::waitpid(m_group, &status, 0);
        }
    }

    // Enter on the cover opens the notebook at its first pages.
    bool openFromCover()
    {
        const Place cover = lastShow(log, "capa").first;
        std::this_thread::sleep_for(1s);
        m_x.click(cover.x + cover.width / 2, cover.y + cover.height / 2);
        m_x.key("Return");
        return waitFor([&] { return lastShow(log, "caderno").second > 0; }, 30s)
               && waitFor([&] { return lastLine(log) == "0\t\t"; }, 30s);
    }

    testsupport::TempDir home;
    const fs::path log = home / "pages.log";
    std::string display;
    bool started = false;

private:
    XTest &m_x;
    pid_t m_group = -1;
};

bool canRun(XTest &x)
{
    return ::access("/usr/bin/xvfb-run", X_OK) == 0 && x.load();
}

TEST(VedudozoProgram, TurnsPagesSearchesAndReloadsOnAVirtualScreen)
{
    XTest x;
    if (!canRun(x)) {
        GTEST_SKIP() << "no xvfb-run or no X test extension";
    }
    ViewerOnScreen viewer(x, "1280x1024x24");
    ASSERT_TRUE(viewer.started);
    const fs::path &home = viewer.home.path();
    const fs::path &log = viewer.log;
    ASSERT_TRUE(viewer.openFromCover()) << lastLine(log);
    const Place notebook = lastShow(log, "caderno").first;

    const auto pageIs = [&](const std::string &page) {
        return waitFor([&] { return lastLine(log).starts_with(page + '\t'); }, 20s);
    };
    // The pointer and the focus: a click on the empty left page.
    std::this_thread::sleep_for(700ms);
    x.click(notebook.x + 300, notebook.y + 100);
    for (int i = 0; i < 3; ++i) {
        x.key("Right");
    }
    ASSERT_TRUE(pageIs("3")) << lastLine(log);
    EXPECT_EQ(lastLine(log), "3\tArroz de Pato\tArroz Doce");
    x.key("Up");
    EXPECT_TRUE(pageIs("13")) << lastLine(log);
    x.key("Down");
    EXPECT_TRUE(pageIs("3")) << lastLine(log);
    x.key("Left");
    x.key("Left");
    ASSERT_TRUE(pageIs("1")) << lastLine(log);

    // The search row of the index page.
    x.click(notebook.x + 501, notebook.y + 34);
    x.type("feijoada");
    x.key("Return");
    std::this_thread::sleep_for(1s);
    x.key("Return"); // the first result, focused
    EXPECT_TRUE(waitFor([&] { return lastLine(log).find("Feijoada") != std::string::npos; }, 20s))
        << lastLine(log);

    // The writer adds a recipe and renames its message into place.
    const std::string block =
        text::utf8ToCp1252("[recName];Bolo de Teste Ponta a Ponta;\r\n[catName];Bolos;\r\n"
                           "[OBJ];[IMAGE];semilustracao.jpg;0;0;real;real;\r\n"
                           "[OBJ];[RICHTEXT];teste_ponta;0;100;pagewidth;textheight;\r\n");
    writeBytes(home / "dados/rdg/rtf/teste_ponta.rtf", "{\\rtf1 Massa de teste}");
    writeBytes(home / "dados/rdg/index.rdg", readBytes(home / "dados/rdg/index.rdg") + block);
    const std::string before = readBytes(log);
    writeBytes(home / "dados/cfg/msg.tmp", "RELOAD ALL\r\n");
    fs::rename(home / "dados/cfg/msg.tmp", home / "dados/cfg/escritor_msg.var");
    EXPECT_TRUE(waitFor(
        [&] {
            return readBytes(home / "dados/rdg/search.rdg").find("Bolo de Teste Ponta a Ponta")
                       != std::string::npos
                   && readBytes(home / "dados/cfg/escritor_msg.var") == "\r\n";
        },
        30s));
    EXPECT_TRUE(waitFor([&] { return readBytes(log).size() > before.size(); }, 10s));
}

TEST(VedudozoProgram, TheOpenedBookTakesTheArrowKeysUntilAFieldIsTypedIn)
{
    XTest x;
    if (!canRun(x)) {
        GTEST_SKIP() << "no xvfb-run or no X test extension";
    }
    ViewerOnScreen viewer(x, "1280x1024x24");
    ASSERT_TRUE(viewer.started);
    const fs::path &log = viewer.log;
    // As a new user does it: Enter on the cover, then Right, Right, touching nothing else.
    ASSERT_TRUE(viewer.openFromCover()) << lastLine(log);
    x.key("Right");
    x.key("Right");
    ASSERT_TRUE(waitFor([&] { return lastLine(log).starts_with("2\t"); }, 20s)) << lastLine(log);
    x.key("Left");
    ASSERT_TRUE(waitFor([&] { return lastLine(log).starts_with("1\t"); }, 20s)) << lastLine(log);

    // Typing in the index page's search field, the arrows move the caret, not the pages.
    const Place notebook = lastShow(log, "caderno").first;
    x.click(notebook.x + 501, notebook.y + 34);
    x.type("ab");
    x.key("Left");
    x.key("Left");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(lastLine(log).starts_with("1\t")) << lastLine(log);

    // The windows' captions are their own: the platform appends nothing to them.
    if (::access("/usr/bin/xwininfo", X_OK) == 0) {
        ::setenv("DISPLAY", viewer.display.c_str(), 1);
        const auto tree = testsupport::runProgram("/usr/bin/xwininfo", {"-root", "-tree"});
        ASSERT_EQ(tree.exitCode, 0) << tree.err;
        // The desk's caption, whole: a suffix would follow it inside the quotes.
        EXPECT_NE(tree.out.find("\"Zezi Zivever\""), std::string::npos) << tree.out;
    }
}

// The book, as a user reaches it: Tab to "imprimir caderno..." on the index page, Space,
// Space to untick the first category, Enter to print (PANELUME_PRINT_TO_PDF takes the job).
TEST(VedudozoProgram, PrintsTheNotebookAsABookFromTheIndexPageWithTheKeyboard)
{
    XTest x;
    if (!canRun(x)) {
        GTEST_SKIP() << "no xvfb-run or no X test extension";
    }
    ViewerOnScreen viewer(x, "1280x1024x24");
    ASSERT_TRUE(viewer.started);
    const fs::path &log = viewer.log;
    ASSERT_TRUE(viewer.openFromCover()) << lastLine(log);
    x.key("Right");
    ASSERT_TRUE(waitFor([&] { return lastLine(log).starts_with("1\t"); }, 20s)) << lastLine(log);
    x.key("Tab"); // the search field
    x.key("Tab"); // the book's button
    x.key("space");
    std::this_thread::sleep_for(1s);
    x.key("space"); // "Sopas", the notebook's first category
    x.key("Return");
    const fs::path book = viewer.home / "pdf/Caderno de receitas.pdf";
    ASSERT_TRUE(waitFor([&] { return fs::exists(book); }, 60s));
    if (::access("/usr/bin/pdftotext", X_OK) == 0) {
        const auto text = testsupport::runProgram("/usr/bin/pdftotext", {book.string(), "-"});
        EXPECT_NE(text.out.find("Bolo de Fub"), std::string::npos);
        EXPECT_EQ(text.out.find("Sopas"), std::string::npos);
    }
}

TEST(VedudozoProgram, ExportsARecipeProgramThatShowsTheRecipeByItself)
{
    XTest x;
    const fs::path bin = PANELUME_BIN_DIR;
    if (!canRun(x) || ::access((bin / "x11_copy_text").c_str(), X_OK) != 0) {
        GTEST_SKIP() << "no xvfb-run, no X test extension or no X11 client library";
    }
    testsupport::TempDir out;
    const fs::path program = out / "acorda.exe";
    // The save dialog gets the name, the success question a Yes (the program is then run).
    ViewerOnScreen viewer(x, "1280x1024x24", "save " + (out / "acorda").string() + "\nyes\n");
    ASSERT_TRUE(viewer.started);
    ASSERT_TRUE(viewer.openFromCover()) << lastLine(viewer.log);
    const Place notebook = lastShow(viewer.log, "caderno").first;
    std::this_thread::sleep_for(700ms);
    x.click(notebook.x + 300, notebook.y + 100);
    x.key("Right");
    x.key("Right");
    ASSERT_TRUE(waitFor([&] { return lastLine(viewer.log).starts_with("2\t"); }, 20s));
    ASSERT_TRUE(lastLine(viewer.log).starts_with("2\tAçorda Alentejana\t")) << lastLine(viewer.log);

    // "exportar..." under the left page, then the menu's first item: the recipe program.
    const Place button = lastShow(viewer.log, "bt_exportar_Left").first;
    ASSERT_GT(button.width, 0);
    x.click(button.x + button.width / 2, button.y + button.height / 2);
    x.key("Down");
    x.key("Return");
    ASSERT_TRUE(waitFor([&] { return ::access(program.c_str(), X_OK) == 0; }, 30s));

    ::setenv("DISPLAY", viewer.display.c_str(), 1);
    const auto shown = testsupport::runProgram((bin / "x11_copy_text").string(),
                                               {"Receita Autoexecutável", program.string()});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const std::string expected =
        richtext::rtfToPlainText(readBytes(bin / "dados/rdg/rtf/acorda_alentejana.rtf"))
            .toStdString();
    ASSERT_NE(expected.find("Açorda"), std::string::npos);
    EXPECT_EQ(withUnixLineEndsTrimmed(shown.out), withUnixLineEndsTrimmed(expected));
}

struct ScreenCase
{
    const char *name;
    const char *screen;
    Place cover;    // size only
    Place notebook; // size only
};

const ScreenCase screenCases[] = {
    {"screen_1024x768", "1024x768x24", {0, 0, 450, 650}, {0, 0, 1000, 700}},
    {"screen_1280x1024", "1280x1024x24", {0, 0, 375, 493}, {0, 0, 792, 504}},
};

class CoverOnScreen : public ::testing::TestWithParam<ScreenCase>
{
};
INSTANTIATE_TEST_SUITE_P(Viewer, CoverOnScreen, ::testing::ValuesIn(screenCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(CoverOnScreen, OpensTheNotebookBesideItAndComesBackToItsPlace)
{
    XTest x;
    if (!canRun(x)) {
        GTEST_SKIP() << "no xvfb-run or no X test extension";
    }
    const ScreenCase &c = GetParam();
    ViewerOnScreen viewer(x, c.screen);
    ASSERT_TRUE(viewer.started);
    const Place cover = lastShow(viewer.log, "capa").first;
    EXPECT_EQ(cover.width, c.cover.width);
    EXPECT_EQ(cover.height, c.cover.height);

    ASSERT_TRUE(viewer.openFromCover()) << lastLine(viewer.log);
    const Place notebook = lastShow(viewer.log, "caderno").first;
    EXPECT_EQ(notebook.width, c.notebook.width);
    EXPECT_EQ(notebook.height, c.notebook.height);
    EXPECT_EQ(notebook.x, cover.x - 241);
    EXPECT_EQ(notebook.y, cover.y);

    // Left from page 0 closes the notebook; the cover comes back where it was.
    std::this_thread::sleep_for(700ms);
    x.click(notebook.x + 300, notebook.y + 100);
    x.key("Left");
    ASSERT_TRUE(waitFor([&] { return lastShow(viewer.log, "capa").second == 2; }, 20s));
    EXPECT_EQ(lastShow(viewer.log, "capa").first, cover);
}

} // namespace
