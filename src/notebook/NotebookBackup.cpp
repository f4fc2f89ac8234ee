#include "notebook/BackupRestore.h"

#include "notebook/BackupFiles.h"
#include "notebook/NotebookLock.h"
#include "notebook/NotebookOutput.h"
#include "notebook/SaveSuggestion.h"

#include "container/Container.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "store/NotebookFiles.h"
#include "text/AtomicFile.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

// The backup: the recipe index, the search index and every file the index names, packed
// into one container file that takes the chosen name only once it is whole.

namespace notebook {

namespace fs = std::filesystem;
using namespace backup;
using platform::fromCp1252;

namespace {

const QString backupFailedStatus =
    QStringLiteral("Pronto. (obs: Erro na última tentativa de realização de backup)");

} // namespace

BackupRestore::Outcome BackupRestore::realizarBackup()
{
    platform::Dialogs::FileRequest request;
    request.title = QStringLiteral("Escolha o local e o nome do arquivo de backup das receitas");
    request.filter = backupFilter;
    request.confirmOverwrite = true;
    request.suggestedPath =
        suggestedSavePath(m_services, notebookTitle(m_services.paths), QStringLiteral("bkr"));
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
    // A backup named inside the notebook would replace one of its files, and it would be
    // lost with the folder it keeps.
    if (const text::Status outside =
            outputOutsideNotebook(platform::toPath(QString::fromStdString(
                                      text::ensureExtension(chosenPath.toStdString(), "bkr"))),
                                  m_services.paths.dataDir());
        !outside) {
        return failBackup(backupFailedStatus,
                          QStringLiteral(" [ERRO FATAL] ")
                              + QString::fromStdString(outside.message()),
                          QStringLiteral("Erro realizando Backup: %1")
                              .arg(QString::fromStdString(outside.message())));
    }

    // The temporary file is a full copy of the user's recipes in a shared folder: it is
    // created readable by the user only and removed whatever the outcome.
    const fs::path tempDir = platform::toPath(m_services.paths.tempDir());
    fs::path temporary;
    text::RemoveOnExit removeTemporary;
    // Why no temporary file could be made: the message that stops on it says so.
    text::Status notCreated = text::Status::fromErrno(
        EEXIST, "Não foi possível criar o arquivo temporário de backup em", tempDir);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate = tempDir / ("bkptmp" + std::to_string(draw(123456789)) + ".bkr");
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            notCreated =
                text::Status::fromErrno(errno, "Não foi possível criar o arquivo", candidate);
            break;
        }
        removeTemporary.reset(candidate);
        constexpr std::string_view firstLine = "BKR;1.0\r\n";
        const bool written = text::writeAll(fd, firstLine);
        const int writeError = errno;
        const bool closed = ::close(fd) == 0;
        if (written && closed) {
            temporary = candidate;
        } else {
            notCreated = text::Status::fromErrno(written ? errno : writeError,
                                                 "Não foi possível gravar o arquivo", candidate);
        }
        break;
    }

    container::ContainerWriter writer;
    const text::Status opened = temporary.empty() ? notCreated : writer.open(temporary);

    // A shared lock: programs changing the notebook wait until the backup has read it, so
    // the backup is one consistent picture. A notebook no one can write needs none.
    NotebookLock lock(m_installDir);
    if (text::Status locked = lock.acquire(NotebookLock::Kind::Shared);
        !locked && !lock.cannotLock()) {
        const QString reason = QString::fromStdString(locked.message());
        return failBackup(backupFailedStatus,
                          QStringLiteral(" [ERRO FATAL] Caderno ocupado: %1").arg(reason),
                          QStringLiteral("Erro realizando Backup: %1").arg(reason));
    }

    const Packing packed = packStore(writer, opened, false);
    switch (packed.stop) {
    case Packing::Stop::None:
        break;
    case Packing::Stop::Insert:
        return insertFailed(packed.file, packed.why);
    case Packing::Stop::MissingDocument:
        return failBackup(QStringLiteral("Pronto. (obs: Erro na última tentativa de backup)"),
                          QStringLiteral(" [ERRO FATAL] Arquivo {%1} não existe").arg(packed.file),
                          QStringLiteral("Erro realizando Backup [!FileExists(%1)]\n\nTente "
                                         "novamente\n\nSe o erro persistir\n\nElimine esta "
                                         "receita, utilizando o escritor e, em seguida, tente "
                                         "realizar o Backup novamente.")
                              .arg(packed.file));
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

BackupRestore::Packing BackupRestore::packStore(container::ContainerWriter &writer,
                                                const text::Status &opened, bool keeping)
{
    const auto stopped = [](Packing::Stop stop, const QString &file, text::Status why = {}) {
        return Packing{stop, file, std::move(why)};
    };
    // The copy a restore keeps says only where it is, not file by file: the restore's own
    // lines are what the user reads there.
    const auto logFile = [&](const QString &message) {
        if (!keeping) {
            log(message);
        }
    };
    const fs::path rdg = m_installDir / store::files::recipeDir;

    // The index is read once: the files saved after it are the ones this copy names, and a
    // second reading that failed would have made a backup of the index alone look whole.
    std::string index;
    for (const char *name : {"index.rdg", "search.rdg"}) {
        const QString qname = QString::fromLatin1(name);
        std::error_code ec;
        if (qname == QLatin1String("search.rdg") && opened
            && fs::symlink_status(rdg / name, ec).type() == fs::file_type::not_found) {
            // A search index never built is derived data: the backup goes without it, and
            // the first search after a restore builds it.
            logFile(QStringLiteral(" [INFO] Índice de pesquisa {search.rdg} ainda não criado: "
                                   "não faz parte deste backup"));
            continue;
        }
        logFile(QStringLiteral(" [INFO] Backup do arquivo: {%1}").arg(qname));
        if (!opened) {
            return stopped(Packing::Stop::Insert, qname, opened);
        }
        text::Status read;
        std::optional<std::string> content = text::readFile(rdg / name, read);
        if (!content) {
            return stopped(Packing::Stop::Insert, qname, read);
        }
        if (const container::AddOutcome added = writer.addBytes(name, *content); !added.added()) {
            return stopped(Packing::Stop::Insert, qname, added.status);
        }
        if (qname == QLatin1String("index.rdg")) {
            index = std::move(*content);
        }
    }

    logFile(QStringLiteral(" [INFO] Obtendo arquivos a serem inserídos..."));
    const std::vector<std::string> lines = text::splitLines(index);
    const QString total = QString::number(lines.size());
    const fs::path rtfDir = rdg / "rtf";
    const fs::path imgDir = rdg / "img";
    bool placeholderMet = false;
    std::uint64_t writebackStarted = 0;
    for (const IndexObject &object : indexObjects(lines)) {
        // The finished backup is flushed to disk before it takes the target's name; letting
        // the disk write along meanwhile leaves little to wait for then.
        if (writer.bytesWritten() - writebackStarted >= (16u << 20)) {
            writebackStarted = writer.bytesWritten();
            writer.startWriteback();
        }
        const std::string_view kind = object.kind;
        const std::string_view file = object.file;
        status((keeping ? QStringLiteral("aguarde: guardando o caderno atual %1/%2 [%3=%4]...")
                        : QStringLiteral("aguarde: inserindo %1/%2 [%3=%4]..."))
                   .arg(QString::number(object.line), total, fromCp1252(kind), fromCp1252(file)));
        if (kind == "[RICHTEXT]") {
            const std::string name = std::string(file) + ".rtf";
            const QString qname = fromCp1252(name);
            logFile(QStringLiteral(" [INFO] inserindo {%1}...").arg(qname));
            fs::path source;
            text::Status unreadable;
            const Presence presence = presenceOf(rtfDir, name, source, &unreadable);
            if (presence == Presence::Missing) {
                if (!keeping) {
                    return stopped(Packing::Stop::MissingDocument, qname);
                }
                log(QStringLiteral(" [INFO] Documento {%1} ausente no caderno atual: fica fora "
                                   "da cópia")
                        .arg(qname));
                continue;
            }
            if (presence == Presence::Unreadable) {
                return stopped(Packing::Stop::Insert, qname, unreadable);
            }
            if (const container::AddOutcome added = writer.addFile(name, source); !added.added()) {
                return stopped(Packing::Stop::Insert, qname, added.status);
            }
        } else if (kind == "[IMAGE]") {
            // The placeholder stands for every recipe without a picture: stored once.
            if (file == placeholderPicture) {
                if (placeholderMet) {
                    continue;
                }
                placeholderMet = true;
            }
            const QString qname = fromCp1252(file);
            logFile(QStringLiteral(" [INFO] Inserindo {%1}").arg(qname));
            fs::path source;
            text::Status unreadable;
            const Presence presence = presenceOf(imgDir, file, source, &unreadable);
            if (presence == Presence::Missing) {
                if (keeping) {
                    log(QStringLiteral(" [INFO] Imagem {%1} ausente no caderno atual: fica fora "
                                       "da cópia")
                            .arg(qname));
                } else {
                    log(QStringLiteral(" [ERRO] Imagem {%1} não existe").arg(qname));
                    ++m_errors;
                }
                continue;
            }
            if (presence == Presence::Unreadable) {
                return stopped(Packing::Stop::Insert, qname, unreadable);
            }
            if (const container::AddOutcome added = writer.addFile(file, source); !added.added()) {
                return stopped(Packing::Stop::Insert, qname, added.status);
            }
        }
    }
    return {};
}

// Puts the finished backup in place, so an existing backup of that name is only replaced
// by a complete new one.
bool BackupRestore::publishBackup(const fs::path &temporary, const QString &target)
{
    const fs::path to = platform::toPath(target);
    // A name that was free when the backup began is not taken from a file that appeared
    // meanwhile; one the user chose to replace is replaced whole.
    std::error_code ec;
    const bool replacing = fs::exists(fs::symlink_status(to, ec));
    text::AtomicFile file(to);
    const text::Status adopted = file.adopt(temporary);
    const text::Status published = adopted
                                       ? file.publish(replacing ? text::AtomicFile::Mode::Replace
                                                                : text::AtomicFile::Mode::NoReplace)
                                       : adopted;
    if (published) {
        return true;
    }
    const QString error = QString::fromStdString(published.message());
    if (replacing && adopted) {
        failBackup(backupFailedStatus,
                   QStringLiteral(" [ERRO FATAL] Erro na sobrescrita de arquivo já existente"),
                   QStringLiteral("Erro realizando Backup [!DeleteFile(...)]\n\n%1\n\nEscolha um "
                                  "outro nome para o arquivo de backup")
                       .arg(error));
        return false;
    }
    failBackup(backupFailedStatus, QStringLiteral(" [ERRO FATAL] Erro na cópia de finalização"),
               QStringLiteral("Erro realizando Backup [!CopyFile(...)]\n\n%1").arg(error)
                   + tryAgainRestart);
    return false;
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

BackupRestore::Outcome BackupRestore::insertFailed(const QString &fileName, const text::Status &why)
{
    const QString reason = why.message().empty()
                               ? QString()
                               : QStringLiteral("\n\n") + QString::fromStdString(why.message());
    return failBackup(backupFailedStatus,
                      QStringLiteral(" [ERRO FATAL] Erro montando arquivo de Backup. Falha na "
                                     "inserção de {%1}")
                          .arg(fileName),
                      QStringLiteral("Erro Fatal realizando Backup "
                                     "[!f.addFileToBinaryFile(\"%1\"...]")
                              .arg(fileName)
                          + reason + tryAgainRestart);
}

} // namespace notebook
