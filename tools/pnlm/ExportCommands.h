#pragma once

#include "Command.h"

namespace pnlm {

// export NAME html|exe|rtf|txt|jpg OUT: the stored recipe NAME exported as the notebook
// exports it; prints the path written.
int exportRecipe(const Context &context);

} // namespace pnlm
