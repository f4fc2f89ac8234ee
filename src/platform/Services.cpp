#include "platform/Services.h"

#include "platform/ScriptedDialogs.h"

namespace platform {

namespace {

Dialogs *installedDialogs = nullptr;
Desktop *installedDesktop = nullptr;

} // namespace

Dialogs &dialogs()
{
    static ScriptedDialogs standIn;
    return installedDialogs != nullptr ? *installedDialogs : standIn;
}

Desktop &desktop()
{
    static RecordingDesktop standIn;
    return installedDesktop != nullptr ? *installedDesktop : standIn;
}

Dialogs *setDialogs(Dialogs *d)
{
    Dialogs *previous = installedDialogs;
    installedDialogs = d;
    return previous;
}

Desktop *setDesktop(Desktop *s)
{
    Desktop *previous = installedDesktop;
    installedDesktop = s;
    return previous;
}

} // namespace platform
