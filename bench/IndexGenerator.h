#pragma once

// Recipe indexes of any size, shaped like the writer's: four categories lines at most,
// one picture line and one document line per recipe.

#include <string>

namespace bench {

std::string generateIndex(int recipes);

} // namespace bench
