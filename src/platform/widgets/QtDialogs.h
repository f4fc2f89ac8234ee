#pragma once

// Dialogs shown with Qt's message boxes and file, colour and input dialogs.

#include "platform/Dialogs.h"

class QWidget;

namespace platform {

class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}

    void showMessage(const QString &text, Icon icon = Icon::None) override;
    Answer ask(const QString &question, Buttons buttons = Buttons::YesNo,
               Icon icon = Icon::Question) override;
    Answer askTitled(const QString &title, const QString &question,
                     Buttons buttons = Buttons::YesNo, Icon icon = Icon::Question) override;
    std::optional<QString> chooseSaveFile(const FileRequest &request) override;
    std::optional<QString> chooseOpenFile(const FileRequest &request) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;
    std::optional<QString> askText(const QString &title, const QString &prompt,
                                   const QString &initial) override;

private:
    QWidget *m_parent;
};

} // namespace platform
