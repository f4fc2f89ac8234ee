#pragma once

// One restore of a backup, as the steps it takes: a fresh working folder, the backup read
// and checked whole, the indexes and then every file the index names written into the
// folder, the folder flushed, then exchanged with the store, and the old store removed.
// A step that fails has told the user why (through its BackupRestore) and answers false;
// whatever stops the restore before the exchange leaves the store as it was.

#include "container/ContainerReader.h"

#include <QString>

#include <filesystem>
#include <string_view>

namespace notebook {

class BackupRestore;

class RestoreRun
{
public:
    RestoreRun(BackupRestore &owner, std::filesystem::path backup);
    ~RestoreRun();
    RestoreRun(const RestoreRun &) = delete;
    RestoreRun &operator=(const RestoreRun &) = delete;

    [[nodiscard]] bool createWorkingFolder();
    [[nodiscard]] bool openBackup();
    [[nodiscard]] bool extractIndexes();
    [[nodiscard]] bool extractDocumentsAndPictures();
    [[nodiscard]] bool flushRestoredFiles();
    // A backup of the store about to be replaced, beside it in dados/, so that restoring it
    // undoes this restore. A notebook without a recipe index has nothing to keep.
    [[nodiscard]] bool keepCurrentStore();
    [[nodiscard]] bool exchangeWithStore();
    // Failing to remove it costs only space: counted and logged.
    void removeOldStore();

private:
    bool fail(const QString &logMessage, const QString &boxMessage);
    void dropKeptCopy();
    bool extractTo(std::string_view name, const std::filesystem::path &output);
    // A picture missing from the backup: the user's own picture of that name would go with
    // the old store, so it is copied into the working folder. False when that failed.
    bool keepCurrentPicture(const std::string &name, const std::filesystem::path &output,
                            bool &kept);

    BackupRestore &m_owner;
    std::filesystem::path m_backup;
    std::filesystem::path m_dados;
    std::filesystem::path m_rdg;
    std::filesystem::path m_work;
    // The working folder while it holds nothing of the user's; removed with this run.
    std::filesystem::path m_removeOnExit;
    std::filesystem::path m_old;
    container::ContainerReader m_reader;
};

} // namespace notebook
