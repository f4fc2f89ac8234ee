// The real viewer and the real writer on one copy of the demo notebook, on one virtual
// screen: a recipe typed into the writer and saved makes the running viewer reload, and the
// viewer's search then finds the new recipe and opens the notebook at it. The test runs
// itself again under xvfb-run; the inner run starts both programs. The viewer reports each
// rendering to the file named by PANELUME_PAGE_LOG. The writer gets its keys as its own
// end-to-end test sends them; the viewer gets clicks and keys through the X server's test
// extension, loaded at run time (the test is skipped without it or without xvfb-run).

#include "support/PageLog.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros (None, True, Bool) that clash with GoogleTest's names.
#include "support/X11Input.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::readBytes;

namespace {

using testsupport::waitFor;

using testsupport::selfPath;
using testsupport::sendKey;
using testsupport::typeText;

constexpr const char *innerVariable = "PANELUME_WRITER_VIEWER_E2E_HOME";

// The few calls of libXtst the test needs: real pointer and keyboard events.
struct XTest
{
    void *library = nullptr;
    int (*fakeKey)(Display *, unsigned, int, unsigned long) = nullptr;
    int (*fakeMotion)(Display *, int, int, int, unsigned long) = nullptr;
    int (*fakeButton)(Display *, unsigned, int, unsigned long) = nullptr;

    bool load()
    {
        library = ::dlopen("libXtst.so.6", RTLD_NOW);
        if (library == nullptr) {
            return false;
        }
        fakeKey = reinterpret_cast<decltype(fakeKey)>(::dlsym(library, "XTestFakeKeyEvent"));
        fakeMotion =
            reinterpret_cast<decltype(fakeMotion)>(::dlsym(library, "XTestFakeMotionEvent"));
        fakeButton =
            reinterpret_cast<decltype(fakeButton)>(::dlsym(library, "XTestFakeButtonEvent"));
        return fakeKey != nullptr && fakeMotion != nullptr && fakeButton != nullptr;
    }
    void key(Display *display, KeySym symbol) const
    {
        const unsigned code = XKeysymToKeycode(display, symbol);
        fakeKey(display, code, 1, 0);
        XFlush(display);
        std::this_thread::sleep_for(30ms);
        fakeKey(display, code, 0, 0);
        XFlush(display);
        std::this_thread::sleep_for(150ms);
    }
    void type(Display *display, std::string_view lowerCase) const
    {
        for (char c : lowerCase) {
            key(display, c == ' ' ? XK_space : static_cast<KeySym>(c));
        }
    }
    void click(Display *display, int x, int y) const
    {
        fakeMotion(display, -1, x, y, 0);
        XFlush(display);
        std::this_thread::sleep_for(100ms);
        fakeButton(display, 1, 1, 0);
        fakeButton(display, 1, 0, 0);
        XFlush(display);
        std::this_thread::sleep_for(300ms);
    }
};

std::string lastLine(const fs::path &file)
{
    return testsupport::lastPageLine(file);
}

// How many renderings the page log tells (the lines of windows shown aside).
int renderings(const fs::path &log)
{
    int count = 0;
    const std::string text = readBytes(log);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + start, end - start);
        if (!line.empty() && !line.starts_with("capa\t") && !line.starts_with("caderno\t")
            && !line.starts_with("bt_")) {
            ++count;
        }
        start = end + 1;
    }
    return count;
}

// The shown windows named the title (or whose name holds it, unless exact), from the top of
// the stack down. Qt appends the program's display name to a window's own title, so only
// the viewer's windows titled "Panelume" (the notebook, the cover) are named so exactly.
void shownWindows(Display *display, Window parent, const char *title, bool exact,
                  std::vector<Window> &found)
{
    Window root = 0;
    Window up = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return;
    }
    for (unsigned i = count; i > 0; --i) {
        const Window child = children[i - 1];
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, child, &attributes) == 0
            || attributes.map_state != IsViewable) {
            continue;
        }
        char *name = nullptr;
        if (XFetchName(display, child, &name) != 0 && name != nullptr) {
            const std::string named(name);
            if (exact ? named == title : named.find(title) != std::string::npos) {
                found.push_back(child);
            }
            XFree(name);
        }
        shownWindows(display, child, title, exact, found);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

