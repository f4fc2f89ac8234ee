#pragma once

#include "Command.h"

namespace pnlm {

// generate N DIR [--seed S]: a valid installation in DIR with N made-up recipes.
int generateNotebook(const Context &context);

} // namespace pnlm
