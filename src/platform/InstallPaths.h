#pragma once

// Where the programs find their files: the notebook folder (which holds dados/), the
// installation (the programs and the shipped read-only copy of the notebook) and the
// user's temporary directory. Each program's main() decides them once with findNotebook
// and hands them on; tests build one over a copy of a notebook.

#include "platform/Dialogs.h"

#include "platform/QtText.h"
#include "text/Status.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace text {
class Random;
}

namespace platform {

class InstallPaths
{
public:
    // One folder that is notebook, program folder and shipped copy at once (the portable
    // layout). tempDir: an empty text takes the system's temporary directory.
    explicit InstallPaths(std::filesystem::path installDir, QString tempDir = {});
    InstallPaths(std::filesystem::path notebookDir, std::filesystem::path programDir,
                 std::filesystem::path shippedDir, QString tempDir = {});

    // The folder of the running program (/proc/self/exe) as a portable installation, for
    // a program that needs no notebook (Folheto).
    static InstallPaths ofRunningProgram();

    // The notebook folder, which holds dados/. Without a trailing separator (the root keeps
    // its).
    const std::filesystem::path &installDir() const { return m_installDir; }
    // installDir/dados
    std::filesystem::path dataDir() const { return m_installDir / "dados"; }
    // installDir joined with a relative path such as "dados/cfg/pertencea.rdg".
    std::filesystem::path at(std::string_view relative) const { return m_installDir / relative; }
    // A program of the installation, such as the writer the viewer starts.
    std::filesystem::path program(std::string_view name) const { return m_programDir / name; }
    // A file of the installed read-only copy that belongs to the programs rather than to
    // the user, such as "dados/bin/Folheto.bin".
    std::filesystem::path shipped(std::string_view relative) const
    {
        return m_shippedDir / relative;
    }
    const std::filesystem::path &programDir() const { return m_programDir; }
    const std::filesystem::path &shippedDir() const { return m_shippedDir; }
    // Ends with a separator.
    const QString &tempDir() const { return m_tempDir; }
    // The folder a save dialog proposes: the one set, or else the user's documents folder
    // (userDocumentsDir), looked up at each call since it may be made meanwhile.
    QString documentsDir() const;
    void setDocumentsDir(QString dir) { m_documentsDir = std::move(dir); }

private:
    std::filesystem::path m_installDir;
    std::filesystem::path m_programDir;
    std::filesystem::path m_shippedDir;
    QString m_tempDir;
    QString m_documentsDir;
};

// What decides where the notebook lives, read once at start.
struct StartEnvironment
{
    std::filesystem::path programDir;          // the folder of the running program
    std::optional<std::filesystem::path> data; // pnlm's --data DIR
    QString dataVariable;                      // PANELUME_DATA
    QString xdgDataHome;                       // XDG_DATA_HOME
    QString home;                              // HOME

    // The running program's folder and the process environment. PANELUME_HOME, the older
    // name the end-to-end tests use, counts as PANELUME_DATA.
    static StartEnvironment ofRunningProgram();
};

enum class NotebookLayout {
    Chosen,    // --data or PANELUME_DATA
    Portable,  // a writable dados/ beside the program
    Installed, // the user's own folder, made from the installed copy
};

enum class NotebookProblem {
    None,
    Missing,        // the chosen folder does not exist
    NotAFolder,     // the chosen path names a file, not a folder
    NotWritable,    // the chosen folder (or its dados/) cannot be written
    NoNotebook,     // the chosen folder holds no dados/
    NoInstallation, // no installed copy to make the user's notebook from
    CopyFailed,     // making or completing the user's notebook failed
};

struct NotebookStart
{
    NotebookLayout layout = NotebookLayout::Portable;
    NotebookProblem problem = NotebookProblem::None;
    std::filesystem::path folder; // the notebook folder, or the one that is wrong
    std::filesystem::path programDir;
    std::filesystem::path shippedDir; // empty when there is no installed copy
    std::string detail;               // the system's reason, for CopyFailed

    bool ok() const { return problem == NotebookProblem::None; }
    // The paths to hand on: those of an ok() start, or those of a chosen folder that is to
    // be inspected as it is.
    InstallPaths paths() const;
    // The problem for the user, in Portuguese, naming the folder; empty when ok().
    QString message() const;
    // A new notebook can be made in the chosen folder (missing, or without dados/).
    bool canCreate() const;
};

// Decides where the notebook lives, in this order: the chosen folder (--data, then
// PANELUME_DATA), a writable dados/ beside the program, the user's folder
// ($XDG_DATA_HOME/panelume, ~/.local/share/panelume when unset). The user's folder is made,
// or completed, from the installed copy (see copyMissing). A chosen folder is only checked,
// never created.
NotebookStart findNotebook(const StartEnvironment &environment);

// Makes a new notebook in the chosen folder of a start whose canCreate() holds, from the
// installed copy; then the start is ok. Nothing is made anywhere else.
bool createNotebook(NotebookStart &start);

// findNotebook for a program with a window: a problem is shown through the dialogs and
// answers nothing; with offerToCreate the user may have a new notebook made in a chosen
// folder that is missing or holds none. A good start is passed on to the children.
std::optional<InstallPaths> openNotebook(const StartEnvironment &environment, Dialogs &dialogs,
                                         bool offerToCreate);

// Hands the notebook folder to the programs this one starts (the writer, the viewer after a
// restore), through PANELUME_DATA.
void passNotebookToChildren(const InstallPaths &paths);

// Called before each file is copied; false stops the copy as an interruption would. Tests
// use it to break a copy halfway.
using CopyCheck = std::function<bool(const std::filesystem::path &target)>;

// Copies into `target` every file of `shipped` that it lacks, never replacing one. The
// recipes (dados/rdg) go only as a whole set, into a notebook without a recipe index, with
// the index last: the user's own recipes never get the demo's files beside them, and a copy
// broken off halfway is completed on the next call. Answers the failure and its reason;
// `copied`, when given, receives how many files were copied.
text::Status copyMissing(const std::filesystem::path &shipped, const std::filesystem::path &target,
                         const CopyCheck &check = {}, int *copied = nullptr);

// The system's temporary directory, ending with a separator.
QString systemTempDir();

// The user's documents folder (as the desktop names it), or the home folder when the
// documents folder does not exist.
QString userDocumentsDir();

// Names (without folder) of the entries of dir matching the mask, folders included.
QStringList listFiles(const QString &dir, const QString &mask);
// One matching name chosen at random, after reseeding from the clock in whole seconds;
// nothing when no entry matches.
std::optional<QString> randomFileOf(const QString &dir, const QString &mask, text::Random &random);

} // namespace platform
