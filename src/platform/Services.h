#pragma once

// The dialogs and desktop services of the running program. The programs install the Qt
// implementations at start; tests install scripted ones. Until something is installed,
// both are scripted stand-ins that answer "cancel" and do nothing, so code run from the
// command-line tool never blocks on a window.

#include "platform/Desktop.h"
#include "platform/Dialogs.h"

namespace platform {

Dialogs &dialogs();
Desktop &desktop();

// Not owned; nullptr restores the stand-in. Returns the previous one.
Dialogs *setDialogs(Dialogs *dialogs);
Desktop *setDesktop(Desktop *desktop);

// Installs a and b for the lifetime of the guard, then puts back what was there.
class ServicesGuard
{
public:
    ServicesGuard(Dialogs &d, Desktop &s) : m_dialogs(setDialogs(&d)), m_desktop(setDesktop(&s)) {}
    ~ServicesGuard()
    {
        setDialogs(m_dialogs);
        setDesktop(m_desktop);
    }
    ServicesGuard(const ServicesGuard &) = delete;
    ServicesGuard &operator=(const ServicesGuard &) = delete;

private:
    Dialogs *m_dialogs;
    Desktop *m_desktop;
};

} // namespace platform
