#include "ContainerCommands.h"

#include "container/Container.h"
#include "container/ContainerReader.h"
#include "notebook/BackupRestore.h"
#include "text/Cp1252.h"

#include <cstdio>
#include <string>

namespace pnlm {

namespace {

// The log goes to standard output, line by line, as the window shows it.
class ConsoleReport : public notebook::BackupReport
{
public:
    void statusChanged(const QString &) override {}
    void logCleared() override {}
    void logLineAdded(const QString &line, const QString &) override
    {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        std::fputc('\n', stdout);
    }
};

int runProcedure(const Context &context, const char *usage, bool backup)
{
    if (context.args.size() != 1) {
        return fail(std::string("uso: pnlm ") + usage, 2);
    }
    ConsoleReport report;
    notebook::BackupRestore procedures(context.services, report);
    const QString file = QString::fromLocal8Bit(context.args[0].c_str());
    const notebook::BackupRestore::Outcome outcome =
        backup ? procedures.backupTo(file) : procedures.restoreFrom(file);
    std::fflush(stdout);
    return outcome == notebook::BackupRestore::Outcome::Succeeded ? 0 : 1;
}

QString argPath(const std::string &arg)
{
    return QString::fromLocal8Bit(arg.c_str());
}

int listEntries(const std::string &file)
{
    container::ContainerReader reader;
    if (const text::Status opened = reader.open(argPath(file).toStdString()); !opened) {
        return fail(opened.message());
    }
    std::string out;
    for (const container::Entry &entry : reader.entries()) {
        if (!entry.complete) {
            continue; // a marker whose size field does not hold: nothing can be taken out
        }
        out += text::cp1252ToUtf8(entry.name);
        out += '\t';
        out += std::to_string(entry.size);
        out += '\t';
        out += std::to_string(entry.offset);
        out += '\n';
        if (out.size() >= (1u << 16)) {
            // Written as it goes: the listing of a large container is never held whole.
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

} // namespace

int backupNotebook(const Context &context)
{
    return runProcedure(context, "backup ARQUIVO", true);
}

int restoreNotebook(const Context &context)
{
    return runProcedure(context, "restore ARQUIVO", false);
}

int containerCommand(const Context &context)
{
    const auto &args = context.args;
    const std::string action = args.empty() ? std::string() : args[0];
    if (action == "list" && args.size() == 2) {
        return listEntries(args[1]);
    }
    // The container named is changed in place and an extracted file is written where the
    // user says: neither may be one of the notebook's files.
    if ((action == "add" || action == "extract") && args.size() == 4) {
        const std::string &written = action == "add" ? args[1] : args[3];
        if (const int refused = refuseInsideNotebook(context, written)) {
            return refused;
        }
    }
    if (action == "add" && args.size() == 4) {
        const std::string name = text::utf8ToCp1252(args[2]);
        if (container::isReservedName(name)) {
            context.services.dialogs.showMessage(
                QStringLiteral("Não é possível inserir Arquivo. Palavra(s) reservada(s) "
                               "encontrada(s).\nNão é permitido inserir \"[FILEID]\" nem \";\" "),
                platform::Dialogs::Icon::Warning);
            return fail("não foi possível inserir " + args[3] + " em " + args[1]);
        }
        if (const container::AddOutcome added = container::addFile(
                name, std::filesystem::path(args[3]), std::filesystem::path(args[1]));
            !added.added()) {
            return fail("não foi possível inserir " + args[3] + " em " + args[1] + ": "
                        + added.status.message());
        }
        return 0;
    }
    if (action == "extract" && args.size() == 4) {
        // The container's own reader, not the programs' call: it says why nothing came out.
        if (const text::Status extracted =
                container::extractFile(text::utf8ToCp1252(args[2]), std::filesystem::path(args[1]),
                                       std::filesystem::path(args[3]));
            !extracted) {
            return fail("não foi possível extrair " + args[2] + " de " + args[1] + ": "
                        + extracted.message());
        }
        return 0;
    }
    return fail("uso: pnlm container list ARQUIVO | add ARQUIVO NOME ORIGEM | "
                "extract ARQUIVO NOME SAIDA",
                2);
}

} // namespace pnlm
