#include "platform/widgets/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

QString toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the masks from the parentheses of the description.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            description = description.left(open).trimmed();
        }
        entries.push_back(description + QStringLiteral(" (") + masks + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {

QMessageBox::Icon toQt(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Error:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The standard buttons take their texts from Qt's catalogue, which may not be installed:
// the answers the programs ask for are named here, so a question never offers "Yes" and
// "No" to a Portuguese reader.
void namePortugueseButtons(QMessageBox &box)
{
    static const struct
    {
        QMessageBox::StandardButton button;
        const char *text;
    } names[] = {
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Yes, "&Sim"},
        {QMessageBox::No, "&Não"},
        {QMessageBox::Cancel, "Cancelar"},
    };
    for (const auto &name : names) {
        if (QAbstractButton *button = box.button(name.button)) {
            button->setText(QString::fromUtf8(name.text));
        }
    }
}

QString withDefaultExtension(const QString &path, const QString &extension)
{
    if (extension.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + extension;
}

} // namespace

void QtDialogs::showMessage(const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), m_caption, text, QMessageBox::Ok, m_parent);
    namePortugueseButtons(box);
    box.exec();
}

Dialogs::Answer QtDialogs::ask(const QString &question, Buttons buttons, Icon icon)
{
    return askTitled(m_caption, question, buttons, icon);
}

Dialogs::Answer QtDialogs::askTitled(const QString &title, const QString &question, Buttons buttons,
                                     Icon icon)
{
    QMessageBox::StandardButtons qtButtons;
    switch (buttons) {
    case Buttons::Ok:
        qtButtons = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        qtButtons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        qtButtons = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        qtButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(toQt(icon), title, question, qtButtons, m_parent);
    namePortugueseButtons(box);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtDialogs::chooseSaveFile(const FileRequest &request)
{
    QFileDialog::Options options;
    if (!request.confirmOverwrite) {
        options |= QFileDialog::DontConfirmOverwrite;
    }
    const QString start =
        request.suggestedPath.isEmpty() ? request.initialDir : request.suggestedPath;
    const QString path = QFileDialog::getSaveFileName(m_parent, request.title, start,
                                                      toQtFilter(request.filter), nullptr, options);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return withDefaultExtension(path, request.defaultExtension);
}

std::optional<QString> QtDialogs::chooseOpenFile(const FileRequest &request)
{
    const QString path = QFileDialog::getOpenFileName(m_parent, request.title, request.initialDir,
                                                      toQtFilter(request.filter));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

QStringList QtDialogs::chooseOpenFiles(const FileRequest &request)
{
    return QFileDialog::getOpenFileNames(m_parent, request.title, request.initialDir,
                                         toQtFilter(request.filter));
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial)
{
    const QColor color = QColorDialog::getColor(initial, m_parent);
    if (!color.isValid()) {
        return std::nullopt;
    }
    return color;
}

std::optional<QString> QtDialogs::askText(const QString &title, const QString &prompt,
                                          const QString &initial)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

std::optional<std::vector<bool>> QtDialogs::chooseChecked(const CheckList &list)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(list.title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *prompt = new QLabel(list.prompt, &dialog);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto *items = new QListWidget(&dialog);
    items->setObjectName(QStringLiteral("lista_escolhas"));
    for (qsizetype i = 0; i < list.items.size(); ++i) {
        auto *item = new QListWidgetItem(list.items.at(i), items);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool checked = static_cast<std::size_t>(i) < list.checked.size()
                             && list.checked[static_cast<std::size_t>(i)];
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(items);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(480, 360);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    std::vector<bool> checked;
    for (int i = 0; i < items->count(); ++i) {
        checked.push_back(items->item(i)->checkState() == Qt::Checked);
    }
    return checked;
}

} // namespace platform
