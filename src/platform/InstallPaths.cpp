#include "platform/InstallPaths.h"

#include "store/NotebookFiles.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

InstallPaths::InstallPaths(fs::path installDir, QString tempDir)
    : InstallPaths(installDir, installDir, installDir, std::move(tempDir))
{
}

InstallPaths::InstallPaths(fs::path notebookDir, fs::path programDir, fs::path shippedDir,
                           QString tempDir)
    : m_installDir(std::move(notebookDir)), m_programDir(std::move(programDir)),
      m_shippedDir(std::move(shippedDir)),
      m_tempDir(tempDir.isEmpty() ? systemTempDir() : std::move(tempDir))
{
    if (!m_tempDir.endsWith(QLatin1Char('/'))) {
        m_tempDir += QLatin1Char('/');
    }
}

QString InstallPaths::documentsDir() const
{
    return m_documentsDir.isEmpty() ? userDocumentsDir() : m_documentsDir;
}

namespace {

fs::path runningProgramDir()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

bool isFolder(const fs::path &path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool writable(const fs::path &folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool holdsNotebook(const fs::path &folder)
{
    return isFolder(folder / store::files::dataDir);
}

// A notebook folder the programs can work in: the folder itself too, since a restore
// swaps dados/ with a working folder beside it.
bool writableNotebook(const fs::path &folder)
{
    return writable(folder) && writable(folder / store::files::dataDir);
}

// The installed read-only copy: share/panelume under the program's prefix; a read-only
// portable copy (dados/ beside the program) serves as well.
fs::path shippedCopyFor(const fs::path &programDir)
{
    const fs::path share = (programDir.parent_path() / "share/panelume").lexically_normal();
    if (holdsNotebook(share)) {
        return share;
    }
    if (holdsNotebook(programDir)) {
        return programDir;
    }
    return {};
}

// Makes the notebook folder and copies into it what the shipped copy has and it lacks;
// false, with the problem and its reason in `start`, when either failed.
bool fillFromShippedCopy(NotebookStart &start)
{
    std::error_code ec;
    fs::create_directories(start.folder, ec);
    if (ec) {
        start.problem = NotebookProblem::CopyFailed;
        start.detail =
            text::describeError("Não foi possível criar a pasta", start.folder, ec.value());
        return false;
    }
    if (const text::Status copied = copyMissing(start.shippedDir, start.folder); !copied) {
        start.problem = NotebookProblem::CopyFailed;
        start.detail = copied.message();
        return false;
    }
    return true;
}

QString pathText(const fs::path &path)
{
    return toQString(path);
}

} // namespace

InstallPaths InstallPaths::ofRunningProgram()
{
    return InstallPaths(runningProgramDir());
}

StartEnvironment StartEnvironment::ofRunningProgram()
{
    StartEnvironment environment;
    environment.programDir = runningProgramDir();
    environment.dataVariable = qEnvironmentVariable("PANELUME_DATA");
    if (environment.dataVariable.isEmpty()) {
        environment.dataVariable = qEnvironmentVariable("PANELUME_HOME");
    }
    environment.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    environment.home = qEnvironmentVariable("HOME");
    if (environment.home.isEmpty()) {
        environment.home = QDir::homePath();
    }
    return environment;
}

NotebookStart findNotebook(const StartEnvironment &environment)
{
    NotebookStart start;
    start.programDir = environment.programDir;
    start.shippedDir = shippedCopyFor(environment.programDir);

    std::optional<fs::path> chosen = environment.data;
    if (!chosen && !environment.dataVariable.isEmpty()) {
        chosen = toPath(environment.dataVariable);
    }
    if (chosen) {
        start.layout = NotebookLayout::Chosen;
        // Absolute, so that the programs started from elsewhere find the same folder.
        std::error_code ec;
        const fs::path absolute = fs::absolute(*chosen, ec);
        start.folder = (ec ? *chosen : absolute).lexically_normal();
        if (start.folder.has_relative_path() && start.folder.filename().empty()) {
            start.folder = start.folder.parent_path(); // no trailing separator
        }
        std::error_code statusError;
        if (!isFolder(start.folder)) {
            start.problem = fs::exists(start.folder, statusError) ? NotebookProblem::NotAFolder
                                                                  : NotebookProblem::Missing;
        } else if (!holdsNotebook(start.folder)) {
            start.problem =
                writable(start.folder) ? NotebookProblem::NoNotebook : NotebookProblem::NotWritable;
        } else if (!writableNotebook(start.folder)) {
            start.problem = NotebookProblem::NotWritable;
        }
        if (start.shippedDir.empty()) {
            start.shippedDir = start.folder;
        }
        return start;
    }

    if (holdsNotebook(environment.programDir) && writableNotebook(environment.programDir)) {
        start.layout = NotebookLayout::Portable;
        start.folder = environment.programDir;
        start.shippedDir = environment.programDir;
        return start;
    }

    start.layout = NotebookLayout::Installed;
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    const fs::path xdg = toPath(environment.xdgDataHome);
    start.folder =
        (xdg.is_absolute() ? xdg : toPath(environment.home) / ".local/share") / "panelume";
    start.folder = start.folder.lexically_normal();
    if (start.shippedDir.empty()) {
        start.problem = NotebookProblem::NoInstallation;
        return start;
    }
    fillFromShippedCopy(start);
    return start;
}

bool NotebookStart::canCreate() const
{
    return layout == NotebookLayout::Chosen
           && (problem == NotebookProblem::Missing || problem == NotebookProblem::NoNotebook)
           && holdsNotebook(shippedDir) && shippedDir != folder;
}

bool createNotebook(NotebookStart &start)
{
    if (!start.canCreate()) {
        return false;
    }
    if (!fillFromShippedCopy(start)) {
        return false;
    }
    start.problem = NotebookProblem::None;
    return true;
}

InstallPaths NotebookStart::paths() const
{
    return InstallPaths(folder, programDir, shippedDir.empty() ? folder : shippedDir);
}

QString NotebookStart::message() const
{
    const QString where = pathText(folder);
    QString text;
    switch (problem) {
    case NotebookProblem::None:
        return {};
    case NotebookProblem::Missing:
        text = QStringLiteral("A pasta do caderno não existe:\n\n%1").arg(where);
        break;
    case NotebookProblem::NotAFolder:
        text = QStringLiteral("O caminho indicado para o caderno não é uma pasta:\n\n%1")
                   .arg(where);
        break;
    case NotebookProblem::NotWritable:
        text = QStringLiteral("Não é possível gravar na pasta do caderno:\n\n%1\n\n"
                              "Verifique as permissões da pasta.")
                   .arg(where);
        break;
    case NotebookProblem::NoNotebook:
        text = QStringLiteral("A pasta não contém um caderno de receitas (falta a pasta "
                              "\"dados\"):\n\n%1")
                   .arg(where);
        break;
    case NotebookProblem::NoInstallation:
        text = QStringLiteral("Não foi encontrada a cópia instalada do Panelume "
                              "(share/panelume) para criar o caderno em:\n\n%1")
                   .arg(where);
        break;
    case NotebookProblem::CopyFailed:
        text = QStringLiteral("Não foi possível preparar o caderno em:\n\n%1\n\n%2")
                   .arg(where, QString::fromStdString(detail));
        break;
    }
    if (layout == NotebookLayout::Chosen) {
        text += QStringLiteral("\n\nA pasta foi indicada por --data ou pela variável "
                               "PANELUME_DATA.");
    }
    return text;
}

std::optional<InstallPaths> openNotebook(const StartEnvironment &environment, Dialogs &dialogs,
                                         bool offerToCreate)
{
    NotebookStart start = findNotebook(environment);
    if (!start.ok() && offerToCreate && start.canCreate()) {
        const Dialogs::Answer answer = dialogs.ask(
            start.message() + QStringLiteral("\n\nCriar um caderno de receitas novo nesta pasta?"),
            Dialogs::Buttons::YesNo, Dialogs::Icon::Warning);
        if (answer != Dialogs::Answer::Yes) {
            return std::nullopt;
        }
        if (!createNotebook(start)) {
            dialogs.showMessage(start.message(), Dialogs::Icon::Error);
            return std::nullopt;
        }
    }
    if (!start.ok()) {
        dialogs.showMessage(start.message(), Dialogs::Icon::Error);
        return std::nullopt;
    }
    InstallPaths paths = start.paths();
    passNotebookToChildren(paths);
    return paths;
}

void passNotebookToChildren(const InstallPaths &paths)
{
    qputenv("PANELUME_DATA", QFile::encodeName(toQString(paths.installDir())));
}

text::Status copyMissing(const fs::path &shipped, const fs::path &target, const CopyCheck &check,
                         int *copied)
{
    int count = 0;
    if (copied != nullptr) {
        *copied = 0;
    }
    const fs::path recipes = fs::path(store::files::recipeIndex).parent_path();
    const fs::path recipeIndex(store::files::recipeIndex);
    const bool haveRecipes = fs::exists(target / recipeIndex);

    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(shipped, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(shipped);
        const bool isRecipe =
            std::mismatch(recipes.begin(), recipes.end(), relative.begin(), relative.end()).first
            == recipes.end();
        if (isRecipe && haveRecipes) {
            continue;
        }
        std::error_code kind;
        if (it->is_directory(kind)) {
            folders.push_back(relative);
        } else if (it->is_regular_file(kind)) {
            files.push_back(relative);
        }
    }
    if (ec) {
        return text::Status::fromErrno(ec.value(), "Não foi possível ler", shipped);
    }
    // The recipe index last: until it is there, the next start copies the recipes again.
    std::sort(files.begin(), files.end());
    std::stable_partition(files.begin(), files.end(),
                          [&](const fs::path &file) { return file != recipeIndex; });

    for (const fs::path &folder : folders) {
        fs::create_directories(target / folder, ec);
        if (ec) {
            return text::Status::fromErrno(ec.value(), "Não foi possível criar a pasta",
                                           target / folder);
        }
    }
    for (const fs::path &file : files) {
        const fs::path destination = target / file;
        if (fs::exists(fs::symlink_status(destination, ec))) {
            continue;
        }
        if (check && !check(destination)) {
            return text::Status::failure(text::Status::Kind::Cancelled,
                                         destination.string() + ": interrompido", {},
                                         destination.string());
        }
        text::Status status;
        const auto bytes = text::readFile(shipped / file, status);
        if (!bytes) {
            return status;
        }
        if (status = text::atomicWrite(destination, *bytes); !status) {
            return status;
        }
        ++count;
        if (copied != nullptr) {
            *copied = count;
        }
    }
    return {};
}

QString systemTempDir()
{
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

QString userDocumentsDir()
{
    // Desktops name the folder in the user's own language ("Documentos"); one never made
    // would leave the dialog nowhere, so home stands in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

QStringList listFiles(const QString &dir, const QString &mask)
{
    QStringList names;
    for (const std::string &name :
         text::listFiles(toPath(dir), text::utf8ToCp1252(mask.toStdString()))) {
        names.push_back(QString::fromStdString(text::cp1252ToUtf8(name)));
    }
    return names;
}

std::optional<QString> randomFileOf(const QString &dir, const QString &mask, text::Random &random)
{
    const QStringList names = listFiles(dir, mask);
    if (names.isEmpty()) {
        return std::nullopt;
    }
    random.randomize();
    return names[static_cast<qsizetype>(static_cast<std::uint32_t>(random.next())
                                        % static_cast<std::uint32_t>(names.size()))];
}

} // namespace platform
