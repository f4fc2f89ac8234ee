#pragma once

// Dialogs for tests: each prompt takes the next planned answer of its kind and is recorded
// with its text. A prompt without a planned answer is recorded as unexpected and answered
// as a cancel, so a test that forgot a prompt fails on allAnswersUsed()/unexpected().
// A prompt counts as handled once it was answered from the plan or read back through
// prompts(), messages(), lastMessage() or unexpected(); unhandled() lists the others, so
// the tests' own services can fail a test that shows a box it never looked at.

#include "platform/Dialogs.h"

#include <deque>

namespace platform {

class ScriptedDialogs : public Dialogs
{
public:
    struct Prompt
    {
        enum class Kind { Message, Question, SaveFile, OpenFile, OpenFiles, Color, Text, Checks };
        Kind kind = Kind::Message;
        QString text;     // message or question text, or the dialog's title
        FileRequest file; // for file dialogs
        QString caption;  // of a question asked with its own caption
        CheckList checks; // for a list of check boxes, as offered
        bool planned = false;      // answered from the plan
        mutable bool read = false; // read back by the test
    };

    // Plans, consumed in order per kind.
    void answerNext(Answer answer) { m_answers.push_back(answer); }
    void saveFileNext(std::optional<QString> path) { m_savePaths.push_back(std::move(path)); }
    void openFileNext(std::optional<QString> path) { m_openPaths.push_back(std::move(path)); }
    // For a dialog that takes several files; an empty list cancels it.
    void openFilesNext(QStringList paths) { m_openLists.push_back(std::move(paths)); }
    void colorNext(std::optional<QColor> color) { m_colors.push_back(color); }
    void textNext(std::optional<QString> value) { m_texts.push_back(std::move(value)); }
    // For a list of check boxes: the items left ticked, the others unticked; nothing cancels.
    void checkedNext(std::optional<QStringList> ticked)
    {
        m_checks.push_back({false, std::move(ticked)});
    }
    // For a list of check boxes: OK with the boxes as offered.
    void checkedAsOfferedNext() { m_checks.push_back({true, std::nullopt}); }

    // Reading every prompt marks them all read.
    const std::vector<Prompt> &prompts() const;
    // Texts of the message boxes shown, in order (marks them read).
    QStringList messages() const;
    // Marks only the last message read.
    QString lastMessage() const;
    // Marks the prompts that had no planned answer read.
    const QStringList &unexpected() const;
    bool allAnswersUsed() const;
    // Forgets the prompts and plans; prompts not yet handled stay in unhandled().
    void clear();

    // One line (kind, caption, text) per prompt neither planned nor read, in order.
    QStringList unhandled() const;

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
    void record(Prompt::Kind kind, const QString &text, const FileRequest &file,
                const QString &caption);

    std::vector<Prompt> m_prompts;
    QStringList m_unhandledBeforeClear;
    QStringList m_unexpected;
    std::deque<Answer> m_answers;
    std::deque<std::optional<QString>> m_savePaths;
    std::deque<std::optional<QString>> m_openPaths;
    std::deque<QStringList> m_openLists;
    std::deque<std::optional<QColor>> m_colors;
    std::deque<std::optional<QString>> m_texts;
    struct PlannedChecks
    {
        bool asOffered = false;
        std::optional<QStringList> ticked;
    };
    std::deque<PlannedChecks> m_checks;
};

// Plans the answers written in a file, one per line: "save PATH", "open PATH", "yes", "no",
// "ok", "cancel", "color #RRGGBB", "text VALUE", "checks" (a list of check boxes taken as
// offered); "save" or "open" alone cancels that dialog.
// End-to-end tests answer a real program's dialogs this way (see PANELUME_DIALOG_SCRIPT);
// false when the file cannot be read or holds a line of no known kind.
[[nodiscard]] bool planFromFile(ScriptedDialogs &dialogs, const QString &path);

} // namespace platform
