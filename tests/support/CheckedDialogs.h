#pragma once

// Scripted dialogs that fail the running test when it ends with a box on record that the
// test neither planned an answer for nor read back: an error shown by mistake, or a
// question quietly answered with Cancel, would otherwise pass unnoticed.

#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace testsupport {

class CheckedDialogs : public platform::ScriptedDialogs
{
public:
    CheckedDialogs() = default;
    CheckedDialogs(const CheckedDialogs &) = delete;
    CheckedDialogs &operator=(const CheckedDialogs &) = delete;

    ~CheckedDialogs() override
    {
        const QStringList lines = unhandled();
        if (!lines.isEmpty()) {
            ADD_FAILURE() << "Dialogs shown that the test neither planned nor read:\n  "
                          << lines.join(QStringLiteral("\n  ")).toStdString();
        }
    }
};

} // namespace testsupport
