#pragma once

// Who made the programs: the web address, the support e-mail address and the credit line.
// Each is set once when building (PANELUME_MAKER_URL, PANELUME_SUPPORT_ADDRESS,
// PANELUME_CREDIT_LINE) and every window and export reads it from here, so they cannot
// disagree; a recipe program made by the viewer runs on its own and reads no settings file.

#include <QString>

#include <filesystem>

namespace funclib {

QString makerWebAddress();
QString creditLine();

// The address built in.
QString builtInSupportAddress();
// The address a notebook names in dados/cfg/suporte.var (first line, neither empty nor "0"),
// otherwise the one built in. The about window and the restore's messages both ask here.
QString supportAddress(const std::filesystem::path &installDir);

} // namespace funclib
