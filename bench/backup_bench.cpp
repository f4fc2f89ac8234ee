// Backup and restore of a large generated notebook, timed against tar on the same files in
// the same run. Usage: backup_bench [--recipes N] [--rounds R] [--dir FOLDER] [--keep]
//                                   [--data INSTALLATION]
// With --data the notebook of that installation is backed up (and the backup restored into
// a fresh installation beside it, never over it) and one line per figure is printed for
// bench/run: "ROW|backup|ours|tar cf" and "ROW|restore|ours|tar xf", in seconds.

#include "NotebookGenerator.h"

#include "notebook/BackupRestore.h"
#include "platform/InstallPaths.h"
#include "platform/Services.h"
#include "text/Files.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Drops all progress reports, so the figures hold no cost of showing them.
class SilentReport : public notebook::BackupReport
{
public:
    void statusChanged(const QString &) override {}
    void logCleared() override {}
    void logLineAdded(const QString &, const QString &) override {}
};

// Wall-clock time of the work alone; the sync before it is not counted. Data the work leaves in
// the page cache is not counted either, unless the work itself syncs.
double seconds(const std::function<void()> &work)
{
    // Start each measurement with nothing left to write back from the one before.
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A failed command ends the program, so a broken tar run can never pass for a fast one. The
// working folder is then left behind.
void shell(const std::string &command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "backup_bench: failed: %s\n", command.c_str());
        std::exit(1);
    }
}

std::string quoted(const fs::path &path)
{
    std::string text = path.string();
    text.insert(text.begin(), '\'');
    text.push_back('\'');
    return text;
}

// Answers every question at once by declining, so a procedure that asks something cannot stall the
// run waiting for a user. Messages go to stderr, away from the rows on stdout.
class NoDialogs : public platform::Dialogs
{
public:
    void showMessage(const QString &text, Icon) override
    {
        std::fprintf(stderr, "backup_bench: %s\n", text.toUtf8().constData());
    }
    Answer ask(const QString &, Buttons, Icon) override { return Answer::Cancel; }
    std::optional<QString> chooseSaveFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> chooseOpenFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &) override { return std::nullopt; }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

// Opens and plays nothing, and reports that programs did not start.
class NoDesktop : public platform::Desktop
{
public:
    void openDocument(const QString &) override {}
    bool startProgram(const QString &, const QStringList &) override { return false; }
    void playSound(const QString &) override {}
};

// Runs inside the timed work, so setting up these objects and removing the old file are part of
// our figure.
void backupOrDie(const fs::path &home, const fs::path &target)
{
    SilentReport report;
    NoDialogs dialogs;
    NoDesktop desktop;
    const platform::InstallPaths paths(home);
    store::StderrMessages messages;
    text::Random random;
    notebook::BackupRestore procedures({dialogs, desktop, paths, messages, random}, report);
    // Each round then writes a new file, not over the last one. A missing file is no error here.
    fs::remove(target);
    if (procedures.backupTo(platform::toQString(target))
        != notebook::BackupRestore::Outcome::Succeeded) {
        std::fprintf(stderr, "backup_bench: backup failed\n");
        std::exit(1);
    }
}

// Replaces the store under home with the backup's; the caller decides beforehand whether that
// store is empty or full.
void restoreOrDie(const fs::path &home, const fs::path &backup)
{
    SilentReport report;
    NoDialogs dialogs;
    NoDesktop desktop;
    const platform::InstallPaths paths(home);
    store::StderrMessages messages;
    text::Random random;
    notebook::BackupRestore procedures({dialogs, desktop, paths, messages, random}, report);
    if (procedures.restoreFrom(platform::toQString(backup))
        != notebook::BackupRestore::Outcome::Succeeded) {
        std::fprintf(stderr, "backup_bench: restore failed\n");
        std::exit(1);
    }
}

