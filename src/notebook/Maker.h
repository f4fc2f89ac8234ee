#pragma once

// Who made the programs: the web address and credit line that exported recipes carry.
// Set when building (PANELUME_MAKER_URL, PANELUME_CREDIT_LINE): a recipe program made by
// the viewer runs on its own and reads no settings file.

#include <QString>

namespace funclib {

QString makerWebAddress();
QString creditLine();

} // namespace funclib
