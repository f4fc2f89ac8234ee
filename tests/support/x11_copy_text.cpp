// x11_copy_text TITLE PROGRAM [ARGUMENTS...]
//
// For end-to-end tests on a virtual screen: starts the program, waits for its window titled
// TITLE, gives it the keyboard focus, presses Ctrl+T (select all) and Ctrl+C (copy) in it,
// and prints what the clipboard then holds as UTF-8. This reads the text a window really
// shows, the way a user would take it out. Ends the program afterwards. Exit 0 when text
// was read; 1 when the window never showed or the clipboard stayed empty; 2 on bad usage.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A window that vanished between two requests is no reason to stop.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

std::string windowName(Display *display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data)
            == Success
        && data != nullptr) {
        name.assign(reinterpret_cast<const char *>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return name;
}

Window findWindow(Display *display, Window parent, const std::string &title)
{
    Window root = None;
    Window parentOfParent = None;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0) {
        return None;
    }
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes{};
        if (windowName(display, children[i]) == title
            && XGetWindowAttributes(display, children[i], &attributes) != 0
            && attributes.map_state == IsViewable) {
            found = children[i];
        } else {
            found = findWindow(display, children[i], title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

void pressWithControl(Display *display, Window window, KeySym key)
{
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.x = event.y = event.x_root = event.y_root = 1;
    event.same_screen = True;
    event.state = ControlMask;
    event.keycode = XKeysymToKeycode(display, key);
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent *>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent *>(&event));
    XFlush(display);
}

// The clipboard's text, or empty when nobody owns it or it holds no text.
std::string clipboardText(Display *display, Window requestor)
{
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "X11_COPY_TEXT", False);
    if (XGetSelectionOwner(display, clipboard) == None) {
        return {};
    }
    XConvertSelection(display, clipboard, utf8, property, requestor, CurrentTime);
    XFlush(display);
    for (int i = 0; i < 50; ++i) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event) == 0) {
            pause(50);
            continue;
        }
        if (event.xselection.property == None) {
            return {};
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        std::string text;
        if (XGetWindowProperty(display, requestor, property, 0, 1 << 24, True, AnyPropertyType,
                               &type, &format, &count, &after, &data)
                == Success
            && data != nullptr && format == 8) {
            text.assign(reinterpret_cast<const char *>(data), count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return text;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "uso: x11_copy_text TITULO PROGRAMA [ARGUMENTOS...]\n");
        return 2;
    }
    const std::string title = argv[1];
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_copy_text: no display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);

    const pid_t child = ::fork();
    if (child < 0) {
        return 1;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        ::execv(argv[2], argv + 2);
        std::perror(argv[2]);
        ::_exit(127);
    }

    // A loaded machine may take long to start the program.
    Window window = None;
    int status = 0;
    for (int i = 0; i < 600 && window == None; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "x11_copy_text: the program ended, status %d\n", status);
            return 1;
        }
        pause(100);
        window = findWindow(display, DefaultRootWindow(display), title);
    }
    std::string text;
    if (window != None) {
        const Window requestor =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        for (int attempt = 0; attempt < 40 && text.empty(); ++attempt) {
            pause(250);
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XSync(display, False);
            pause(100);
            pressWithControl(display, window, XK_t);
            pressWithControl(display, window, XK_c);
            pause(100);
            text = clipboardText(display, requestor);
        }
    } else {
        std::fprintf(stderr, "x11_copy_text: no window titled %s\n", title.c_str());
    }
    // Closed as a user closes it, so that it cleans up after itself; ended if it will not go.
    if (window != None) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &close);
        XFlush(display);
    }
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended) {
            pause(50);
        }
    }
    if (!ended) {
        std::fprintf(stderr, "x11_copy_text: the program did not close\n");
        ::kill(-child, SIGTERM);
        ::waitpid(child, &status, 0);
    }
    XCloseDisplay(display);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return text.empty() ? 1 : 0;
}
