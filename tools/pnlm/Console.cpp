#include "Console.h"

#include <cstdio>

namespace pnlm {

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
