#include "Console.h"

#include "Command.h"
#include "text/Files.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace pnlm {

namespace {

bool s_reported = false; // a command that ended early has said it; main() does not again

// A pipe or socket whose reading end is closed reports an error or a hang-up at once; a
// file or a terminal does not.
bool readerGone()
{
    pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

} // namespace

bool outputFailed()
{
    return std::ferror(stdout) != 0;
}

int finishOutput(int code)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int err = errno;
    if ((flushed && !outputFailed()) || s_reported) {
        return code;
    }
    s_reported = true;
    if (err == EPIPE || readerGone()) {
        return fail("a saída foi fechada antes do fim", exitOutputClosed);
    }
    return fail("não foi possível escrever a saída"
                    + (err != 0 ? ": " + text::systemReason(err) : std::string()),
                code == 0 ? 1 : code);
}

void ConsoleDialogs::showMessage(const QString &text, Icon)
{
    std::fprintf(stderr, "pnlm: %s\n", text.toUtf8().constData());
}

platform::Dialogs::Answer ConsoleDialogs::ask(const QString &question, Buttons, Icon)
{
    showMessage(question, Icon::Question);
    return Answer::Cancel;
}

} // namespace pnlm
