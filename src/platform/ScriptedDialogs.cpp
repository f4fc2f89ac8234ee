#include "platform/ScriptedDialogs.h"

#include <QFile>

namespace platform {

namespace {

template <typename T>
std::optional<T> takeNext(std::deque<std::optional<T>> &plan, QStringList &unexpected,
                          const QString &what, ScriptedDialogs::Prompt &prompt)
{
    if (plan.empty()) {
        unexpected.push_back(what);
        return std::nullopt;
    }
    prompt.planned = true;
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

QString kindName(ScriptedDialogs::Prompt::Kind kind)
{
    using Kind = ScriptedDialogs::Prompt::Kind;
    switch (kind) {
    case Kind::Message: return QStringLiteral("message");
    case Kind::Question: return QStringLiteral("question");
    case Kind::SaveFile: return QStringLiteral("save file dialog");
    case Kind::OpenFile: return QStringLiteral("open file dialog");
    case Kind::OpenFiles: return QStringLiteral("open files dialog");
    case Kind::Color: return QStringLiteral("color dialog");
    case Kind::Text: return QStringLiteral("text prompt");
    case Kind::Checks: return QStringLiteral("check list");
    }
    return QStringLiteral("dialog");
}

} // namespace

void ScriptedDialogs::record(Prompt::Kind kind, const QString &text, const FileRequest &file,
                             const QString &caption)
{
    Prompt prompt;
    prompt.kind = kind;
    prompt.text = text;
    prompt.file = file;
    prompt.caption = caption;
    m_prompts.push_back(std::move(prompt));
}

const std::vector<ScriptedDialogs::Prompt> &ScriptedDialogs::prompts() const
{
    for (const auto &prompt : m_prompts) {
        prompt.read = true;
    }
    return m_prompts;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList texts;
    for (const auto &prompt : m_prompts) {
        if (prompt.kind == Prompt::Kind::Message) {
            prompt.read = true;
            texts.push_back(prompt.text);
        }
    }
    return texts;
}

QString ScriptedDialogs::lastMessage() const
{
    for (auto it = m_prompts.rbegin(); it != m_prompts.rend(); ++it) {
        if (it->kind == Prompt::Kind::Message) {
            it->read = true;
            return it->text;
        }
    }
    return QString();
}

const QStringList &ScriptedDialogs::unexpected() const
{
    for (const auto &prompt : m_prompts) {
        if (!prompt.planned) {
            prompt.read = true;
        }
    }
    return m_unexpected;
}

QStringList ScriptedDialogs::unhandled() const
{
    QStringList lines = m_unhandledBeforeClear;
    for (const auto &prompt : m_prompts) {
        if (prompt.planned || prompt.read) {
            continue;
        }
        QString line = kindName(prompt.kind) + QStringLiteral(": ");
        if (!prompt.caption.isEmpty()) {
            line += QLatin1Char('[') + prompt.caption + QStringLiteral("] ");
        }
        line += QLatin1Char('"') + prompt.text + QLatin1Char('"');
        lines.push_back(line);
    }
    return lines;
}

bool ScriptedDialogs::allAnswersUsed() const
{
    return m_unexpected.isEmpty() && m_answers.empty() && m_savePaths.empty() && m_openPaths.empty()
           && m_openLists.empty() && m_colors.empty() && m_texts.empty() && m_checks.empty();
}

void ScriptedDialogs::clear()
{
    const QStringList kept = unhandled();
    m_prompts.clear();
    m_unexpected.clear();
    m_answers.clear();
    m_savePaths.clear();
    m_openPaths.clear();
    m_openLists.clear();
    m_colors.clear();
    m_texts.clear();
    m_checks.clear();
    m_unhandledBeforeClear = kept;
}

void ScriptedDialogs::showMessage(const QString &text, Icon)
{
    record(Prompt::Kind::Message, text, {}, {});
}

Dialogs::Answer ScriptedDialogs::ask(const QString &question, Buttons buttons, Icon icon)
{
    return askTitled(QString(), question, buttons, icon);
}

Dialogs::Answer ScriptedDialogs::askTitled(const QString &title, const QString &question, Buttons,
                                           Icon)
{
    record(Prompt::Kind::Question, question, {}, title);
    if (m_answers.empty()) {
        m_unexpected.push_back(QStringLiteral("question: ") + question);
        return Answer::Cancel;
    }
    m_prompts.back().planned = true;
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::chooseSaveFile(const FileRequest &request)
{
    record(Prompt::Kind::SaveFile, request.title, request, {});
    return takeNext(m_savePaths, m_unexpected, QStringLiteral("save: ") + request.title,
                    m_prompts.back());
}

std::optional<QString> ScriptedDialogs::chooseOpenFile(const FileRequest &request)
{
    record(Prompt::Kind::OpenFile, request.title, request, {});
    return takeNext(m_openPaths, m_unexpected, QStringLiteral("open: ") + request.title,
                    m_prompts.back());
}

QStringList ScriptedDialogs::chooseOpenFiles(const FileRequest &request)
{
    record(Prompt::Kind::OpenFiles, request.title, request, {});
    if (m_openLists.empty()) {
        m_unexpected.push_back(QStringLiteral("open files: ") + request.title);
        return {};
    }
    m_prompts.back().planned = true;
    QStringList paths = std::move(m_openLists.front());
    m_openLists.pop_front();
    return paths;
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor &initial)
{
    record(Prompt::Kind::Color, initial.name(), {}, {});
    return takeNext(m_colors, m_unexpected, QStringLiteral("color"), m_prompts.back());
}

std::optional<QString> ScriptedDialogs::askText(const QString &title, const QString &prompt,
                                                const QString &)
{
    record(Prompt::Kind::Text, title + QStringLiteral(": ") + prompt, {}, {});
    return takeNext(m_texts, m_unexpected, QStringLiteral("text: ") + prompt, m_prompts.back());
}

std::optional<std::vector<bool>> ScriptedDialogs::chooseChecked(const CheckList &list)
{
    record(Prompt::Kind::Checks, list.title + QStringLiteral(": ") + list.prompt, {}, {});
    m_prompts.back().checks = list;
    if (m_checks.empty()) {
        m_unexpected.push_back(QStringLiteral("checks: ") + list.title);
        return std::nullopt;
    }
    m_prompts.back().planned = true;
    const PlannedChecks plan = std::move(m_checks.front());
    m_checks.pop_front();
    if (plan.asOffered) {
        return list.checked;
    }
    if (!plan.ticked) {
        return std::nullopt;
    }
    std::vector<bool> checked;
    for (const QString &item : list.items) {
        checked.push_back(plan.ticked->contains(item));
    }
    return checked;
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
        } else if (kind == QLatin1String("checks")) {
            dialogs.checkedAsOfferedNext();
        } else {
            return false;
        }
    }
    return true;
}

} // namespace platform