Window findWindow(Display *display, const char *title, bool exact = false)
{
    std::vector<Window> found;
    shownWindows(display, DefaultRootWindow(display), title, exact, found);
    return found.empty() ? 0 : found.front();
}

int widthOf(Display *display, Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return attributes.width;
}

// The open notebook: of the viewer's windows named "Panelume", the widest (the cover, should
// it still show, is narrower).
Window findNotebook(Display *display)
{
    std::vector<Window> found;
    shownWindows(display, DefaultRootWindow(display), "Panelume", true, found);
    Window widest = 0;
    for (const Window window : found) {
        if (widest == 0 || widthOf(display, window) > widthOf(display, widest)) {
            widest = window;
        }
    }
    return widest;
}

struct Place
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Place placeOf(Display *display, Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    Place place{0, 0, attributes.width, attributes.height};
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &place.x, &place.y,
                          &child);
    return place;
}

pid_t start(const fs::path &home, const fs::path &pageLog, const char *program,
            const char *argument)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("PANELUME_HOME", home.c_str(), 1);
        ::setenv("PANELUME_PAGE_LOG", pageLog.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        const std::string path = std::string(PANELUME_BIN_DIR) + "/" + program;
        ::execl(path.c_str(), path.c_str(), argument, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    return child;
}

struct EndProcess
{
    pid_t pid;
    ~EndProcess()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
};

struct CloseDisplay
{
    Display *display;
    ~CloseDisplay() { XCloseDisplay(display); }
};

// Starts the viewer and waits until it shows its notebook at the index; an invalid pid
// (and a failed assertion) otherwise.
pid_t startViewerOnNotebook(const XTest &x, Display *display, const fs::path &home,
                            const fs::path &log)
{
    const pid_t viewer = start(home, log, "Vedudozo", nullptr);
    EXPECT_GT(viewer, 0);
    // The viewer opens either on its notebook or on its cover (the narrower window named
    // "Panelume"), where Enter opens the notebook.
    constexpr int coverWidthAtMost = 500;
    const auto notebookShown = [&] {
        const Window notebook = findNotebook(display);
        return notebook != 0 && widthOf(display, notebook) > coverWidthAtMost
               && !lastLine(log).empty();
    };
    for (int attempt = 0; attempt < 40 && !waitFor(notebookShown, 3s); ++attempt) {
        if (const Window cover = findWindow(display, "Panelume", true);
            cover != 0 && widthOf(display, cover) <= coverWidthAtMost) {
            XSetInputFocus(display, cover, RevertToParent, CurrentTime);
            XFlush(display);
            std::this_thread::sleep_for(300ms);
            x.key(display, XK_Return);
        }
    }
    EXPECT_TRUE(waitFor([&] { return lastLine(log) == "0\t\t"; }, 30s)) << lastLine(log);
    return viewer;
}

// The writer's window, shown and given the keyboard; 0 when it never appeared.
Window writerWindow(Display *display)
{
    Window window = 0;
    if (!waitFor(
            [&] {
                window = findWindow(display, "Pluvarte");
                return window != 0;
            },
            30s)) {
        return 0;
    }
    // Without a window manager nobody gives the window the keyboard: the test does, as a
    // click on it would.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(1500ms);
    return window;
}

// The viewer's search in the index's search row, then the only result opened: true when
// the viewer shows the recipe named `shown`.
bool findInViewer(const XTest &x, Display *display, const fs::path &log, const char *word,
                  const char *shown)
{
    // The notebook gets the keyboard (a click on its left page), turns to the index and
    // searches in the index's search row.
    const Window notebook = findNotebook(display);
    if (notebook == 0) {
        return false;
    }
    const Place at = placeOf(display, notebook);
    XSetInputFocus(display, notebook, RevertToParent, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(500ms);
    x.click(display, at.x + 300, at.y + 100);
    x.key(display, XK_Right);
    EXPECT_TRUE(waitFor([&] { return lastLine(log).starts_with("1\t"); }, 20s)) << lastLine(log);
    std::this_thread::sleep_for(500ms);
    x.click(display, at.x + at.width / 2 + 105, at.y + 34);
    x.type(display, word);
    x.key(display, XK_Return);
    std::this_thread::sleep_for(1s);
    x.key(display, XK_Return); // the only result, focused
    return waitFor([&] { return lastLine(log).find(shown) != std::string::npos; }, 20s);
}

// Inside the virtual screen: the viewer open on its notebook and the writer started beside
// it, given the keyboard and driven by `useWriter`, then ended; once the viewer has taken
// the writer's reload message (`reloaded`), its search for `word` must show the recipe
// `shown`.
void changeInWriterThenSearch(const fs::path &home,
                              const std::function<void(Display *, Window)> &useWriter,
                              const std::function<bool()> &reloaded, const char *word,
                              const char *shown)
{
    XTest x;
    ASSERT_TRUE(x.load());
    const fs::path log = home / "pages.log";
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const CloseDisplay closeDisplay{display};
    // A window may go between listing it and asking about it (the loading window does):
    // such an error is no reason to end the test, which Xlib's default handler would do.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const EndProcess viewer{startViewerOnNotebook(x, display, home, log)};
    ASSERT_GT(viewer.pid, 0);
    ASSERT_FALSE(::testing::Test::HasFailure());

    const fs::path message = home / "dados/cfg/escritor_msg.var";
    const int renderedBefore = renderings(log);
    {
        const EndProcess writer{start(home, home / "writer.log", "Devoduvi", "from_pnlm")};
        ASSERT_GT(writer.pid, 0);
        const Window window = writerWindow(display);
        ASSERT_NE(window, 0u) << "the writer's window never appeared";
        useWriter(display, window);
        // An assertion that failed in `useWriter` ended only that call.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        // A change ends with the reload message, written after the index and the search
        // index: the writer is ended (below) only once the message exists, which only the
        // writer makes (the viewer rewrites it, never creates it). Ending it as soon as the
        // index held the recipe cut a slow save short before its message.
        ASSERT_TRUE(waitFor([&] { return fs::exists(message); }, 20s))
            << "the writer left no reload message";
    }

    // The viewer empties the message, reloads and renders its pages again.
    ASSERT_TRUE(waitFor(
        [&] {
            return reloaded() && readBytes(message) == "\r\n" && renderings(log) > renderedBefore;
        },
        60s))
        << "message: [" << readBytes(message) << "], renderings " << renderings(log)
        << " (before the change " << renderedBefore << ")";
    EXPECT_TRUE(findInViewer(x, display, log, word, shown)) << lastLine(log);
}

// The writer saving a new recipe; the viewer, told to reload, rebuilds its search index.
void insertThenSearch(const fs::path &home)
{
    changeInWriterThenSearch(
        home,
        [&](Display *display, Window window) {
            testsupport::writeNewRecipe(display, window, "torta zefirina", "tortas");
            ASSERT_TRUE(waitFor(
                [&] {
                    return readBytes(home / "dados/rdg/index.rdg").find("[recName];Torta Zefirina;")
                           != std::string::npos;
                },
                20s))
                << "the writer did not save the recipe";
        },
        [&] {
            return readBytes(home / "dados/rdg/search.rdg").find("Torta Zefirina")
                       != std::string::npos
                   && readBytes(home / "dados/cfg/escritor_msg.var") == "\r\n";
        },
        "zefirina", "Torta Zefirina");
}

// The writer importing a file chosen in its file dialog (Ctrl+I, the path typed, Enter)
// until the index holds `recipeLine`; the viewer acts on the import's reload message.
void importThenSearch(const fs::path &home, const fs::path &file, const std::string &recipeLine,
                      const char *word, const char *shown)
{
    changeInWriterThenSearch(
        home,
        [&](Display *display, Window window) {
            sendKey(display, window, XK_i, ControlMask); // Importar receitas...
            Window dialog = 0;
            ASSERT_TRUE(waitFor(
                [&] {
                    dialog = findWindow(display, "Importar receitas");
                    return dialog != 0;
                },
                20s))
                << "the file dialog never appeared";
            XSetInputFocus(display, dialog, RevertToParent, CurrentTime);
            XFlush(display);
            std::this_thread::sleep_for(1s);
            typeText(display, dialog, file.string());
            std::this_thread::sleep_for(500ms);
            sendKey(display, dialog, XK_Return);
            // The first Enter may only close the completion list under the name.
            std::this_thread::sleep_for(1s);
            if (findWindow(display, "Importar receitas") == dialog) {
                sendKey(display, dialog, XK_Return);
            }
            ASSERT_TRUE(waitFor(
                [&] {
                    return readBytes(home / "dados/rdg/index.rdg").find(recipeLine)
                           != std::string::npos;
                },
                30s))
                << "the writer did not import the recipe";
        },
        [&] { return readBytes(home / "dados/cfg/escritor_msg.var") == "\r\n"; }, word, shown);
}

// Runs the test again on a virtual screen over a copy of the demo notebook, to which
// `setUp` may add files; the inner run finds the copy through innerVariable.
void runOnVirtualScreen(const char *filter, const std::function<void(const fs::path &)> &setUp,
                        const char *expectedShown)
{
    XTest x;
    if (::access("/usr/bin/xvfb-run", X_OK) != 0 || !x.load()) {
        GTEST_SKIP() << "no xvfb-run or no X test extension";
    }
    testsupport::TempDir home;
    const fs::path demo = fs::path(PANELUME_BIN_DIR) / "dados";
    ASSERT_TRUE(fs::exists(demo / "rdg/index.rdg"));
    fs::copy(demo, home / "dados", fs::copy_options::recursive);
    fs::remove(home / "dados/cfg/escritor_msg.var");
    setUp(home.path());

    const std::string command = "env " + std::string(innerVariable) + "='" + home.path().string()
                                + "' ASAN_OPTIONS=intercept_strndup=0 /usr/bin/xvfb-run -a -s "
                                  "'-screen 0 1280x1024x24' '"
                                + selfPath() + "' --gtest_filter=" + filter + " >'"
                                + (home / "inner.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << readBytes(home / "inner.log") << "\npages:\n"
        << readBytes(home / "pages.log");
    // The inner run got as far as the viewer showing the recipe.
    EXPECT_NE(lastLine(home / "pages.log").find(expectedShown), std::string::npos);
}

TEST(WriterAndViewerEndToEnd, ARecipeSavedInTheWriterIsFoundByTheRunningViewer)
{
    if (const char *home = std::getenv(innerVariable); home != nullptr) {
        insertThenSearch(home);
        return;
    }
    runOnVirtualScreen(
        "WriterAndViewerEndToEnd.ARecipeSaved*", [](const fs::path &) {}, "Torta Zefirina");
}

TEST(WriterAndViewerEndToEnd, RecipesImportedInTheWriterAreShownByTheRunningViewer)
{
    if (const char *home = std::getenv(innerVariable); home != nullptr) {
        importThenSearch(home, fs::path(home) / "receitas" / "cuscuz.mmf",
                         "[recName];Cuscuz de Tapioca Zulmira;", "zulmira",
                         "Cuscuz de Tapioca Zulmira");
        return;
    }
    runOnVirtualScreen(
        "WriterAndViewerEndToEnd.RecipesImported*",
        [](const fs::path &home) {
            fs::create_directories(home / "receitas");
            testsupport::writeBytes(home / "receitas/cuscuz.mmf",
                                    "MMMMM----- Recipe via Meal-Master\n"
                                    "      Title: Cuscuz de tapioca zulmira\n"
                                    " Categories: Doces\n\n"
                                    "      2 c  tapioca granulada\n"
                                    "      1 c  leite de coco\n\n"
                                    "  Hidrate a tapioca no leite de coco e leve para gelar.\n"
                                    "MMMMM\n");
        },
        "Cuscuz de Tapioca Zulmira");
}

// A neighbour's backup, chosen in the writer's import like any file: its recipes join the
// notebook (one of them, named like a demo recipe but with another text, as "(2)") and the
// running viewer shows them.
TEST(WriterAndViewerEndToEnd, AnotherNotebooksBackupImportedInTheWriterIsShownByTheViewer)
{
    if (const char *home = std::getenv(innerVariable); home != nullptr) {
        importThenSearch(home, fs::path(home) / "receitas" / "vizinha.bkr",
                         "[recName];Bolo Xadrez Zoraide;", "zoraide", "Bolo Xadrez Zoraide");
        EXPECT_NE(
            readBytes(fs::path(home) / "dados/rdg/index.rdg").find("[recName];Arroz Doce (2);"),
            std::string::npos);
        return;
    }
    runOnVirtualScreen(
        "WriterAndViewerEndToEnd.AnotherNotebooksBackup*",
        [](const fs::path &home) {
            fs::create_directories(home / "receitas");
            fs::copy_file(fs::path(TEST_DATA_DIR) / "import/notebooks/vizinha.bkr",
                          home / "receitas/vizinha.bkr");
        },
        "Bolo Xadrez Zoraide");
}

} // namespace
