#include "store/Messages.h"

#include "text/Cp1252.h"

#include <cstdio>

namespace store {

void StderrMessages::showMessage(std::string_view cp1252Text)
{
    const std::string utf8 = text::cp1252ToUtf8(cp1252Text);
    std::fprintf(stderr, "%s\n", utf8.c_str());
}

void applicationWillExit(Messages &messages, std::string_view cp1252Text)
{
    messages.showMessage(cp1252Text);
    messages.requestExit();
}

} // namespace store
