#pragma once

// Store messages for tests: records what the store said (as UTF-8) and every exit request.

#include "store/Messages.h"
#include "text/Cp1252.h"

#include <string>
#include <vector>

namespace testsupport {

class RecordingMessages : public store::Messages
{
public:
    void showMessage(std::string_view cp1252Text) override
    {
        shown.push_back(text::cp1252ToUtf8(cp1252Text));
    }
    void requestExit() override { ++exitRequests; }

    std::vector<std::string> shown; // UTF-8
    int exitRequests = 0;
};

} // namespace testsupport
