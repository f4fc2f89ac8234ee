// The real writer on a virtual screen: started as the viewer starts it, a recipe typed in
// with the keyboard and saved, then found in the index with the viewer's reload notice.
// The test runs itself again under xvfb-run; the inner run starts the program and types.

#include "support/TempDir.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib defines macros (None, True, Bool) that clash with GoogleTest's names.
#include "support/X11Input.h"

namespace fs = std::filesystem;
using testsupport::readBytes;

namespace {

using testsupport::selfPath;

constexpr const char *innerVariable = "PANELUME_WRITER_E2E_HOME";

// The program's top-level window: the one whose name holds the writer's caption.
Window findWindow(Display *display, Window parent, const char *title)
{
    Window root = 0;
    Window up = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char *name = nullptr;
        XWindowAttributes attributes{};
        const bool shown = XGetWindowAttributes(display, children[i], &attributes) != 0
                           && attributes.map_state == IsViewable;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (shown && std::string(name).find(title) != std::string::npos) {
                found = children[i];
            }
            XFree(name);
        }
        if (found == 0) {
            found = findWindow(display, children[i], title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Inside the virtual screen: start the writer, type a recipe, save it.
void typeARecipe(const fs::path &home)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("PANELUME_HOME", home.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        const std::string program = std::string(PANELUME_BIN_DIR) + "/Devoduvi";
        ::execl(program.c_str(), program.c_str(), "from_pnlm", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window window = 0;
    for (int i = 0; i < 300 && window == 0; ++i) {
        ::usleep(100 * 1000);
        window = findWindow(display, DefaultRootWindow(display), "Pluvarte");
    }
    ASSERT_NE(window, 0u) << "the writer's window never appeared";
    // Without a window manager nobody gives the window the keyboard: the test does, as a
    // click on it would.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    ::usleep(1500 * 1000); // a moment for the focus to arrive

    testsupport::writeNewRecipe(display, window, "torta de limao", "Tortas");

    // The save ends with the reload message, written after the index: the writer is ended
    // only once both are there, or a slow save would be cut short before its message.
    const fs::path index = home / "dados/rdg/index.rdg";
    const fs::path message = home / "dados/cfg/escritor_msg.var";
    bool saved = false;
    for (int i = 0; i < 200 && !saved; ++i) {
        ::usleep(100 * 1000);
        saved = readBytes(index).find("[recName];Torta de Limao;") != std::string::npos
                && fs::exists(message);
    }
    EXPECT_TRUE(saved) << readBytes(index);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the writer ended early";
    ::kill(child, SIGTERM);
    ::waitpid(child, &status, 0);
    XCloseDisplay(display);
}

TEST(WriterEndToEnd, ARecipeTypedInTheRealWriterReachesTheIndex)
{
    if (const char *home = std::getenv(innerVariable); home != nullptr) {
        typeARecipe(home);
        return;
    }
    if (::access("/usr/bin/xvfb-run", X_OK) != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    // A copy of the demo notebook the build laid out beside the programs.
    testsupport::TempDir home;
    const fs::path demo = fs::path(PANELUME_BIN_DIR) / "dados";
    ASSERT_TRUE(fs::exists(demo / "rdg/index.rdg"));
    fs::copy(demo, home / "dados", fs::copy_options::recursive);
    const std::string before = readBytes(home / "dados/rdg/index.rdg");
    fs::remove(home / "dados/cfg/escritor_msg.var");

    const std::string command = "env " + std::string(innerVariable) + "='" + home.path().string()
                                + "' ASAN_OPTIONS=intercept_strndup=0 /usr/bin/xvfb-run -a -s "
                                  "'-screen 0 1280x1024x24' '"
                                + selfPath() + "' --gtest_filter=WriterEndToEnd.* >'"
                                + (home / "inner.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readBytes(home / "inner.log");

    const std::string after = readBytes(home / "dados/rdg/index.rdg");
    EXPECT_EQ(after.substr(0, before.size()), before); // appended, nothing else touched
    const std::string added = after.substr(std::min(before.size(), after.size()));
    EXPECT_TRUE(added.starts_with("[recName];Torta de Limao;\r\n[catName];Tortas;\r\n"
                                  "[OBJ];[IMAGE];semilustracao.jpg;2;10;real;real;\r\n"
                                  "[OBJ];[RICHTEXT];rt_tortadelimao1;0;"))
        << added;
    EXPECT_TRUE(added.ends_with(";pagewidth;textheight;\r\n")) << added;
    EXPECT_TRUE(fs::exists(home / "dados/rdg/rtf/rt_tortadelimao1.rtf"));
    EXPECT_EQ(readBytes(home / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");
}

} // namespace
