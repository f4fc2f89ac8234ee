#pragma once

#include "Command.h"

namespace pnlm {

// book OUT.pdf [--paper A4|A5|Letter] [--category C]... [--recipe NAME]...: the notebook, or
// the chosen part, as a printable book; prints the page count.
int writeBook(const Context &context);

} // namespace pnlm
