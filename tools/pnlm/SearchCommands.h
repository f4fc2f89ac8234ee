#pragma once

#include "Command.h"

namespace pnlm {

// Builds dados/rdg/search.rdg exactly as the viewer does.
int reindexNotebook(const Context &context);
// One line per hit, category TAB name, then the search window's status text.
int searchNotebook(const Context &context);

} // namespace pnlm
