#pragma once

#include "Command.h"

namespace pnlm {

// Lists every file the installation's layout requires and every file an index line names
// that is missing; exit code 1 when anything is missing.
int checkInstallation(const Context &context);

} // namespace pnlm
