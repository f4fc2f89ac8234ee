#pragma once

// Dialogs shown with Qt's message boxes and file, colour and input dialogs.

#include "platform/Dialogs.h"

#include <QString>

#include <utility>

class QWidget;

namespace platform {

class QtDialogs : public Dialogs
{
public:
    // caption: the title of message boxes and questions that name none. The programs set no
    // application display name (on some platforms Qt appends it to every window's caption),
    // so the caption is given here.
    explicit QtDialogs(QString caption, QWidget *parent = nullptr)
        : m_caption(std::move(caption)), m_parent(parent)
    {
    }

    void showMessage(const QString &text, Icon icon = Icon::None) override;
    Answer ask(const QString &question, Buttons buttons = Buttons::YesNo,
               Icon icon = Icon::Question) override;
    Answer askTitled(const QString &title, const QString &question,
                     Buttons buttons = Buttons::YesNo, Icon icon = Icon::Question) override;
    std::optional<QString> chooseSaveFile(const FileRequest &request) override;
    std::optional<QString> chooseOpenFile(const FileRequest &request) override;
    QStringList chooseOpenFiles(const FileRequest &request) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;
    std::optional<QString> askText(const QString &title, const QString &prompt,
                                   const QString &initial) override;
    std::optional<std::vector<bool>> chooseChecked(const CheckList &list) override;

private:
    QString m_caption;
    QWidget *m_parent;
};

} // namespace platform
