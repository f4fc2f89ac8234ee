#pragma once

// Where the programs find their files: the installation directory (the folder of the
// running program, which holds dados/) and the user's temporary directory. Each program's
// main() builds one and hands it on; tests build one over a copy of a notebook.

#include "platform/QtText.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace text {
class Random;
}

namespace platform {

class InstallPaths
{
public:
    // tempDir: an empty text takes the system's temporary directory.
    explicit InstallPaths(std::filesystem::path installDir, QString tempDir = {});

    // The folder of the running program (/proc/self/exe). PANELUME_HOME, when set, names
    // another installation directory: end-to-end tests run the programs on a copy of a
    // notebook this way.
    static InstallPaths ofRunningProgram();

    // Without a trailing separator (the root keeps its).
    const std::filesystem::path &installDir() const { return m_installDir; }
    // installDir/dados
    std::filesystem::path dataDir() const { return m_installDir / "dados"; }
    // installDir joined with a relative path such as "dados/cfg/pertencea.rdg".
    std::filesystem::path at(std::string_view relative) const { return m_installDir / relative; }
    // Ends with a separator.
    const QString &tempDir() const { return m_tempDir; }

private:
    std::filesystem::path m_installDir;
    QString m_tempDir;
};

// The system's temporary directory, ending with a separator.
QString systemTempDir();

// Names (without folder) of the entries of dir matching the mask, folders included.
QStringList listFiles(const QString &dir, const QString &mask);
// One matching name chosen at random, after reseeding from the clock in whole seconds;
// nothing when no entry matches.
std::optional<QString> randomFileOf(const QString &dir, const QString &mask, text::Random &random);

} // namespace platform
