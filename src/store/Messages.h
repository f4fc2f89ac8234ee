#pragma once

// How the store speaks to the user: the modal messages of its lookups and the request to
// end the application that follows an "Application Will Exit" message. The programs route
// it to their message boxes; a store used without an application prints the text. Each
// store object is handed the sink it reports to.

#include <string>
#include <string_view>

namespace store {

class Messages
{
public:
    virtual ~Messages() = default;
    // Text in Windows-1252, shown modally; returns when the user closed it.
    virtual void showMessage(std::string_view cp1252Text) = 0;
    // Ends the application once control is back in its event loop.
    virtual void requestExit() = 0;
};

// Writes each message as UTF-8 to standard error and remembers an exit request.
class StderrMessages : public Messages
{
public:
    void showMessage(std::string_view cp1252Text) override;
    void requestExit() override { m_exitRequested = true; }
    bool exitRequested() const { return m_exitRequested; }

private:
    bool m_exitRequested = false;
};

// Shows the text and asks the application to end: the store's fatal lookups.
void applicationWillExit(Messages &messages, std::string_view cp1252Text);

} // namespace store
