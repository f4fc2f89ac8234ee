#pragma once

// The services of one test: checked scripted dialogs, a recording desktop, the paths of an
// installation folder, recording store messages (shown as boxes too) and a generator with a fixed
// clock. Each test owns its own, so nothing leaks from one test to the next.

#include "platform/Desktop.h"
#include "platform/InstallPaths.h"
#include "platform/Services.h"
#include "support/CheckedDialogs.h"
#include "support/RecordingMessages.h"
#include "text/Random.h"

#include <filesystem>

namespace testsupport {

struct TestServices
{
    // installDir holds (or will hold) dados/; the temporary directory lies beside it unless given.
    explicit TestServices(const std::filesystem::path &installDir, QString tempDir = {})
        : paths(installDir, tempDir), random([this] { return clockSeconds; })
    {
    }

    platform::Services services() { return {dialogs, desktop, paths, messages, random}; }

    CheckedDialogs dialogs; // fails the test on a dialog it did not plan or read
    platform::RecordingDesktop desktop;
    platform::InstallPaths paths;
    // As in the programs, what the store says is shown in a message box, so a test that
    // never looks at it fails like one that ignores any other box.
    struct ShownAsBoxes : RecordingMessages
    {
        explicit ShownAsBoxes(platform::Dialogs &boxes) : boxes(boxes) {}
        void showMessage(std::string_view cp1252Text) override
        {
            RecordingMessages::showMessage(cp1252Text);
            boxes.showMessage(QString::fromStdString(shown.back()));
        }
        platform::Dialogs &boxes;
    } messages{dialogs};
    std::int64_t clockSeconds = 1'000'000'000;
    text::Random random;
};

} // namespace testsupport