// The rows of bench/run over an installation that is only read: the best of `rounds`.
void measureGiven(const fs::path &given, const fs::path &work, int rounds)
{
    const fs::path tarFile = work / "rdg.tar";
    const fs::path backup = work / "copia.bkr";
    // Higher than any real time, so the first round always replaces it. The minimum is kept
    // because other load on the machine can only add time.
    double tarC = 1e9, ours = 1e9, tarX = 1e9, restore = 1e9;
    for (int r = 0; r < rounds; ++r) {
        tarC = std::min(tarC, seconds([&] {
                            // Changing into "dados" first makes the names in the archive start at
                            // "rdg".
                            shell("tar cf " + quoted(tarFile) + " -C " + quoted(given / "dados")
                                  + " rdg");
                        }));
        ours = std::min(ours, seconds([&] { backupOrDie(given, backup); }));

        // Made and removed around the timed call, so every round extracts into an empty folder and
        // the removal costs nothing in the figure.
        const fs::path untar = work / "untar";
        fs::create_directories(untar);
        tarX = std::min(
            tarX, seconds([&] { shell("tar xf " + quoted(tarFile) + " -C " + quoted(untar)); }));
        text::removeTree(untar);
        fs::remove(tarFile);

        // Restored into a fresh installation whose store is empty.
        const fs::path target = work / "restored";
        fs::create_directories(target / "dados" / "rdg");
        restore = std::min(restore, seconds([&] { restoreOrDie(target, backup); }));
        text::removeTree(target);
        fs::remove(backup);
    }
    std::printf("ROW|backup|%.6f|%.6f\n", ours, tarC);
    std::printf("ROW|restore|%.6f|%.6f\n", restore, tarX);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::NotebookShape shape;
    int rounds = 2;
    bool keep = false;
    fs::path work;
    fs::path given;
    // An option that takes a value matches only when one follows, so a trailing "--rounds" ends in
    // the usage message and exit code 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--recipes" && i + 1 < argc) {
            shape.recipes = std::stoul(argv[++i]);
        } else if (arg == "--rounds" && i + 1 < argc) {
            // At least one round: with none, the minimums would stay at 1e9 and the "untar-b0"
            // folder removed further down would not exist.
            rounds = std::max(1, std::stoi(argv[++i]));
        } else if (arg == "--dir" && i + 1 < argc) {
            work = argv[++i];
        } else if (arg == "--data" && i + 1 < argc) {
            given = argv[++i];
        } else if (arg == "--keep") {
            keep = true;
        } else {
            std::fprintf(stderr,
                         "uso: backup_bench [--recipes N] [--rounds R] [--dir PASTA] [--keep] "
                         "[--data INSTALACAO]\n");
            return 2;
        }
    }
    if (work.empty()) {
        // mkdtemp writes the real folder name over the X's in place, so the string must be
        // writable and holds the path afterwards.
        std::string pattern = (fs::temp_directory_path() / "panelume-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return 1;
        }
        work = pattern;
    }
    fs::create_directories(work);
    if (!given.empty()) {
        measureGiven(given, work, rounds);
        // Removes the whole working folder, even one named with --dir; --keep has no say on this
        // path.
        fs::remove_all(work);
        return 0;
    }
    const fs::path full = work / "full";
    const fs::path half = work / "half";
    const fs::path tarFile = work / "rdg.tar";
    const fs::path backup = work / "full.bkr";
    const fs::path halfBackup = work / "half.bkr";
    const fs::path untar = work / "untar";

    std::printf("notebook: %zu recipes (%zu B document, %zu B picture) in %s\n", shape.recipes,
                shape.documentBytes, shape.pictureBytes, work.c_str());
    std::size_t bytes = 0;
    // The time covers both notebooks, but the bytes are those of the full one only.
    const double generated = seconds([&] {
        bytes = bench::generateNotebook(full, shape);
        bench::NotebookShape halfShape = shape;
        halfShape.recipes = shape.recipes / 2;
        bench::generateNotebook(half, halfShape);
    });
    std::printf("generated %.1f MB (and a half-size notebook) in %.2f s\n",
                static_cast<double>(bytes) / 1e6, generated);

    double tarC = 1e9, tarCSync = 1e9, ours = 1e9;
    const std::string tarCreate =
        "tar cf " + quoted(tarFile) + " -C " + quoted(full / "dados") + " rdg";
    // The last round leaves the tar file and the backup in place as input for the restores, so
    // this must run before the store is emptied.
    for (int r = 0; r < rounds; ++r) {
        tarC = std::min(tarC, seconds([&] { shell(tarCreate); }));
        // With the sync inside the timed work, tar also pays for getting its data to disk.
        tarCSync = std::min(tarCSync, seconds([&] {
                                shell(tarCreate);
                                ::sync();
                            }));
        ours = std::min(ours, seconds([&] { backupOrDie(full, backup); }));
    }
    // Not timed: it only supplies the input for the half-size restore.
    backupOrDie(half, halfBackup);

    // Restore into an installation whose store is empty: unpacking, flushing and swapping,
    // the work tar xf does into a fresh folder.
    int trashed = 0;
    // Renaming is quick and deletes nothing, and the counter gives each old store a name of its
    // own: two rounds make trash0 to trash3. It works because the stores and the trash share one
    // working folder.
    auto emptyStore = [&](const fs::path &home) {
        fs::rename(home / "dados" / "rdg", work / ("trash" + std::to_string(trashed++)));
        fs::create_directories(home / "dados" / "rdg");
    };
    double tarX = 1e9, tarXSync = 1e9, restoreEmpty = 1e9, restoreHalfEmpty = 1e9;
    for (int r = 0; r < rounds; ++r) {
        // Two folders, so that neither extraction finds files of the other.
        const fs::path a = work / ("untar-a" + std::to_string(r));
        const fs::path b = work / ("untar-b" + std::to_string(r));
        fs::create_directories(a);
        fs::create_directories(b);
        tarX = std::min(tarX,
                        seconds([&] { shell("tar xf " + quoted(tarFile) + " -C " + quoted(a)); }));
        tarXSync = std::min(tarXSync, seconds([&] {
                                shell("tar xf " + quoted(tarFile) + " -C " + quoted(b));
                                ::sync();
                            }));
        // Needed in every round, as the restore of the round before has filled the store again.
        emptyStore(full);
        restoreEmpty = std::min(restoreEmpty, seconds([&] { restoreOrDie(full, backup); }));
        emptyStore(half);
        restoreHalfEmpty =
            std::min(restoreHalfEmpty, seconds([&] { restoreOrDie(half, halfBackup); }));
    }

    // Restore over a whole store already on disk, which is then removed: against tar
    // extracting beside a flushed copy and removing that copy.
    const double restoreReplace = seconds([&] { restoreOrDie(full, backup); });
    // The restore just timed had the last round's store in its way; here the copy to get rid of is
    // an earlier extraction.
    const fs::path c = work / "untar-c";
    fs::create_directories(c);
    const double tarReplace = seconds([&] {
        shell("tar xf " + quoted(tarFile) + " -C " + quoted(c));
        ::sync();
        // This copy was flushed to disk in the first round, so removing it is work on settled
        // files, like removing the old store.
        shell("rm -rf " + quoted(work / "untar-b0"));
    });

    std::printf("\n%-40s %9s %9s %7s\n", "", "ours (s)", "base (s)", "ratio");
    // The ratio is ours over the baseline: 3.0 s against 2.0 s prints 1.50, and below 1 we are
    // faster.
    auto row = [](const char *what, double a, double b, const char *note) {
        std::printf("%-40s %9.3f %9.3f %7.2f   %s\n", what, a, b, a / b, note);
    };
    row("backup vs tar cf", ours, tarC, "(target <= 1.5)");
    row("backup vs tar cf + sync", ours, tarCSync, "(both flushed)");
    row("restore, empty store vs tar xf", restoreEmpty, tarX, "(target <= 2.0)");
    row("restore, empty store vs tar xf + sync", restoreEmpty, tarXSync, "(both flushed)");
    row("restore replacing store vs tar+sync+rm", restoreReplace, tarReplace,
        "(old store removed)");
    // Here the baseline is our own half-size restore, so the ratio shows growth: time in step with
    // the recipe count gives about 2, a higher figure means worse than linear.
    row("restore n vs n/2 recipes (empty store)", restoreEmpty, restoreHalfEmpty, "(linear: 2.0)");
    // Shows the table before the removal, which can take a while.
    std::fflush(stdout);

    if (!keep) {
        // Removing files one after the other waits on the journal for each; in parallel
        // the many thousands of files of this run go several times faster.
        shell("find " + quoted(work) + " -type f -print0 | xargs -0 -r -P 8 -n 500 rm -f");
        // The regular files are gone by now; this takes the folder tree that held them.
        fs::remove_all(work);
    }
    return 0;
}
