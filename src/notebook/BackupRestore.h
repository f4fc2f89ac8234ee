#pragma once

// The backup and restore procedures of the notebook: a backup packs the recipe index, the
// search index and every document and picture the index names into one container file;
// a restore unpacks one into a fresh working folder and swaps it with dados/rdg. Every
// status text and log line goes to a BackupReport, every message box through the dialogs
// it was given, so the window, pnlm and tests observe the same run.

#include "platform/Services.h"
#include "text/AtomicFile.h"
#include "text/Status.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string_view>

namespace container {
class ContainerWriter;
}

namespace notebook {

class BackupReport
{
public:
    virtual ~BackupReport() = default;
    virtual void statusChanged(const QString &text) = 0;
    virtual void logCleared() = 0;
    // `line` is the dated line as the log shows it; `message` its part from the first blank
    // on (" [INFO] ...").
    virtual void logLineAdded(const QString &line, const QString &message) = 0;
};

class BackupRestore
{
public:
    enum class Outcome { Cancelled, Succeeded, Failed };

    // Works on the notebook of services.paths; both must outlive this.
    BackupRestore(const platform::Services &services, BackupReport &report);

    // Asks for the target in a save dialog, then backupTo.
    [[nodiscard]] Outcome realizarBackup();
    [[nodiscard]] Outcome backupTo(const QString &chosenPath);
    // Asks for the backup in an open dialog, then restoreFrom.
    [[nodiscard]] Outcome restaurarBackup();
    [[nodiscard]] Outcome restoreFrom(const QString &backupPath);

    // Set once a restore has swapped the data folder; never cleared.
    bool restauracaoRealizada() const { return m_restauracaoRealizada; }
    // The backup of the notebook as it was before the last restore, kept in dados/ so that
    // restoring it undoes that restore; empty when the restore kept none (it failed before,
    // or the notebook had no recipe index) or removed it again because it failed with the
    // notebook left as it was.
    const std::filesystem::path &keptBackup() const { return m_keptBackup; }
    // Its name for a restore at a given time: panelume-antes-da-restauracao-yyyy-MM-dd-HHmm,
    // with "-2", "-3", ... when that name is taken, and ".bkr".
    static std::string keptBackupName(std::int64_t secondsSinceEpoch, int attempt = 1);
    // Where the replaced recipes were kept and how to have them back, for the restore's last
    // log line and the messages that follow a restore.
    static QString keptBackupNotice(const std::filesystem::path &kept);
    // Errors counted by the last procedure (missing pictures, refused names, ...).
    int errorCount() const { return m_errors; }

    // The address the worst restore failure tells the user to write to: the first line of
    // dados/cfg/suporte.var, or defaultSupportAddress when that file is missing or empty.
    QString supportAddress() const;
    static const QString defaultSupportAddress;

    // The log line of a message at a given time: short date, blank, long time, message.
    static QString datedLine(const QString &message);

    // Test hook: renames a folder; answers false when it failed. std::rename by default.
    using RenameFolder =
        std::function<bool(const std::filesystem::path &from, const std::filesystem::path &to)>;
    void setRenameFolderForTesting(RenameFolder rename) { m_renameFolder = std::move(rename); }
    // Test hook: exchanges two folders in one step. The store is swapped with the restored
    // folder this way where the file system can; where it cannot, by two renames.
    enum class Exchange { Exchanged, Unsupported, Failed };
    using ExchangeFolders =
        std::function<Exchange(const std::filesystem::path &, const std::filesystem::path &)>;
    void setExchangeFoldersForTesting(ExchangeFolders exchange)
    {
        m_exchangeFolders = std::move(exchange);
    }
    // Test hook: writes one restored file; answers false when it failed (a full disk).
    using WriteFile = std::function<bool(const std::filesystem::path &, std::string_view)>;
    void setWriteRestoredForTesting(WriteFile write) { m_writeRestored = std::move(write); }
    // Test hook: called right before the backup kept by a restore takes its name; false
    // fails it as a full disk would.
    void setKeptBackupCheckForTesting(text::CommitCheck check) { m_keptCheck = std::move(check); }

private:
    friend class RestoreRun;

    void status(const QString &text);
    void log(const QString &message);
    std::uint32_t draw(std::uint32_t modulus);

    // What stopped the packing of the store, for the caller to put in its own words.
    struct Packing
    {
        enum class Stop { None, Insert, MissingDocument };
        Stop stop = Stop::None;
        QString file;     // the entry that could not go in
        text::Status why; // the reason, when known
    };
    // Packs the recipe index, the search index and every file the index names into the
    // container open in `writer` (`opened`: how opening it went). A backup logs every file,
    // stops on a missing document and counts missing pictures as errors. The copy a restore
    // keeps (`keeping`) only shows its progress and leaves out what the store lacks: it is
    // the store as it is, and a damaged store is just what a restore is for.
    Packing packStore(container::ContainerWriter &writer, const text::Status &opened,
                      bool keeping);

    Outcome failBackup(const QString &statusText, const QString &logMessage,
                       const QString &boxMessage);
    // A document or picture that could not be added to the backup.
    // The box says why the file could not go in, when that is known (`why` failed).
    Outcome insertFailed(const QString &fileName, const text::Status &why);
    Outcome failRestore(const QString &logMessage, const QString &boxMessage);
    bool publishBackup(const std::filesystem::path &temporary, const QString &target);

    platform::Services m_services;
    std::filesystem::path m_installDir;
    BackupReport &m_report;
    RenameFolder m_renameFolder;
    ExchangeFolders m_exchangeFolders;
    WriteFile m_writeRestored;
    text::CommitCheck m_keptCheck;
    std::filesystem::path m_keptBackup;
    std::mt19937 m_random;
    int m_errors = 0;
    bool m_restauracaoRealizada = false;
};

} // namespace notebook
