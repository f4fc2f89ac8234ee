#include "viewer/backup/Tfr_backup.h"

#include "platform/Services.h"
#include "platform/widgets/Printing.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <exception>

namespace viewer {

Tfr_backup::Tfr_backup(const platform::Services &services, QWidget *parent)
    : QDialog(parent), m_dialogs(services.dialogs), m_logic(services, *this)
{
    setObjectName(QStringLiteral("fr_backup"));
    setWindowTitle(QStringLiteral("Backup das Vedudozo"));
    resize(520, 420);

    bt_backup_realizar = new platform::SpeedButton(
        QStringLiteral("Realizar backup das receitas do caderno"),
        QStringLiteral("Realizar backup (Cópia de salvaguarda) das receitas do caderno"), this);
    bt_backup_realizar->setObjectName(QStringLiteral("bt_backup_realizar"));
    bt_backup_restaurar = new platform::SpeedButton(
        QStringLiteral("Restaurar backup de receitas do carderno"),
        QStringLiteral("Restaurar Backup (Cópia de Salvaguarda) das Vedudozo do Caderno"), this);
    bt_backup_restaurar->setObjectName(QStringLiteral("bt_backup_restaurar"));
    for (platform::SpeedButton *button : {bt_backup_realizar, bt_backup_restaurar}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(48);
        QFont font = button->font();
        font.setPointSizeF(font.pointSizeF() * 1.3);
        button->setFont(font);
    }

    memo_log = new QTextEdit(this);
    memo_log->setObjectName(QStringLiteral("memo_log"));
    memo_log->setReadOnly(true);
    memo_log->setLineWrapMode(QTextEdit::NoWrap);
    memo_log->setPlainText(QStringLiteral("LOG"));
    memo_log->setContextMenuPolicy(Qt::CustomContextMenu);

    pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("pop"));
    Copiar1 = pop->addAction(QStringLiteral("&Copiar"));
    Copiar1->setObjectName(QStringLiteral("Copiar1"));
    Copiar1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    SelecionarTudo1 = pop->addAction(QStringLiteral("Selecionar Tudo"));
    SelecionarTudo1->setObjectName(QStringLiteral("SelecionarTudo1"));
    SelecionarTudo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    Imprimir1 = pop->addAction(QStringLiteral("Imprimir"));
    Imprimir1->setObjectName(QStringLiteral("Imprimir1"));
    Imprimir1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    for (QAction *action : {Copiar1, SelecionarTudo1, Imprimir1}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        memo_log->addAction(action);
    }

    status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("status"));
    status->setSizeGripEnabled(false);
    status->showMessage(QStringLiteral("Pronto."));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bt_backup_realizar);
    layout->addWidget(bt_backup_restaurar);
    layout->addWidget(memo_log, 1);
    layout->addWidget(status);

    connect(bt_backup_realizar, &QToolButton::clicked, this, &Tfr_backup::bt_realizar_backupClick);
    connect(bt_backup_restaurar, &QToolButton::clicked, this,
            &Tfr_backup::bt_restaurar_backupClick);
    connect(memo_log, &QWidget::customContextMenuRequested, this, &Tfr_backup::popupLog);
    connect(Copiar1, &QAction::triggered, memo_log, &QTextEdit::copy);
    connect(SelecionarTudo1, &QAction::triggered, memo_log, &QTextEdit::selectAll);
    connect(Imprimir1, &QAction::triggered, this, &Tfr_backup::Imprimir1Click);
}

void Tfr_backup::bt_realizar_backupClick()
{
    guarded(&notebook::BackupRestore::realizarBackup);
}

void Tfr_backup::bt_restaurar_backupClick()
{
    guarded(&notebook::BackupRestore::restaurarBackup);
}

void Tfr_backup::guarded(notebook::BackupRestore::Outcome (notebook::BackupRestore::*procedure)())
{
    try {
        (m_logic.*procedure)();
    } catch (const std::exception &error) {
        m_dialogs.showMessage(QString::fromLocal8Bit(error.what()), platform::Dialogs::Icon::Error);
    }
}

void Tfr_backup::statusChanged(const QString &text)
{
    status->showMessage(text);
    // The procedures run without returning to the event loop; let the bar show progress
    // a few times a second without repainting for every file.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastRepaint >= 100 && status->isVisible()) {
        m_lastRepaint = now;
        status->repaint();
    }
}

void Tfr_backup::logCleared()
{
    memo_log->clear();
}

void Tfr_backup::logLineAdded(const QString &line, const QString &)
{
    QTextCursor cursor(memo_log->document());
    cursor.movePosition(QTextCursor::End);
    if (!memo_log->document()->isEmpty()) {
        cursor.insertBlock();
    }
    cursor.insertText(line);
}

void Tfr_backup::popupLog(const QPoint &position)
{
    pop->popup(memo_log->viewport()->mapToGlobal(position));
}

void Tfr_backup::Imprimir1Click()
{
    platform::printDocument(*memo_log->document(), QStringLiteral("LOG Backup :: PNLM"));
}

} // namespace viewer
