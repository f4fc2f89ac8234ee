#pragma once

#include "Command.h"

namespace pnlm {

int listRecipes(const Context &context);
int listCategories(const Context &context);
int countRecipes(const Context &context);

} // namespace pnlm
