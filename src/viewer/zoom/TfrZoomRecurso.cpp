#include "viewer/zoom/TfrZoomRecurso.h"

#include "platform/Dialogs.h"
#include "platform/QtText.h"
#include "platform/widgets/Printing.h"
#include "platform/widgets/RichEdit.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace viewer {

TfrZoomRecurso::TfrZoomRecurso(platform::Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frZoomRecurso"));
    setWindowTitle(QStringLiteral("Panelume :: Recurso"));
    resize(536, 548);

    GroupBox1 = new QGroupBox(QStringLiteral("Recurso :: Janela Inteira :: Opções"), this);
    auto *options = new QHBoxLayout(GroupBox1);
    bt_print = new QPushButton(QStringLiteral("imprimir"), GroupBox1);
    bt_print->setToolTip(QStringLiteral("Imprimir Recurso"));
    bt_salvar = new QPushButton(QStringLiteral("salvar"), GroupBox1);
    bt_salvar->setToolTip(QStringLiteral("Salvar Recurso  (Texto)"));
    options->addWidget(bt_print);
    options->addWidget(bt_salvar);
    options->addStretch();

    re1 = new platform::RichEdit(this);
    re1->setObjectName(QStringLiteral("re1"));
    re1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->setContextMenuPolicy(Qt::CustomContextMenu);

    pop_reRecurso = new QMenu(this);
    Copiar1 = pop_reRecurso->addAction(QStringLiteral("&Copiar"));
    Copiar1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    SelecionarTudo1 = pop_reRecurso->addAction(QStringLiteral("Selecionar Tudo"));
    SelecionarTudo1->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    pop_reRecurso->addSeparator();
    Imprimir1 = pop_reRecurso->addAction(QStringLiteral("Imprimir"));
    Imprimir1->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    for (QAction *action : {Copiar1, SelecionarTudo1, Imprimir1}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    connect(Copiar1, &QAction::triggered, re1, &QTextEdit::copy);
    connect(SelecionarTudo1, &QAction::triggered, re1, &QTextEdit::selectAll);
    connect(Imprimir1, &QAction::triggered, this, &TfrZoomRecurso::bt_printClick);
    connect(re1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pop_reRecurso->popup(re1->viewport()->mapToGlobal(at)); });
    connect(bt_print, &QPushButton::clicked, this, &TfrZoomRecurso::bt_printClick);
    connect(bt_salvar, &QPushButton::clicked, this, &TfrZoomRecurso::bt_salvarClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(re1, 1);
}

bool TfrZoomRecurso::loadResource(const QString &path)
{
    return re1->loadFromFile(path).ok();
}

void TfrZoomRecurso::bt_printClick()
{
    if (m_dialogs.askTitled(QStringLiteral("Panelume :: Imprimir Recurso"),
                            QStringLiteral("Deseja Imprimir este recurso?"))
        == platform::Dialogs::Answer::No) {
        return;
    }
    text::Status why;
    if (re1->print(QStringLiteral("Panelume :: Impressão de Recurso"), m_dialogs, &why)
        == platform::PrintOutcome::Failed) {
        m_dialogs.showMessage(
            platform::withReason(QStringLiteral("Não foi possível imprimir o recurso."), why));
    }
}

void TfrZoomRecurso::bt_salvarClick()
{
    platform::Dialogs::FileRequest request;
    request.filter = QStringLiteral("Arquivos Rich Text (*.rtf)|*.rtf");
    const std::optional<QString> chosen = m_dialogs.chooseSaveFile(request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    QString name = *chosen;
    // The extension is compared exactly: ".RTF" gets ".rtf" appended too.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || name.mid(dot + 1) != QLatin1String("rtf")) {
        name += QStringLiteral(".rtf");
    }
    if (const text::Status saved = re1->saveToFile(name); !saved) {
        // A failed write must not read as a saved resource.
        m_dialogs.showMessage(QStringLiteral("Não foi possível salvar o recurso em\n\n[") + name
                              + QStringLiteral("]\n\n") + QString::fromStdString(saved.message()));
        return;
    }
    m_dialogs.showMessage(QStringLiteral("Recurso Salvo como\n\n[") + name + QStringLiteral("] "));
}

} // namespace viewer
