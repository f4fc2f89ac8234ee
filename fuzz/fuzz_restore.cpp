// A restore from any backup file: it must refuse or restore, never crash, and never write
// outside the data folder.

#include "FuzzInstall.h"

#include "notebook/BackupRestore.h"
#include "platform/Desktop.h"
#include "platform/InstallPaths.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Services.h"
#include "store/Messages.h"
#include "text/Random.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

class Silent : public store::Messages
{
public:
    void showMessage(std::string_view) override {}
    void requestExit() override {}
};

class Quiet : public notebook::BackupReport
{
public:
    void statusChanged(const QString &) override {}
    void logCleared() override {}
    void logLineAdded(const QString &, const QString &) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    namespace fs = std::filesystem;
    const fs::path &home = fuzz::installDir();
    const fs::path backup = home / "input.bkr";
    fuzz::writeFile(backup, std::string_view(reinterpret_cast<const char *>(data), size));

    platform::ScriptedDialogs dialogs;
    platform::RecordingDesktop desktop;
    const platform::InstallPaths paths(home, platform::toQString(home / "tmp"));
    fs::create_directories(home / "tmp");
    Silent messages;
    text::Random random([] { return std::int64_t{1'000'000'000}; });
    const platform::Services services{dialogs, desktop, paths, messages, random};
    Quiet report;
    notebook::BackupRestore restore(services, report);
    (void)restore.restoreFrom(platform::toQString(backup));
    return 0;
}
