#pragma once

// Waiting in end-to-end tests for what another process does, without a fixed sleep.

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Asks every tenth of a second until `done` answers true or the limit has passed; answers
// the last answer.
inline bool waitFor(const std::function<bool()> &done,
                    std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

} // namespace testsupport
