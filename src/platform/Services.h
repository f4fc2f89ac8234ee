#pragma once

// What a class needs from the world outside it: questions to the user, the desktop (shell,
// programs, sounds), where the installation lies, how the store speaks to the user, and the
// random generator. Only each program's main() builds the real ones; tests build scripted
// ones. Classes take this by reference in their constructor and keep the reference, so
// the services must outlive them.

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/InstallPaths.h"
#include "store/Messages.h"
#include "text/Random.h"

namespace platform {

struct Services
{
    Dialogs &dialogs;
    Desktop &desktop;
    const InstallPaths &paths;
    store::Messages &messages;
    text::Random &random;
};

} // namespace platform
