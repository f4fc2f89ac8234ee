#include "platform/ScriptedDialogs.h"

namespace platform {

namespace {

template <typename T>
std::optional<T> takeNext(std::deque<std::optional<T>> &plan, QStringList &unexpected,
                          const QString &what)
{
    if (plan.empty()) {
        unexpected.push_back(what);
        return std::nullopt;
    }
    // Copied out by value: GCC 12 warns falsely (maybe-uninitialized) on moving the
    // optional itself at -O2.
    const bool planned = plan.front().has_value();
    T value = planned ? *plan.front() : T();
    plan.pop_front();
    if (!planned) {
        return std::nullopt;
    }
    return value;
}

} // namespace

QStringList ScriptedDialogs::messages() const
{
    QStringList texts;
    for (const auto &prompt : m_prompts) {
        if (prompt.kind == Prompt::Kind::Message) {
            texts.push_back(prompt.text);
        }
    }
    return texts;
}

QString ScriptedDialogs::lastMessage() const
{
    const QStringList texts = messages();
    return texts.isEmpty() ? QString() : texts.back();
}

bool ScriptedDialogs::allAnswersUsed() const
{
    return m_unexpected.isEmpty() && m_answers.empty() && m_savePaths.empty()
           && m_openPaths.empty() && m_colors.empty() && m_texts.empty();
}

void ScriptedDialogs::clear()
{
    *this = ScriptedDialogs();
}

void ScriptedDialogs::showMessage(const QString &text, Icon)
{
    m_prompts.push_back({Prompt::Kind::Message, text, {}, {}});
}

Dialogs::Answer ScriptedDialogs::ask(const QString &question, Buttons buttons, Icon icon)
{
    return askTitled(QString(), question, buttons, icon);
}

Dialogs::Answer ScriptedDialogs::askTitled(const QString &title, const QString &question, Buttons,
                                           Icon)
{
    m_prompts.push_back({Prompt::Kind::Question, question, {}, title});
    if (m_answers.empty()) {
        m_unexpected.push_back(QStringLiteral("question: ") + question);
        return Answer::Cancel;
    }
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::chooseSaveFile(const FileRequest &request)
{
    m_prompts.push_back({Prompt::Kind::SaveFile, request.title, request, {}});
    return takeNext(m_savePaths, m_unexpected, QStringLiteral("save: ") + request.title);
}

std::optional<QString> ScriptedDialogs::chooseOpenFile(const FileRequest &request)
{
    m_prompts.push_back({Prompt::Kind::OpenFile, request.title, request, {}});
    return takeNext(m_openPaths, m_unexpected, QStringLiteral("open: ") + request.title);
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor &initial)
{
    m_prompts.push_back({Prompt::Kind::Color, initial.name(), {}, {}});
    return takeNext(m_colors, m_unexpected, QStringLiteral("color"));
}

std::optional<QString> ScriptedDialogs::askText(const QString &title, const QString &prompt,
                                                const QString &)
{
    m_prompts.push_back({Prompt::Kind::Text, title + QStringLiteral(": ") + prompt, {}, {}});
    return takeNext(m_texts, m_unexpected, QStringLiteral("text: ") + prompt);
}

} // namespace platform
