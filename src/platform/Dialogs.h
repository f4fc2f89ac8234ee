#pragma once

// Every question the programs put to the user passes through this interface: message
// boxes, file, colour and text dialogs. The programs use QtDialogs; tests use
// ScriptedDialogs, which answers from a plan and records every text it was shown.

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {

class Dialogs
{
public:
    enum class Answer { Ok, Yes, No, Cancel };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Information, Warning, Error, Question };

    // A file dialog. `filter` takes the programs' own form, pairs of a description and
    // masks joined by "|": "Backup de anotações (*.bkr)|*.bkr|Todos (*.*)|*.*".
    struct FileRequest
    {
        QString title;
        QString filter;
        QString defaultExtension; // without dot; appended when the typed name has none
        QString initialDir;
        // save: the file the dialog proposes, folder and name; it takes initialDir's place
        QString suggestedPath;
        bool confirmOverwrite = false; // save: ask before replacing an existing file
        bool mustExist = true;         // open: path and file must exist
    };

    // A list of choices, each with its check box.
    struct CheckList
    {
        QString title;
        QString prompt;
        QStringList items;
        std::vector<bool> checked; // as offered, one per item
    };

    virtual ~Dialogs() = default;

    // A modal message with one OK button.
    virtual void showMessage(const QString &text, Icon icon = Icon::None) = 0;
    virtual Answer ask(const QString &question, Buttons buttons = Buttons::YesNo,
                       Icon icon = Icon::Question) = 0;
    // The same question in a box with its own caption instead of the program's name.
    virtual Answer askTitled(const QString &title, const QString &question,
                             Buttons buttons = Buttons::YesNo, Icon icon = Icon::Question)
    {
        Q_UNUSED(title);
        return ask(question, buttons, icon);
    }
    // The chosen path, or nothing when cancelled.
    virtual std::optional<QString> chooseSaveFile(const FileRequest &request) = 0;
    virtual std::optional<QString> chooseOpenFile(const FileRequest &request) = 0;
    // Several existing files chosen at once; empty when cancelled. A dialog that cannot
    // choose several asks for one.
    virtual QStringList chooseOpenFiles(const FileRequest &request)
    {
        const std::optional<QString> one = chooseOpenFile(request);
        return one ? QStringList{*one} : QStringList();
    }
    // The boxes as the user left them, or nothing when cancelled. A dialog that cannot show
    // a list takes them as offered.
    virtual std::optional<std::vector<bool>> chooseChecked(const CheckList &list)
    {
        return list.checked;
    }
    // The chosen colour, or nothing when cancelled.
    virtual std::optional<QColor> chooseColor(const QColor &initial) = 0;
    // A line of text typed by the user, or nothing when cancelled.
    virtual std::optional<QString> askText(const QString &title, const QString &prompt,
                                           const QString &initial) = 0;
};

// "Desc (*.a)|*.a|Desc2|*.b;*.c" -> "Desc (*.a);;Desc2 (*.b *.c)", for Qt's file dialogs.
QString toQtFilter(const QString &filter);

} // namespace platform
