#pragma once

// Keys sent straight to a window of a virtual screen, for the writer's end-to-end tests, and
// the path of the running test (which runs itself again under xvfb-run). Include it after
// GoogleTest: Xlib defines macros (None, True, Bool) that clash with GoogleTest's names.

#include <string>

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace testsupport {

inline std::string selfPath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

inline void sendKey(Display *display, Window window, KeySym symbol, unsigned state = 0)
{
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, symbol);
    event.state = state;
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent *>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent *>(&event));
    XFlush(display);
    ::usleep(60 * 1000);
}

// ASCII letters (capitals with Shift), digits and blanks.
inline void typeText(Display *display, Window window, const std::string &ascii)
{
    for (char c : ascii) {
        const bool upper = c >= 'A' && c <= 'Z';
        const KeySym symbol = c == ' ' ? XK_space : static_cast<KeySym>(upper ? c - 'A' + 'a' : c);
        sendKey(display, window, symbol, upper ? ShiftMask : 0);
    }
}

// In the writer's window: a new recipe (Ctrl+N) with its name and one typed category, then
// saved (Ctrl+G), keyed in as a person would.
inline void writeNewRecipe(Display *display, Window window, const std::string &name,
                           const std::string &category)
{
    sendKey(display, window, XK_n, ControlMask); // "Escrever" Nova Receita
    ::usleep(300 * 1000);
    typeText(display, window, name);
    // Enter walks from the name to the typed category, which Enter then gives.
    for (int i = 0; i < 4; ++i) {
        sendKey(display, window, XK_Return);
    }
    typeText(display, window, category);
    sendKey(display, window, XK_Return);
    sendKey(display, window, XK_g, ControlMask); // Gravar Receita
}

} // namespace testsupport
