// The real viewer on a copy of the demo notebook, on a virtual screen: arrow keys turn the
// pages, the search row finds a recipe and opens the notebook at it, and a reload message
// written as the writer writes it makes the viewer reload. The viewer reports each rendering
// to the file named by PANELUME_PAGE_LOG; keys and clicks reach it through the X server's
// test extension, loaded at run time (the test is skipped without it or without xvfb-run).

#include "support/TempDir.h"

#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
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

bool waitFor(const std::function<bool()> &done, std::chrono::seconds limit = 60s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

std::string lastLine(const fs::path &file)
{
    std::string text = fs::exists(file) ? readBytes(file) : std::string();
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

TEST(VedudozoProgram, TurnsPagesSearchesAndReloadsOnAVirtualScreen)
{
    XTest x;
    if (::access("/usr/bin/xvfb-run", X_OK) != 0 || !x.load()) {
        GTEST_SKIP() << "no xvfb-run or no X test extension";
    }
    testsupport::TempDir home;
    fs::copy(fs::path(PANELUME_BIN_DIR) / "dados", home / "dados", fs::copy_options::recursive);
    fs::remove(home / "dados/rdg/search.rdg");
    fs::create_directories(home / "pdf");
    const fs::path log = home / "pages.log";
    const fs::path displayFile = home / "display";
    const std::string program = (fs::path(PANELUME_BIN_DIR) / "Vedudozo").string();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setpgid(0, 0); // one group, ended together with the virtual screen
        ::setenv("PANELUME_HOME", home.path().c_str(), 1);
        ::setenv("PANELUME_PAGE_LOG", log.c_str(), 1);
        ::setenv("PANELUME_PRINT_TO_PDF", (home / "pdf").c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        const char *asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan != nullptr ? asan : "")
                                    + (asan != nullptr && *asan != '\0' ? ":" : "")
                                    + "intercept_strndup=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        const std::string script = "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > '"
                                   + displayFile.string() + ".tmp' && mv '" + displayFile.string()
                                   + ".tmp' '" + displayFile.string() + "' && exec \"$0\"";
        ::execl("/usr/bin/xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "/bin/sh",
                "-c", script.c_str(), program.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // The connection goes before the server does: Xlib ends the process on a lost server.
    struct EndGroup
    {
        pid_t group;
        XTest &x;
        ~EndGroup()
        {
            if (x.display != nullptr) {
                x.closeDisplay(std::exchange(x.display, nullptr));
            }
            ::kill(-group, SIGTERM);
            int status = 0;
            ::waitpid(group, &status, 0);
        }
    } endGroup{child, x};

    // The search index is built at start, before the cover replaces the loading window.
    ASSERT_TRUE(waitFor([&] { return fs::exists(home / "dados/rdg/search.rdg"); }, 120s));
    ASSERT_TRUE(waitFor([&] { return fs::exists(displayFile); }, 20s));
    const std::string where = readBytes(displayFile);
    const std::size_t newline = where.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string display = where.substr(0, newline);
    std::string authority = where.substr(newline + 1);
    authority.erase(authority.find_last_not_of('\n') + 1);
    ::setenv("XAUTHORITY", authority.c_str(), 1);
    x.display = x.openDisplay(display.c_str());
    ASSERT_NE(x.display, nullptr) << display;

    // The cover stands in the middle of the screen: Enter on it opens the notebook at its
    // first pages.
    std::this_thread::sleep_for(1500ms);
    x.click(640, 512);
    x.key("Return");
    ASSERT_TRUE(waitFor([&] { return lastLine(log) == "0\t\t"; }, 30s)) << lastLine(log);

    const auto pageIs = [&](const std::string &page) {
        return waitFor([&] { return lastLine(log).starts_with(page + '\t'); }, 20s);
    };
    // The first rendering comes just before the window shows: give it a moment, and the
    // pointer and the focus (a click on the empty left page).
    std::this_thread::sleep_for(700ms);
    x.click(244 + 300, 260 + 100);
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

    // The search row of the index (the notebook is centred: 792 by 504 on 1280 by 1024).
    x.click(244 + 501, 260 + 34);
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

} // namespace
