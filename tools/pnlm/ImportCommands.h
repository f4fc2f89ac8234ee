#pragma once

#include "Command.h"

namespace pnlm {

// Imports recipes from MealMaster files and saved web pages; with --dry-run only reads
// them, and with --json prints each recipe read as one JSON object per line.
int importRecipes(const Context &context);

} // namespace pnlm
