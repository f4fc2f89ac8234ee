#pragma once

// The services of a command-line run: message boxes become lines on standard error, every
// question answers "cancel" and the desktop does nothing, so a command never waits for a
// window.

#include "platform/Desktop.h"
#include "platform/Dialogs.h"

namespace pnlm {

// Standard output, written with stdio. pnlm ignores SIGPIPE, so that a reader that goes
// away (`pnlm import --json ... | head -1`) does not kill it halfway: an import then stops
// as when interrupted, removing what it staged.
//
// Whether writing to standard output has failed so far (what was buffered included).
bool outputFailed();
// The end of a command: flushes standard output; when that or an earlier write failed, says
// so on standard error and answers the exit code for it, else `code`.
int finishOutput(int code);

class ConsoleDialogs : public platform::Dialogs
{
public:
    void showMessage(const QString &text, Icon icon) override;
    Answer ask(const QString &question, Buttons buttons, Icon icon) override;
    std::optional<QString> chooseSaveFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> chooseOpenFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &) override { return std::nullopt; }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

class ConsoleDesktop : public platform::Desktop
{
public:
    void openDocument(const QString &) override {}
    bool startProgram(const QString &, const QStringList &) override { return false; }
    void playSound(const QString &) override {}
};

} // namespace pnlm
