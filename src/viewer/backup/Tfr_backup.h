#pragma once

// The backup window: two large buttons over the dated log of the last backup or restore,
// and a status bar. The procedures themselves live in BackupRestore.

#include "notebook/BackupRestore.h"

#include <QDialog>

#include <filesystem>

class QAction;
class QMenu;
class QStatusBar;
class QTextEdit;

namespace platform {
class SpeedButton;
}

namespace viewer {

class Tfr_backup : public QDialog, private notebook::BackupReport
{
    Q_OBJECT

public:
    explicit Tfr_backup(const platform::Services &services, QWidget *parent = nullptr);

    // Set once a restore has replaced the data folder; the desk then restarts the viewer.
    bool restauracao_realizada() const { return m_logic.restauracaoRealizada(); }

    void bt_realizar_backupClick();
    void bt_restaurar_backupClick();

    notebook::BackupRestore &logic() { return m_logic; }

private:
    void statusChanged(const QString &text) override;
    void logCleared() override;
    void logLineAdded(const QString &line, const QString &message) override;

    void popupLog(const QPoint &position);
    void Imprimir1Click();
    // Runs a procedure; nothing thrown below may leave the slot.
    void guarded(notebook::BackupRestore::Outcome (notebook::BackupRestore::*procedure)());

    platform::Dialogs &m_dialogs;
    notebook::BackupRestore m_logic;
    platform::SpeedButton *bt_backup_realizar = nullptr;
    platform::SpeedButton *bt_backup_restaurar = nullptr;
    QTextEdit *memo_log = nullptr;
    QStatusBar *status = nullptr;
    QMenu *pop = nullptr;
    QAction *Copiar1 = nullptr;
    QAction *SelecionarTudo1 = nullptr;
    QAction *Imprimir1 = nullptr;
    qint64 m_lastRepaint = 0;
};

} // namespace viewer
