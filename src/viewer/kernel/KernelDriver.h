#pragma once

// Runs the kernel's ticks without burning the processor: a post schedules a tick at once,
// a change in dados/cfg (where the writer renames its reload message into place) schedules
// one, and a slow poll catches what the watcher misses. Ticks run on the user-interface
// thread, also inside modal dialogs.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <filesystem>

namespace viewer {

class Tkernel;

class KernelDriver : public QObject
{
    Q_OBJECT

public:
    static constexpr int pollIntervalMs = 1000;

    KernelDriver(Tkernel &kernel, const std::filesystem::path &settingsDir,
                 QObject *parent = nullptr);
    ~KernelDriver() override;

    // Schedules the first tick.
    void start();
    void scheduleTick();

private:
    void runTick();

    Tkernel &m_kernel;
    QTimer m_now;
    QTimer m_poll;
    QFileSystemWatcher m_watcher;
};

} // namespace viewer
