#include "notebook/RestoreRun.h"

#include "notebook/BackupFiles.h"
#include "notebook/BackupRestore.h"
#include "notebook/NotebookChange.h"

#include "container/Container.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "store/NotebookFiles.h"
#include "text/AtomicFile.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <unordered_set>
#include <vector>

namespace notebook {

namespace fs = std::filesystem;
using namespace backup;
using platform::fromCp1252;

namespace {

const QString restoreFailedStatus =
    QStringLiteral("Pronto. (obs: Erro na última tentativa de restauração)");

QString extractFailed()
{
    return QStringLiteral("Erro restaurando Backup [!f.getFileFromBinaryFile(...)]")
           + tryAgainRestart;
}

} // namespace

BackupRestore::Outcome BackupRestore::restaurarBackup()
{
    platform::Dialogs::FileRequest request;
    request.title = QStringLiteral("Selecione o arquivo de Backup");
    request.filter = backupFilter;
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
    if (text::Status begun = change.begin(); !begun) {
        m_services.dialogs.showMessage(QStringLiteral("Erro restaurando Backup: ")
                                           + QString::fromStdString(begun.message()),
                                       platform::Dialogs::Icon::Error);
        return Outcome::Failed;
    }
    m_errors = 0;
    m_keptBackup.clear();
    status(QStringLiteral("aguarde: restauranção em andamento..."));
    m_report.logCleared();
    log(QStringLiteral(" [INFO] Log de restauração de backup de receitas do caderno iniciado"));

    // Ends before the change does, so its working folder is gone before the lock is.
    RestoreRun run(*this, backup);
    if (!run.createWorkingFolder() || !run.openBackup() || !run.extractIndexes()
        || !run.extractDocumentsAndPictures() || !run.flushRestoredFiles()
        || !run.keepCurrentStore() || !run.exchangeWithStore()) {
        return Outcome::Failed;
    }
    run.removeOldStore();
    change.markReplacedWhole();
    (void)change.commit(); // the reload message; the notebook is restored whatever it says
    log(QStringLiteral(" [INFO] Backup Realizado com sucesso!"));
    log(QStringLiteral(" [INFO] Quantidade de Erros = %1").arg(m_errors));
    if (!m_keptBackup.empty()) {
        log(QStringLiteral(" [INFO] ") + keptBackupNotice(m_keptBackup));
    }
    status(QStringLiteral("pronto"));
    m_restauracaoRealizada = true;
    return Outcome::Succeeded;
}

BackupRestore::Outcome BackupRestore::failRestore(const QString &logMessage,
                                                  const QString &boxMessage)
{
    status(restoreFailedStatus);
    log(logMessage);
    m_services.dialogs.showMessage(boxMessage, platform::Dialogs::Icon::Error);
    return Outcome::Failed;
}

RestoreRun::RestoreRun(BackupRestore &owner, fs::path backup)
    : m_owner(owner), m_backup(std::move(backup)), m_dados(owner.m_installDir / "dados"),
      m_rdg(m_dados / "rdg")
{
}

// Nothing of the user's is in the working folder: whatever stops the restore before the
// exchange removes it, so a failure leaves no partial files (nor a full disk) behind.
RestoreRun::~RestoreRun()
{
    if (!m_removeOnExit.empty()) {
        text::removeTree(m_removeOnExit);
    }
}

bool RestoreRun::fail(const QString &logMessage, const QString &boxMessage)
{
    (void)m_owner.failRestore(logMessage, boxMessage);
    return false;
}

bool RestoreRun::createWorkingFolder()
{
    std::error_code ec;
    do {
        m_work = m_dados / ("rdgrestore" + std::to_string(m_owner.draw(123456789)));
    } while (fs::exists(fs::symlink_status(m_work, ec)));
    m_owner.log(QStringLiteral(" [INFO] Criando diretório de trabalho e subdiretórios..."));
    m_owner.status(QStringLiteral("aguarde: criando diretórios..."));

    if (!fs::create_directory(m_work, ec) || ec) {
        return fail(QStringLiteral(" [ERRO FATAL] Erro criando diretório de trabalho..."),
                    QStringLiteral("Erro restaurando Backup [!CreateDir(sRdir)]")
                        + tryAgainRestart);
    }
    m_removeOnExit = m_work;
    if (!fs::create_directory(m_work / "img", ec) || ec) {
        return fail(QStringLiteral(" [ERRO FATAL] Erro criando subdiretório {img}"),
                    QStringLiteral("Erro restaurando Backup [!CreateDir(...img)]")
                        + tryAgainRestart);
    }
    if (!fs::create_directory(m_work / "rtf", ec) || ec) {
        return fail(QStringLiteral(" [ERRO FATAL] Erro criando subdiretório {rtf}"),
                    QStringLiteral("Erro restaurando Backup [!CreateDir(...rtf)]")
                        + tryAgainRestart);
    }
    return true;
}

// The backup is read and its entries listed once; every file is then taken from memory.
bool RestoreRun::openBackup()
{
    if (const text::Status opened = m_reader.open(m_backup); !opened) {
        const QString openError = QString::fromStdString(opened.message());
        return fail(
            QStringLiteral(" [ERRO FATAL] Erro abrindo o arquivo de Backup: %1").arg(openError),
            QStringLiteral("Erro restaurando Backup: não foi possível abrir o "
                           "arquivo.\n\n%1")
                    .arg(openError)
                + tryAgainRestart);
    }
    std::error_code sizeError;
    const std::uintmax_t backupSize = fs::file_size(m_backup, sizeError);
    if (sizeError || !isWholeContainer(m_reader.entries(), backupSize)) {
        return fail(QStringLiteral(" [ERRO FATAL] Arquivo de Backup danificado ou incompleto"),
                    QStringLiteral("Arquivo de Backup danificado ou incompleto.\n\nO arquivo "
                                   "pode ter sido copiado ou baixado só em parte. Nada foi "
                                   "alterado: suas receitas continuam como estavam."));
    }
    return true;
}

bool RestoreRun::extractTo(std::string_view name, const fs::path &output)
{
    const container::Entry *entry = m_reader.find(name);
    if (entry == nullptr) {
        return false;
    }
    const std::optional<std::string_view> content = m_reader.content(*entry);
    return content && m_owner.m_writeRestored(output, *content);
}

bool RestoreRun::extractIndexes()
{
    m_owner.status(QStringLiteral("aguarde: inflando index.rdg..."));
    m_owner.log(QStringLiteral(" [INFO] Extraindo {index.rdg}"));
    if (!extractTo("index.rdg", m_work / "index.rdg")) {
        return fail(QStringLiteral(" [ERRO FATAL] Erro Extraindo {index.rdg}"), extractFailed());
    }
    m_owner.status(QStringLiteral("aguarde: inflando search.rdg..."));
    m_owner.log(QStringLiteral(" [INFO] Extraindo {search.rdg}"));
    if (m_reader.find("search.rdg") == nullptr) {
        // A backup of a notebook whose search index was never built: the first search
        // builds it.
        m_owner.log(QStringLiteral(" [INFO] Backup sem índice de pesquisa {search.rdg}: será "
                                   "refeito na primeira pesquisa"));
    } else if (!extractTo("search.rdg", m_work / "search.rdg")) {
        return fail(QStringLiteral(" [ERRO FATAL] Erro Extraindo {search.rdg}"), extractFailed());
    }
    return true;
}

bool RestoreRun::extractDocumentsAndPictures()
{
    m_owner.log(QStringLiteral(" [INFO] Obtendo arquivos a serem extraídos..."));
    std::vector<std::string> lines;
    if (const container::Entry *index = m_reader.find("index.rdg")) {
        lines = text::splitLines(m_reader.content(*index).value_or(std::string_view()));
    }
    const QString total = QString::number(lines.size());
    // What this restore wrote; the working folder held nothing else.
    std::unordered_set<std::string> rtfWritten;
    std::unordered_set<std::string> imgWritten;
    for (const IndexObject &object : indexObjects(lines)) {
        const std::string_view kind = object.kind;
        const std::string_view file = object.file;
        m_owner.status(
            QStringLiteral("aguarde: restaurando %1/%2 [%3=%4]...")
                .arg(QString::number(object.line), total, fromCp1252(kind), fromCp1252(file)));
        const bool isRichText = kind == "[RICHTEXT]";
        if (!isRichText && kind != "[IMAGE]") {
            continue;
        }
        const std::string name = isRichText ? std::string(file) + ".rtf" : std::string(file);
        const QString qname = fromCp1252(name);
        m_owner.log(QStringLiteral(" [INFO] Extraindo {%1}").arg(qname));
        // The names come from the backup itself: one that would land outside the working
        // folder is refused, counted and logged.
        if (!isBareFileName(name)) {
            m_owner.log(QStringLiteral(" [ERRO] Nome de arquivo recusado {%1}: aponta para "
                                       "fora do diretório de trabalho")
                            .arg(qname));
            ++m_owner.m_errors;
            continue;
        }
        std::unordered_set<std::string> &written = isRichText ? rtfWritten : imgWritten;
        if (written.count(name) != 0) {
            continue;
        }
        const container::Entry *entry = m_reader.find(name);
        const fs::path output = m_work / (isRichText ? "rtf" : "img") / text::diskName(name);
        if (entry != nullptr && !isRichText) {
            // The picture is in the backup: failing to write it (a full disk) is no missing
            // entry, and going on would lose it with the old folder.
            const std::optional<std::string_view> content = m_reader.content(*entry);
            if (!content || !m_owner.m_writeRestored(output, *content)) {
                return fail(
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
            return fail(QStringLiteral(" [ERRo FATAL] Erro Extraindo {%1}").arg(qname),
                        QStringLiteral("Erro restaurando Backup [!f.getFileFromBinaryFile(...rtf)]")
                            + tryAgainRestart);
        }
        m_owner.log(QStringLiteral(" [ERRO] Erro Extraindo imagem {%1}").arg(qname));
        ++m_owner.m_errors;
        bool kept = false;
        if (!keepCurrentPicture(name, output, kept)) {
            return false;
        }
        if (kept) {
            written.insert(name);
        }
    }
    return true;
}

bool RestoreRun::keepCurrentPicture(const std::string &name, const fs::path &output, bool &kept)
{
    fs::path current;
    if (presenceOf(m_rdg / "img", name, current) != Presence::Present) {
        return true;
    }
    const QString qname = fromCp1252(name);
    text::Status ignored; // either failure stops the restore with the same message
    const std::optional<std::string> bytes = text::readFile(current, ignored);
    if (!bytes || !m_owner.m_writeRestored(output, *bytes)) {
        return fail(QStringLiteral(" [ERRO FATAL] Erro preservando imagem atual {%1}").arg(qname),
                    QStringLiteral("Erro restaurando Backup: não foi possível preservar a imagem "
                                   "[%1]. Nada foi alterado: suas receitas continuam como estavam.")
                            .arg(qname)
                        + tryAgainRestart);
    }
    kept = true;
    m_owner.log(
        QStringLiteral(" [INFO] Imagem {%1} ausente no backup: mantida a imagem atual").arg(qname));
    return true;
}

bool RestoreRun::flushRestoredFiles()
{
    if (!text::flushFileSystem(m_work)) {
        return fail(QStringLiteral(" [ERRO FATAL] Erro gravando no disco os arquivos restaurados"),
                    QStringLiteral("Erro restaurando Backup [!FlushFileBuffers(...)]")
                        + tryAgainRestart);
    }
    return true;
}

bool RestoreRun::keepCurrentStore()
{
    std::error_code ec;
    if (fs::symlink_status(m_rdg / store::files::recipeIndexName, ec).type()
        == fs::file_type::not_found) {
        m_owner.log(QStringLiteral(" [INFO] O caderno atual não tem índice de receitas: não há "
                                   "cópia a guardar"));
        return true;
    }
    // Named by the services' clock: the minute of the restore, as the user remembers it.
    const std::int64_t now = m_owner.m_services.random.nowSeconds();
    const fs::path first = m_dados / BackupRestore::keptBackupName(now);
    m_owner.status(QStringLiteral("aguarde: guardando uma cópia do caderno atual..."));
    m_owner.log(QStringLiteral(" [INFO] Guardando uma cópia do caderno atual em [%1]...")
                    .arg(nativePath(first)));
    const auto keepFailed = [this](const QString &file, const text::Status &why) {
        const QString reason = why.message().empty()
                                   ? QString()
                                   : QString::fromStdString(why.message()) + QStringLiteral("\n\n");
        return fail(QStringLiteral(" [ERRO FATAL] Erro guardando a cópia do caderno atual {%1}")
                        .arg(file),
                    QStringLiteral("Erro restaurando Backup: não foi possível guardar uma cópia do "
                                   "caderno atual antes de substituí-lo.\n\n")
                        + reason
                        + QStringLiteral("Nada foi alterado: suas receitas continuam como estavam.")
                        + tryAgainRestart);
    };

    // Written under a private name beside its own and named only once whole: a failed copy
    // leaves nothing that could pass for one.
    text::AtomicFile file(first);
    text::Status made = file.create();
    if (made) {
        made = file.write("BKR;1.0\r\n");
    }
    container::ContainerWriter writer;
    const text::Status opened = made ? writer.open(file.temporaryPath()) : made;
    const BackupRestore::Packing packed = m_owner.packStore(writer, opened, true);
    writer.close();
    if (packed.stop != BackupRestore::Packing::Stop::None) {
        return keepFailed(packed.file, packed.why);
    }
    // Two restores within a minute keep both copies.
    for (int attempt = 1;; ++attempt) {
        const fs::path target = m_dados / BackupRestore::keptBackupName(now, attempt);
        const text::Status published =
            file.publishAs(target, text::AtomicFile::Mode::NoReplace, m_owner.m_keptCheck);
        if (published) {
            m_owner.m_keptBackup = target;
            m_owner.log(QStringLiteral(" [INFO] Cópia do caderno atual guardada em [%1]")
                            .arg(nativePath(target)));
            return true;
        }
        if (published.kind() != text::Status::Kind::Exists || attempt >= 1000) {
            return keepFailed(platform::toQString(target.filename()), published);
        }
    }
}

// The store is back in place after a failed exchange: its copy would only take space, and
// the next restore keeps a copy of its own.
void RestoreRun::dropKeptCopy()
{
    if (!m_owner.m_keptBackup.empty()) {
        std::error_code ec;
        fs::remove(m_owner.m_keptBackup, ec);
        m_owner.m_keptBackup.clear();
    }
}

bool RestoreRun::exchangeWithStore()
{
    const QString moveFailed =
        QStringLiteral("Erro restaurando Backup [!MoveFile(...sDelDir)]") + tryAgainRestart;
    std::error_code ec;
    // Exchanging the two folders in one step leaves dados/rdg naming a whole store at every
    // moment, even when the program is stopped halfway; between two renames there would be
    // none. The old store then lies under the working folder's name.
    switch (m_owner.m_exchangeFolders(m_work, m_rdg)) {
    case BackupRestore::Exchange::Exchanged:
        m_old = m_work;
        m_removeOnExit.clear();
        break;
    case BackupRestore::Exchange::Failed:
        dropKeptCopy();
        return fail(QStringLiteral(" [ERRO FATAL] Erro Reomeando diretório de dados"), moveFailed);
    case BackupRestore::Exchange::Unsupported:
        do {
            m_old = m_dados / ("rdg_del" + std::to_string(m_owner.draw(123321) + 1));
        } while (fs::exists(fs::symlink_status(m_old, ec)));
        if (!m_owner.m_renameFolder(m_rdg, m_old)) {
            dropKeptCopy();
            return fail(QStringLiteral(" [ERRO FATAL] Erro Reomeando diretório de dados"),
                        moveFailed);
        }
        if (!m_owner.m_renameFolder(m_work, m_rdg)) {
            if (m_owner.m_renameFolder(m_old, m_rdg)) {
                dropKeptCopy();
            } else {
                const QString address = m_owner.supportAddress();
                const QString fix =
                    QStringLiteral("Suas receitas estão à salvo. porém o caderno não poderá "
                                   "reconhecê-las agora.\n\nVocê poderá consertar este problema\n"
                                   "Para isso, basta renomear o diretório [%1] para [%2]")
                        .arg(nativePath(m_old), nativePath(m_rdg));
                m_owner.status(
                    QStringLiteral("Erro Grave. Renomeie o diretório rdg_delxxx para rdg!"));
                m_owner.m_services.dialogs.showMessage(
                    QStringLiteral("Erro fatal...\n\nInfelizmente ocorreu algum problema na "
                                   "operação de restauração. ")
                        + fix
                        + QStringLiteral(".\n\nSe em dificuldades, entre em contato com "
                                         "Zelvaro Software: ")
                        + address,
                    platform::Dialogs::Icon::Error);
                m_owner.log(QStringLiteral(" [ERRO FATALÍSSIMO] [ATENÇÃO] Erro Reomeando "
                                           "diretório principal de dados")
                            + fix
                            + QStringLiteral(
                                ". Se em dificuldades, entre em contato com Zelvaro Software: ")
                            + address);
            }
            text::syncFolder(m_dados);
            return fail(QStringLiteral(" [ERRO FATAL] Erro Reomeando diretório principal de dados"),
                        moveFailed);
        }
        break;
    }
    text::syncFolder(m_dados);
    return true;
}

void RestoreRun::removeOldStore()
{
    if (!text::removeTree(m_old)) {
        m_owner.log(QStringLiteral(" [ERRO] Erro Deletando diretório desnecessário {%1}. Se "
                                   "quiser, você poderá Deletá-lo manualmente, sem nenhum "
                                   "prejuízo ao sistema.")
                        .arg(nativePath(m_old)));
        ++m_owner.m_errors;
    }
}

} // namespace notebook
