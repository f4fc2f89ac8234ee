#include "store/Messages.h"

#include "text/Cp1252.h"

#include <cstdio>

namespace store {

namespace {

Messages *installed = nullptr;

} // namespace

void StderrMessages::showMessage(std::string_view cp1252Text)
{
    const std::string utf8 = text::cp1252ToUtf8(cp1252Text);
    std::fprintf(stderr, "%s\n", utf8.c_str());
}

Messages &messages()
{
    static StderrMessages fallback;
    return installed != nullptr ? *installed : fallback;
}

Messages *setMessages(Messages *sink)
{
    Messages *previous = installed;
    installed = sink;
    return previous;
}

void applicationWillExit(std::string_view cp1252Text)
{
    messages().showMessage(cp1252Text);
    messages().requestExit();
}

} // namespace store
