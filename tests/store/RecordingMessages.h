#pragma once

// Installs itself as the store's message sink for the lifetime of a test and records what
// the store said.

#include "store/Messages.h"
#include "text/Cp1252.h"

#include <string>
#include <vector>

class RecordingMessages : public store::Messages
{
public:
    RecordingMessages() : m_previous(store::setMessages(this)) {}
    ~RecordingMessages() override { store::setMessages(m_previous); }

    void showMessage(std::string_view cp1252Text) override
    {
        shown.push_back(text::cp1252ToUtf8(cp1252Text));
    }
    void requestExit() override { ++exitRequests; }

    std::vector<std::string> shown; // UTF-8
    int exitRequests = 0;

private:
    store::Messages *m_previous;
};
