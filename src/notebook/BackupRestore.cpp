#include "notebook/BackupRestore.h"

#include "notebook/Maker.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "store/NotebookFiles.h"
#include "text/Files.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

// What the backup (NotebookBackup.cpp) and the restore (RestoreRun.cpp) share: the report,
// the log's dated lines and the hooks' defaults.

namespace notebook {

namespace fs = std::filesystem;

const QString BackupRestore::defaultSupportAddress = funclib::builtInSupportAddress();

namespace {

// A file of the fresh working folder. The folder only takes the store's place after
// everything in it was flushed (text::flushFileSystem), so each file needs no flush of
// its own.
bool writeRestoredFile(const fs::path &path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written = text::writeAll(fd, bytes);
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

BackupRestore::Exchange exchangeFolders(const fs::path &a, const fs::path &b)
{
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
        return BackupRestore::Exchange::Exchanged;
    }
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP
               ? BackupRestore::Exchange::Unsupported
               : BackupRestore::Exchange::Failed;
}

} // namespace

BackupRestore::BackupRestore(const platform::Services &services, BackupReport &report)
    : m_services(services), m_installDir(services.paths.installDir()), m_report(report),
      m_renameFolder([](const fs::path &from, const fs::path &to) {
          return std::rename(from.c_str(), to.c_str()) == 0;
      }),
      m_exchangeFolders(exchangeFolders), m_writeRestored(writeRestoredFile),
      m_random(std::random_device{}())
{
}

QString BackupRestore::datedLine(const QString &message)
{
    // Formatting a date through the locale is slow next to a backup's per-file work, and a
    // backup writes two lines per recipe: the stamp is formatted once per second.
    static std::time_t cachedSecond = -1;
    static QString cachedStamp;
    const std::time_t now = std::time(nullptr);
    if (now != cachedSecond) {
        const QDateTime when = QDateTime::fromSecsSinceEpoch(now);
        const QLocale locale = QLocale::system();
        // Qt's long time format carries the time zone, which the log's times never showed.
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        timeFormat.remove(QLatin1Char('t'));
        timeFormat = timeFormat.trimmed();
        cachedStamp = locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                      + locale.toString(when.time(), timeFormat);
        cachedSecond = now;
    }
    return cachedStamp + message;
}

std::string BackupRestore::keptBackupName(std::int64_t secondsSinceEpoch, int attempt)
{
    // The time of day on the user's clock, as the user will look for it.
    const QString stamp =
        QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    std::string name = std::string(store::files::keptBeforeRestorePrefix) + stamp.toStdString();
    if (attempt > 1) {
        name += "-" + std::to_string(attempt);
    }
    return name + "." + std::string(store::files::backupExtension);
}

QString BackupRestore::keptBackupNotice(const fs::path &kept)
{
    return QStringLiteral("As receitas substituídas foram guardadas em [%1]. Para desfazer esta "
                          "restauração, restaure este arquivo.")
        .arg(QDir::toNativeSeparators(platform::toQString(kept)));
}

QString BackupRestore::supportAddress() const
{
    return funclib::supportAddress(m_installDir);
}

void BackupRestore::status(const QString &text)
{
    m_report.statusChanged(text);
}

void BackupRestore::log(const QString &message)
{
    m_report.logLineAdded(datedLine(message), message);
}

std::uint32_t BackupRestore::draw(std::uint32_t modulus)
{
    return static_cast<std::uint32_t>(m_random() % modulus);
}

} // namespace notebook
