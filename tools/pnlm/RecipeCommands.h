#pragma once

#include "Command.h"

namespace pnlm {

// Saves a new recipe as the writer does; prints the writer's status text.
int addRecipe(const Context &context);
// Deletes a recipe as the writer does, the question answered Yes.
int deleteRecipe(const Context &context);

} // namespace pnlm
