#pragma once

// How the store speaks to the user: the modal messages of its lookups and the request to
// end the application that follows an "Application Will Exit" message. The programs route
// it to their message boxes; a store used without an application prints the text.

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

// The sink every store object reports to. Defaults to a StderrMessages.
Messages &messages();
// Installs a sink (not owned); nullptr restores the default. Returns the previous one.
Messages *setMessages(Messages *sink);

// Shows the text and asks the application to end: the store's fatal lookups.
void applicationWillExit(std::string_view cp1252Text);

} // namespace store
