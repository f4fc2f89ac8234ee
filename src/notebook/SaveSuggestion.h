#pragma once

// The file a save dialog proposes: a name the user recognises (the recipe's or the
// notebook's) with the day's date, in the user's documents folder, so that a copy saved
// without a second thought still says what it is and when it was made.

#include "platform/Services.h"

#include <QString>

namespace notebook {

// "Caderno de receitas de <owner>", or "Caderno de receitas" while the owner has not signed
// the first page.
QString notebookTitle(const platform::InstallPaths &paths);

// The name with what a file name cannot hold on the disks the user may save to (a folder
// separator, the characters other systems refuse, control characters) replaced by "-",
// without blanks or dots at its ends, and short enough to take a date and an extension;
// `fallback` when nothing is left.
QString fileNameSafe(const QString &name, const QString &fallback);

// "<documents folder>/<name> <yyyy-mm-dd>.<extension>", the date of the services' clock.
QString suggestedSavePath(const platform::Services &services, const QString &name,
                          const QString &extension);

} // namespace notebook
