#pragma once

#include "Command.h"

namespace pnlm {

// backup FILE: backs the notebook up into FILE (".bkr" appended unless present).
int backupNotebook(const Context &context);
// restore FILE: replaces dados/rdg by the content of the backup FILE.
int restoreNotebook(const Context &context);
// container list FILE | add FILE NAME SOURCE | extract FILE NAME OUTPUT
int containerCommand(const Context &context);

} // namespace pnlm
