#pragma once

// Where the programs find their files: the installation directory (the folder of the
// running program, which holds dados/) and the user's temporary directory.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace platform {

// The folder of the running program, without a trailing separator (the root keeps its).
// PANELUME_HOME, when set, names another installation directory: tests and the
// command-line tool run the programs on a copy of a notebook this way.
std::filesystem::path installDir();
void setInstallDir(const std::filesystem::path &dir); // overrides for this process

// The user's temporary directory, ending with a separator.
QString tempDir();

// Names (without folder) of the entries of dir matching the mask, folders included.
QStringList listFiles(const QString &dir, const QString &mask);
// One matching name chosen at random, after reseeding from the clock in whole seconds;
// nothing when no entry matches.
std::optional<QString> randomFileOf(const QString &dir, const QString &mask);

QString toQString(const std::filesystem::path &path);
std::filesystem::path toPath(const QString &path);

} // namespace platform
