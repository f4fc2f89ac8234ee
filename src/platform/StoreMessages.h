#pragma once

// The store's messages shown in the platform's message boxes; an exit request ends the
// application once control is back in its event loop.

#include "platform/QtText.h"
#include "store/Messages.h"

#include <QString>

#include <string>

namespace platform {

class Dialogs;

class StoreMessages : public store::Messages
{
public:
    explicit StoreMessages(Dialogs &dialogs) : m_dialogs(dialogs) {}
    void showMessage(std::string_view cp1252Text) override;
    void requestExit() override;

private:
    Dialogs &m_dialogs;
};

} // namespace platform
