#pragma once

// Records what a backup or restore reports, for tests.

#include "notebook/BackupRestore.h"

#include <QStringList>

#include <functional>

namespace testsupport {

class BackupRecorder : public notebook::BackupReport
{
public:
    void statusChanged(const QString &text) override
    {
        statuses.push_back(text);
        if (onStatus) {
            onStatus();
        }
    }
    void logCleared() override
    {
        ++clears;
        messages.clear();
        lines.clear();
    }
    void logLineAdded(const QString &line, const QString &message) override
    {
        lines.push_back(line);
        messages.push_back(message);
    }

    QStringList statuses;
    QStringList messages;
    QStringList lines;
    int clears = 0;
    std::function<void()> onStatus;
};

} // namespace testsupport
