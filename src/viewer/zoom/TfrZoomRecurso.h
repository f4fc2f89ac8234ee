#pragma once

// A rich-text resource of the notebook in a window of its own: editable, printed or saved
// under another name, never written back to the notebook's resources.

#include <QDialog>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;

namespace platform {
class Dialogs;
class RichEdit;
} // namespace platform

namespace viewer {

class TfrZoomRecurso : public QDialog
{
    Q_OBJECT

public:
    explicit TfrZoomRecurso(platform::Dialogs &dialogs, QWidget *parent = nullptr);

    // Loads the resource into re1; false when it cannot be read.
    [[nodiscard]] bool loadResource(const QString &path);

    void bt_printClick();
    void bt_salvarClick();

    QGroupBox *GroupBox1 = nullptr;
    QPushButton *bt_print = nullptr;
    QPushButton *bt_salvar = nullptr;
    platform::RichEdit *re1 = nullptr;
    QMenu *pop_reRecurso = nullptr;
    QAction *Copiar1 = nullptr;
    QAction *SelecionarTudo1 = nullptr;
    QAction *Imprimir1 = nullptr;

private:
    platform::Dialogs &m_dialogs;
};

} // namespace viewer
