#include "viewer/kernel/KernelDriver.h"

#include "platform/InstallPaths.h"
#include "viewer/kernel/Tkernel.h"

namespace viewer {

KernelDriver::KernelDriver(Tkernel &kernel, const std::filesystem::path &settingsDir,
                           QObject *parent)
    : QObject(parent), m_kernel(kernel)
{
    m_now.setSingleShot(true);
    m_now.setInterval(0);
    connect(&m_now, &QTimer::timeout, this, &KernelDriver::runTick);
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &KernelDriver::runTick);
    // The folder, not the file: the writer replaces the file by a rename, which leaves a
    // watch on the file itself on the old, removed file.
    std::error_code ec;
    std::filesystem::create_directories(settingsDir, ec);
    m_watcher.addPath(platform::toQString(settingsDir));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &KernelDriver::scheduleTick);
    m_kernel.setPostHook([this] { scheduleTick(); });
}

KernelDriver::~KernelDriver()
{
    m_kernel.setPostHook(nullptr);
}

void KernelDriver::start()
{
    m_poll.start();
    scheduleTick();
}

void KernelDriver::scheduleTick()
{
    if (!m_now.isActive()) {
        m_now.start();
    }
}

void KernelDriver::runTick()
{
    m_kernel.tick();
}

} // namespace viewer
