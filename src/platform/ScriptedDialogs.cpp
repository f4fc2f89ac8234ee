#include "platform/ScriptedDialogs.h"

#include <QFile>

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
    return m_unexpected.isEmpty() && m_answers.empty() && m_savePaths.empty() && m_openPaths.empty()
           && m_openLists.empty() && m_colors.empty() && m_texts.empty();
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

QStringList ScriptedDialogs::chooseOpenFiles(const FileRequest &request)
{
    m_prompts.push_back({Prompt::Kind::OpenFiles, request.title, request, {}});
    if (m_openLists.empty()) {
        m_unexpected.push_back(QStringLiteral("open files: ") + request.title);
        return {};
    }
    QStringList paths = std::move(m_openLists.front());
    m_openLists.pop_front();
    return paths;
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

bool planFromFile(ScriptedDialogs &dialogs, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString kind = space < 0 ? line : line.left(space);
        const QString value = space < 0 ? QString() : line.mid(space + 1);
        const std::optional<QString> path =
            value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        if (kind == QLatin1String("save")) {
            dialogs.saveFileNext(path);
        } else if (kind == QLatin1String("open")) {
            dialogs.openFileNext(path);
        } else if (kind == QLatin1String("yes")) {
            dialogs.answerNext(Dialogs::Answer::Yes);
        } else if (kind == QLatin1String("no")) {
            dialogs.answerNext(Dialogs::Answer::No);
        } else if (kind == QLatin1String("ok")) {
            dialogs.answerNext(Dialogs::Answer::Ok);
        } else if (kind == QLatin1String("cancel")) {
            dialogs.answerNext(Dialogs::Answer::Cancel);
        } else if (kind == QLatin1String("color")) {
            dialogs.colorNext(value.isEmpty() ? std::nullopt
                                              : std::optional<QColor>(QColor(value)));
        } else if (kind == QLatin1String("text")) {
            dialogs.textNext(path);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace platform
