#include "notebook/BackupRestore.h"

#include "notebook/NotebookChange.h"
#include "notebook/NotebookLock.h"

#include "container/Container.h"
#include "container/ContainerReader.h"
#include "notebook/Maker.h"
#include "platform/InstallPaths.h"
#include "platform/Services.h"
#include "platform/StoreMessages.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "store/ObjectLine.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace notebook {

namespace fs = std::filesystem;
using platform::fromCp1252;

const QString BackupRestore::defaultSupportAddress = funclib::builtInSupportAddress();

namespace {

const QString filterBkr = QStringLiteral("Backup de anotações (*.bkr)|*.bkr");
using store::files::placeholderPicture;

const QString backupFailedStatus =
    QStringLiteral("Pronto. (obs: Erro na última tentativa de realização de backup)");
const QString restoreFailedStatus =
    QStringLiteral("Pronto. (obs: Erro na última tentativa de restauração)");
const QString tryAgainRestart =
    QStringLiteral("\n\nTente novamente\n\nSe o erro persistir\n\nTente Reiniciar o Panelume.");

// A name taken from the recipe index must name a file inside its folder: a name with a
// folder part, "..", or an absolute path would read or write elsewhere.
bool isBareFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".."
           && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool isRegularFile(const fs::path &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A file of the data folder by its index name, in the letter case the disk has it.
std::optional<fs::path> existingFile(const fs::path &dir, std::string_view name)
{
    if (!isBareFileName(name)) {
        return std::nullopt;
    }
    fs::path path = text::resolveIn(dir, name);
    if (!isRegularFile(path)) {
        return std::nullopt;
    }
    return path;
}

// Whether a file the index names is there to be copied. A file that is not there is the
// index's fault and may be skipped; one that is there but cannot be read (no permission on
// it or its folder, no regular file, an I/O error) must not be taken for missing, or the
// backup would quietly lose it.
enum class Presence { Present, Missing, Unreadable };

Presence presenceOf(const fs::path &dir, std::string_view name, fs::path &found)
{
    if (!isBareFileName(name)) {
        return Presence::Missing;
    }
    struct stat st
    {
    };
    if (::stat(dir.c_str(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? Presence::Missing : Presence::Unreadable;
    }
    if (::access(dir.c_str(), R_OK | X_OK) != 0) {
        return Presence::Unreadable;
    }
    found = text::resolveIn(dir, name);
    if (::stat(found.c_str(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? Presence::Missing : Presence::Unreadable;
    }
    if (!S_ISREG(st.st_mode) || ::access(found.c_str(), R_OK) != 0) {
        return Presence::Unreadable;
    }
    return Presence::Present;
}

// A backup is a first line and then entries, one right behind the other, up to the end of
// the file. A file cut short (an interrupted copy, an unfinished download) ends inside an
// entry; bytes behind the last entry that are no entry are damage too. Either would
// restore as if complete and drop what the user had, so such a file is refused.
bool isWholeContainer(const std::vector<container::Entry> &entries, std::uint64_t fileSize)
{
    if (entries.empty()) {
        return true; // nothing to lose: the missing recipe index stops the restore
    }
    std::size_t next = entries.front().headerOffset;
    std::size_t i = 0;
    while (next != fileSize) {
        // The entry that starts right where the previous content ended; entries met inside
        // a content lie between and are passed over.
        while (i < entries.size() && entries[i].headerOffset < next) {
            ++i;
        }
        if (i == entries.size() || entries[i].headerOffset != next || !entries[i].complete) {
            return false;
        }
        next = entries[i].offset + entries[i].size;
        ++i;
    }
    return true;
}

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

QString nativePath(const fs::path &path)
{
    return QDir::toNativeSeparators(platform::toQString(path));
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

BackupRestore::Outcome BackupRestore::failBackup(const QString &statusText,
                                                 const QString &logMessage,
                                                 const QString &boxMessage)
{
    status(statusText);
    log(logMessage);
    m_services.dialogs.showMessage(boxMessage, platform::Dialogs::Icon::Error);
    return Outcome::Failed;
}

BackupRestore::Outcome BackupRestore::insertFailed(const QString &fileName)
{
    return failBackup(backupFailedStatus,
                      QStringLiteral(" [ERRO FATAL] Erro montando arquivo de Backup. Falha na "
                                     "inserção de {%1}")
                          .arg(fileName),
                      QStringLiteral("Erro Fatal realizando Backup "
                                     "[!f.addFileToBinaryFile(\"%1\"...]")
                              .arg(fileName)
                          + tryAgainRestart);
}

BackupRestore::Outcome BackupRestore::failRestore(const QString &logMessage,
                                                  const QString &boxMessage)
{
    status(restoreFailedStatus);
    log(logMessage);
    m_services.dialogs.showMessage(boxMessage, platform::Dialogs::Icon::Error);
    return Outcome::Failed;
}

BackupRestore::Outcome BackupRestore::realizarBackup()
{
    platform::Dialogs::FileRequest request;
    request.title = QStringLiteral("Escolha o local e o nome do arquivo de backup das receitas");
    request.filter = filterBkr;
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = m_services.dialogs.chooseSaveFile(request);
    if (!chosen || chosen->isEmpty()) {
        return Outcome::Cancelled;
    }
    return backupTo(*chosen);
}

BackupRestore::Outcome BackupRestore::backupTo(const QString &chosenPath)
{
    m_errors = 0;
    status(QStringLiteral("aguarde..."));
    m_report.logCleared();
    log(QStringLiteral(" [INFO] Log de realização de backup de receitas do caderno iniciado"));
    log(QStringLiteral(" [INFO] Criando arquivo de Backup"));

    // The temporary file is a full copy of the user's recipes in a shared folder: it is
    // created readable by the user only and removed whatever the outcome.
    const fs::path tempDir = platform::toPath(m_services.paths.tempDir());
    fs::path temporary;
    text::RemoveOnExit removeTemporary;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate = tempDir / ("bkptmp" + std::to_string(draw(123456789)) + ".bkr");
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            break;
        }
        temporary = candidate;
        removeTemporary.reset(candidate);
        constexpr std::string_view firstLine = "BKR;1.0\r\n";
        const bool written = text::writeAll(fd, firstLine);
        if (::close(fd) != 0 || !written) {
            temporary.clear();
        }
        break;
    }

    const fs::path rdg = m_installDir / store::files::recipeDir;
    container::ContainerWriter writer;
    const bool opened = !temporary.empty() && writer.open(temporary);

    // A shared lock: programs changing the notebook wait until the backup has read it, so
    // the backup is one consistent picture. A notebook no one can write needs none.
    NotebookLock lock(m_installDir);
    if (store::Status locked = lock.acquire(NotebookLock::Kind::Shared);
        !locked && !lock.cannotLock()) {
        const QString reason = QString::fromStdString(locked.detail());
        return failBackup(backupFailedStatus,
                          QStringLiteral(" [ERRO FATAL] Caderno ocupado: %1").arg(reason),
                          QStringLiteral("Erro realizando Backup: %1").arg(reason));
    }

    for (const std::string_view name :
         {store::files::recipeIndexName, store::files::searchIndexName}) {
        const QString qname = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        std::error_code ec;
        if (name == store::files::searchIndexName && opened
            && fs::symlink_status(rdg / name, ec).type() == fs::file_type::not_found) {
            // A search index never built is derived data: the backup goes without it, and
            // the first search after a restore builds it.
            log(QStringLiteral(" [INFO] Índice de pesquisa {search.rdg} ainda não criado: "
                               "não faz parte deste backup"));
            continue;
        }
        log(QStringLiteral(" [INFO] Backup do arquivo: {%1}").arg(qname));
        if (!opened || writer.addFile(name, rdg / name) != container::AddResult::Added) {
            return failBackup(
                backupFailedStatus,
                QStringLiteral(" [ERRO FATAL] Erro montando arquivo de Backup. Falha na "
                               "inserção de {%1}")
                    .arg(qname),
                QStringLiteral("Erro Fatal realizando Backup [!f.addFileToBinaryFile(\"%1\"...]")
                        .arg(qname)
                    + tryAgainRestart);
        }
    }

    log(QStringLiteral(" [INFO] Obtendo arquivos a serem inserídos..."));
    const std::vector<std::string> lines = text::splitLines(
        text::readFile(rdg / store::files::recipeIndexName).value_or(std::string()));
    const QString total = QString::number(lines.size());
    const fs::path rtfDir = rdg / store::files::recipeDocumentsName;
    const fs::path imgDir = rdg / store::files::recipePicturesName;
    bool placeholderMet = false;
    std::uint64_t writebackStarted = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // The finished backup is flushed to disk before it takes the target's name; letting
        // the disk write along meanwhile leaves little to wait for then.
        if (writer.bytesWritten() - writebackStarted >= (16u << 20)) {
            writebackStarted = writer.bytesWritten();
            writer.startWriteback();
        }
        const std::string_view line = lines[k];
        const store::index::Line read = store::index::readLine(line);
        if (!read.isObject()) {
            continue;
        }
        const std::string_view kind = read.object;
        const std::string_view file = read.value;
        status(QStringLiteral("aguarde: inserindo %1/%2 [%3=%4]...")
                   .arg(QString::number(k), total, fromCp1252(kind), fromCp1252(file)));
        if (read.kind == store::index::LineKind::RichText) {
            const std::string name = std::string(file) + ".rtf";
            const QString qname = fromCp1252(name);
            log(QStringLiteral(" [INFO] inserindo {%1}...").arg(qname));
            const std::optional<fs::path> source = existingFile(rtfDir, name);
            if (!source) {
                return failBackup(
                    QStringLiteral("Pronto. (obs: Erro na última tentativa de backup)"),
                    QStringLiteral(" [ERRO FATAL] Arquivo {%1} não existe").arg(qname),
                    QStringLiteral("Erro realizando Backup [!FileExists(%1)]\n\nTente "
                                   "novamente\n\nSe o erro persistir\n\nElimine esta receita, "
                                   "utilizando o escritor e, em seguida, tente realizar o "
                                   "Backup novamente.")
                        .arg(qname));
            }
            if (writer.addFile(name, *source) != container::AddResult::Added) {
                return insertFailed(qname);
            }
        } else if (read.kind == store::index::LineKind::Image) {
            // The placeholder stands for every recipe without a picture: stored once.
            if (file == placeholderPicture) {
                if (placeholderMet) {
                    continue;
                }
                placeholderMet = true;
            }
            const QString qname = fromCp1252(file);
            log(QStringLiteral(" [INFO] Inserindo {%1}").arg(qname));
            fs::path source;
            const Presence presence = presenceOf(imgDir, file, source);
            if (presence == Presence::Missing) {
                log(QStringLiteral(" [ERRO] Imagem {%1} não existe").arg(qname));
                ++m_errors;
                continue;
            }
            if (presence == Presence::Unreadable
                || writer.addFile(file, source) != container::AddResult::Added) {
                return insertFailed(qname);
            }
        }
    }
    writer.close();

    const QString target =
        QString::fromStdString(text::ensureExtension(chosenPath.toStdString(), "bkr"));
    log(QStringLiteral(" [INFO] Copiando Arquivo de Backup para [%1]...")
            .arg(QDir::toNativeSeparators(target)));
    if (!publishBackup(temporary, target)) {
        return Outcome::Failed;
    }
    log(QStringLiteral(" [INFO] Backup Realizado com sucesso!"));
    log(QStringLiteral(" [INFO] Quantidade de Erros = %1").arg(m_errors));
    status(QStringLiteral("pronto"));
    return Outcome::Succeeded;
}

// Puts the finished backup in place, so an existing backup of that name is only replaced
// by a complete new one.
bool BackupRestore::publishBackup(const fs::path &temporary, const QString &target)
{
    std::string error;
    switch (text::publishBeside(temporary, platform::toPath(target), &error)) {
    case text::PublishResult::Published:
        return true;
    case text::PublishResult::ReplaceFailed:
        failBackup(backupFailedStatus,
                   QStringLiteral(" [ERRO FATAL] Erro na sobrescrita de arquivo já existente"),
                   QStringLiteral("Erro realizando Backup [!DeleteFile(...)]\n\n%1\n\nEscolha um "
                                  "outro nome para o arquivo de backup")
                       .arg(fromCp1252(text::utf8ToCp1252(error))));
        return false;
    case text::PublishResult::CopyFailed:
        break;
    }
    failBackup(backupFailedStatus, QStringLiteral(" [ERRO FATAL] Erro na cópia de finalização"),
               QStringLiteral("Erro realizando Backup [!CopyFile(...)]\n\n%1")
                       .arg(fromCp1252(text::utf8ToCp1252(error)))
                   + tryAgainRestart);
    return false;
}

BackupRestore::Outcome BackupRestore::restaurarBackup()
{
    platform::Dialogs::FileRequest request;
    request.title = QStringLiteral("Selecione o arquivo de Backup");
    request.filter = filterBkr;
    request.defaultExtension = QStringLiteral("bkr");
    request.mustExist = true;
    const std::optional<QString> chosen = m_services.dialogs.chooseOpenFile(request);
    if (!chosen || chosen->isEmpty()) {
        return Outcome::Cancelled;
    }
    return restoreFrom(*chosen);
}

BackupRestore::Outcome BackupRestore::restoreFrom(const QString &backupPath)
{
    const fs::path backup = platform::toPath(backupPath);
    if (!isRegularFile(backup)) {
        m_services.dialogs.showMessage(QStringLiteral("Arquivo de Backup Não Existente"),
                                       platform::Dialogs::Icon::Error);
        return Outcome::Failed;
    }
    if (QString::fromStdString(text::getFileExtension(backupPath.toStdString())).toLower()
        != QLatin1String("bkr")) {
        m_services.dialogs.showMessage(QStringLiteral("Arquivo de Backup inválido"),
                                       platform::Dialogs::Icon::Error);
        return Outcome::Failed;
    }
    // A restore is a change of the notebook like any other: no program changes it
    // meanwhile, and a running viewer hears of it.
    NotebookChange change(m_installDir);
    if (store::Status begun = change.begin(); !begun) {
        m_services.dialogs.showMessage(QStringLiteral("Erro restaurando Backup: ")
                                           + QString::fromStdString(begun.detail()),
                                       platform::Dialogs::Icon::Error);
        return Outcome::Failed;
    }
    m_errors = 0;
    status(QStringLiteral("aguarde: restauranção em andamento..."));
    m_report.logCleared();
    log(QStringLiteral(" [INFO] Log de restauração de backup de receitas do caderno iniciado"));

    const fs::path dados = m_installDir / store::files::dataDir;
    const fs::path rdg = m_installDir / store::files::recipeDir;
    fs::path work;
    std::error_code ec;
    do {
        work = dados / ("rdgrestore" + std::to_string(draw(123456789)));
    } while (fs::exists(fs::symlink_status(work, ec)));
    log(QStringLiteral(" [INFO] Criando diretório de trabalho e subdiretórios..."));
    status(QStringLiteral("aguarde: criando diretórios..."));

    // Nothing of the user's is in the working folder: whatever stops the restore before the
    // swap removes it, so a failure leaves no partial files (nor a full disk) behind.
    struct RemoveWorkingFolder
    {
        fs::path path;
        ~RemoveWorkingFolder()
        {
            if (!path.empty()) {
                text::removeTree(path);
            }
        }
    } removeWork;
    if (!fs::create_directory(work, ec) || ec) {
        return failRestore(QStringLiteral(" [ERRO FATAL] Erro criando diretório de trabalho..."),
                           QStringLiteral("Erro restaurando Backup [!CreateDir(sRdir)]")
                               + tryAgainRestart);
    }
    removeWork.path = work;
    if (!fs::create_directory(work / store::files::recipePicturesName, ec) || ec) {
        return failRestore(QStringLiteral(" [ERRO FATAL] Erro criando subdiretório {img}"),
                           QStringLiteral("Erro restaurando Backup [!CreateDir(...img)]")
                               + tryAgainRestart);
    }
    if (!fs::create_directory(work / store::files::recipeDocumentsName, ec) || ec) {
        return failRestore(QStringLiteral(" [ERRO FATAL] Erro criando subdiretório {rtf}"),
                           QStringLiteral("Erro restaurando Backup [!CreateDir(...rtf)]")
                               + tryAgainRestart);
    }

    // The backup is read and its entries listed once; every file is then taken from memory.
    container::ContainerReader reader;
    std::string openError;
    if (!reader.open(backup, &openError)) {
        return failRestore(QStringLiteral(" [ERRO FATAL] Erro abrindo o arquivo de Backup: %1")
                               .arg(QString::fromStdString(openError)),
                           QStringLiteral("Erro restaurando Backup: não foi possível abrir o "
                                          "arquivo.\n\n%1")
                                   .arg(QString::fromStdString(openError))
                               + tryAgainRestart);
    }
    std::error_code sizeError;
    const std::uintmax_t backupSize = fs::file_size(backup, sizeError);
    if (sizeError || !isWholeContainer(reader.entries(), backupSize)) {
        return failRestore(
            QStringLiteral(" [ERRO FATAL] Arquivo de Backup danificado ou incompleto"),
            QStringLiteral("Arquivo de Backup danificado ou incompleto.\n\nO arquivo pode ter "
                           "sido copiado ou baixado só em parte. Nada foi alterado: suas "
                           "receitas continuam como estavam."));
    }
    const QString extractFailed =
        QStringLiteral("Erro restaurando Backup [!f.getFileFromBinaryFile(...)]") + tryAgainRestart;
    auto extractTo = [&](std::string_view name, const fs::path &output) {
        const container::Entry *entry = reader.find(name);
        if (entry == nullptr) {
            return false;
        }
        const std::optional<std::string_view> content = reader.content(*entry);
        return content && m_writeRestored(output, *content);
    };

    status(QStringLiteral("aguarde: inflando index.rdg..."));
    log(QStringLiteral(" [INFO] Extraindo {index.rdg}"));
    if (!extractTo(store::files::recipeIndexName, work / store::files::recipeIndexName)) {
        return failRestore(QStringLiteral(" [ERRO FATAL] Erro Extraindo {index.rdg}"),
                           extractFailed);
    }
    status(QStringLiteral("aguarde: inflando search.rdg..."));
    log(QStringLiteral(" [INFO] Extraindo {search.rdg}"));
    if (reader.find(store::files::searchIndexName) == nullptr) {
        // A backup of a notebook whose search index was never built: the first search
        // builds it.
        log(QStringLiteral(" [INFO] Backup sem índice de pesquisa {search.rdg}: será refeito "
                           "na primeira pesquisa"));
    } else if (!extractTo(store::files::searchIndexName, work / store::files::searchIndexName)) {
        return failRestore(QStringLiteral(" [ERRO FATAL] Erro Extraindo {search.rdg}"),
                           extractFailed);
    }

    log(QStringLiteral(" [INFO] Obtendo arquivos a serem extraídos..."));
    std::vector<std::string> lines;
    if (const container::Entry *index = reader.find(store::files::recipeIndexName)) {
        lines = text::splitLines(reader.content(*index).value_or(std::string_view()));
    }
    const QString total = QString::number(lines.size());
    // What this restore wrote; the working folder held nothing else.
    std::unordered_set<std::string> rtfWritten;
    std::unordered_set<std::string> imgWritten;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        const store::index::Line read = store::index::readLine(line);
        if (!read.isObject()) {
            continue;
        }
        const std::string_view kind = read.object;
        const std::string_view file = read.value;
        status(QStringLiteral("aguarde: restaurando %1/%2 [%3=%4]...")
                   .arg(QString::number(k), total, fromCp1252(kind), fromCp1252(file)));
        const bool isRichText = read.kind == store::index::LineKind::RichText;
        if (!isRichText && read.kind != store::index::LineKind::Image) {
            continue;
        }
        const std::string name = isRichText ? std::string(file) + ".rtf" : std::string(file);
        const QString qname = fromCp1252(name);
        log(QStringLiteral(" [INFO] Extraindo {%1}").arg(qname));
        // The names come from the backup itself: one that would land outside the working
        // folder is refused, counted and logged.
        if (!isBareFileName(name)) {
            log(QStringLiteral(" [ERRO] Nome de arquivo recusado {%1}: aponta para fora do "
                               "diretório de trabalho")
                    .arg(qname));
            ++m_errors;
            continue;
        }
        std::unordered_set<std::string> &written = isRichText ? rtfWritten : imgWritten;
        if (written.count(name) != 0) {
            continue;
        }
        const container::Entry *entry = reader.find(name);
        const fs::path output =
            work
            / (isRichText ? store::files::recipeDocumentsName : store::files::recipePicturesName)
            / text::diskName(name);
        if (entry != nullptr && !isRichText) {
            // The picture is in the backup: failing to write it (a full disk) is no missing
            // entry, and going on would lose it with the old folder.
            const std::optional<std::string_view> content = reader.content(*entry);
            if (!content || !m_writeRestored(output, *content)) {
                return failRestore(
                    QStringLiteral(" [ERRO FATAL] Erro gravando imagem {%1}").arg(qname),
                    QStringLiteral("Erro restaurando Backup: não foi possível gravar a imagem "
                                   "[%1]. Nada foi alterado: suas receitas continuam como "
                                   "estavam.")
                            .arg(qname)
                        + tryAgainRestart);
            }
            written.insert(name);
            continue;
        }
        if (extractTo(name, output)) {
            written.insert(name);
            continue;
        }
        if (isRichText) {
            return failRestore(
                QStringLiteral(" [ERRo FATAL] Erro Extraindo {%1}").arg(qname),
                QStringLiteral("Erro restaurando Backup [!f.getFileFromBinaryFile(...rtf)]")
                    + tryAgainRestart);
        }
        log(QStringLiteral(" [ERRO] Erro Extraindo imagem {%1}").arg(qname));
        ++m_errors;
        // The user's own picture of that name would go with the old folder: keep it.
        fs::path current;
        if (presenceOf(rdg / store::files::recipePicturesName, name, current)
            == Presence::Present) {
            const std::optional<std::string> bytes = text::readFile(current);
            if (!bytes || !m_writeRestored(output, *bytes)) {
                return failRestore(
                    QStringLiteral(" [ERRO FATAL] Erro preservando imagem atual {%1}").arg(qname),
                    QStringLiteral("Erro restaurando Backup: não foi possível preservar a imagem "
                                   "[%1]. Nada foi alterado: suas receitas continuam como "
                                   "estavam.")
                            .arg(qname)
                        + tryAgainRestart);
            }
            written.insert(name);
            log(QStringLiteral(" [INFO] Imagem {%1} ausente no backup: mantida a imagem atual")
                    .arg(qname));
        }
    }

    if (!text::flushFileSystem(work)) {
        return failRestore(
            QStringLiteral(" [ERRO FATAL] Erro gravando no disco os arquivos restaurados"),
            QStringLiteral("Erro restaurando Backup [!FlushFileBuffers(...)]") + tryAgainRestart);
    }

    const QString moveFailed =
        QStringLiteral("Erro restaurando Backup [!MoveFile(...sDelDir)]") + tryAgainRestart;
    fs::path old;
    // Exchanging the two folders in one step leaves dados/rdg naming a whole store at every
    // moment, even when the program is stopped halfway; between two renames there would be
    // none. The old store then lies under the working folder's name.
    switch (m_exchangeFolders(work, rdg)) {
    case Exchange::Exchanged:
        old = work;
        removeWork.path.clear();
        break;
    case Exchange::Failed:
        return failRestore(QStringLiteral(" [ERRO FATAL] Erro Reomeando diretório de dados"),
                           moveFailed);
    case Exchange::Unsupported:
        do {
            old = dados / ("rdg_del" + std::to_string(draw(123321) + 1));
        } while (fs::exists(fs::symlink_status(old, ec)));
        if (!m_renameFolder(rdg, old)) {
            return failRestore(QStringLiteral(" [ERRO FATAL] Erro Reomeando diretório de dados"),
                               moveFailed);
        }
        if (!m_renameFolder(work, rdg)) {
            if (!m_renameFolder(old, rdg)) {
                const QString address = supportAddress();
                const QString fix =
                    QStringLiteral("Suas receitas estão à salvo. porém o caderno não poderá "
                                   "reconhecê-las agora.\n\nVocê poderá consertar este problema\n"
                                   "Para isso, basta renomear o diretório [%1] para [%2]")
                        .arg(nativePath(old), nativePath(rdg));
                status(QStringLiteral("Erro Grave. Renomeie o diretório rdg_delxxx para rdg!"));
                m_services.dialogs.showMessage(
                    QStringLiteral("Erro fatal...\n\nInfelizmente ocorreu algum problema na "
                                   "operação de restauração. ")
                        + fix
                        + QStringLiteral(".\n\nSe em dificuldades, entre em contato com "
                                         "Zelvaro Software: ")
                        + address,
                    platform::Dialogs::Icon::Error);
                log(QStringLiteral(" [ERRO FATALÍSSIMO] [ATENÇÃO] Erro Reomeando diretório "
                                   "principal de dados")
                    + fix
                    + QStringLiteral(
                        ". Se em dificuldades, entre em contato com Zelvaro Software: ")
                    + address);
            }
            text::syncFolder(dados);
            return failRestore(
                QStringLiteral(" [ERRO FATAL] Erro Reomeando diretório principal de dados"),
                moveFailed);
        }
        break;
    }
    text::syncFolder(dados);

    if (!text::removeTree(old)) {
        log(QStringLiteral(" [ERRO] Erro Deletando diretório desnecessário {%1}. Se quiser, "
                           "você poderá Deletá-lo manualmente, sem nenhum prejuízo ao sistema.")
                .arg(nativePath(old)));
        ++m_errors;
    }
    change.markReplacedWhole();
    (void)change.commit(); // the reload message; the notebook is restored whatever it says
    log(QStringLiteral(" [INFO] Backup Realizado com sucesso!"));
    log(QStringLiteral(" [INFO] Quantidade de Erros = %1").arg(m_errors));
    status(QStringLiteral("pronto"));
    m_restauracaoRealizada = true;
    return Outcome::Succeeded;
}

} // namespace notebook
