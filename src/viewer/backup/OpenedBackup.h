#pragma once

// A backup file the viewer is started with (a double click on it in the file manager): the
// user is asked whether the notebook's recipes are to be restored from it, before the
// notebook loads.

#include "platform/Services.h"

#include <QString>

namespace viewer {

// Asks, then restores; the restore's own messages say what went wrong. Answers true when
// the recipes were replaced.
bool offerRestoreOf(const platform::Services &services, const QString &backupPath);

} // namespace viewer
