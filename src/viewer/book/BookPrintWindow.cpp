#include "viewer/book/BookPrintWindow.h"

#include "platform/QtText.h"
#include "store/TReceitas.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace viewer {

using Paper = notebook::NotebookBook::Paper;

BookPrintWindow::BookPrintWindow(const platform::Services &services,
                                 const store::TReceitas &recipes, QWidget *parent,
                                 const QImage &cover)
    : QDialog(parent), m_services(services), m_cover(cover)
{
    setWindowTitle(QStringLiteral("Panelume :: Imprimir caderno"));
    setObjectName(QStringLiteral("BookPrintWindow"));

    auto *categoriesLabel = new QLabel(QStringLiteral("&Categorias do livro:"), this);
    lv_categorias = new QListWidget(this);
    lv_categorias->setObjectName(QStringLiteral("lv_categorias"));
    lv_categorias->setToolTip(QStringLiteral("Marque as categorias que o livro deve trazer"));
    categoriesLabel->setBuddy(lv_categorias);
    for (const std::string &category : recipes.getCategories()) {
        auto *item = new QListWidgetItem(platform::fromCp1252(category), lv_categorias);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        m_categories.push_back(category);
    }
    if (lv_categorias->count() > 0) {
        lv_categorias->setCurrentRow(0);
    }

    bt_todas = new QPushButton(QStringLiteral("&Todas"), this);
    bt_todas->setObjectName(QStringLiteral("bt_todas"));
    bt_nenhuma = new QPushButton(QStringLiteral("&Nenhuma"), this);
    bt_nenhuma->setObjectName(QStringLiteral("bt_nenhuma"));
    auto *marks = new QHBoxLayout;
    marks->addWidget(bt_todas);
    marks->addWidget(bt_nenhuma);
    marks->addStretch();

    auto *paperLabel = new QLabel(QStringLiteral("&Papel:"), this);
    cb_papel = new QComboBox(this);
    cb_papel->setObjectName(QStringLiteral("cb_papel"));
    cb_papel->addItem(QStringLiteral("A4"), static_cast<int>(Paper::A4));
    cb_papel->addItem(QStringLiteral("A5"), static_cast<int>(Paper::A5));
    cb_papel->addItem(QStringLiteral("Carta (Letter)"), static_cast<int>(Paper::Letter));
    paperLabel->setBuddy(cb_papel);
    auto *paperRow = new QHBoxLayout;
    paperRow->addWidget(paperLabel);
    paperRow->addWidget(cb_papel, 1);

    bt_imprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    bt_imprimir->setObjectName(QStringLiteral("bt_imprimir"));
    bt_imprimir->setDefault(true);
    bt_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bt_cancelar->setObjectName(QStringLiteral("bt_cancelar"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(bt_imprimir, QDialogButtonBox::AcceptRole);
    buttons->addButton(bt_cancelar, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(categoriesLabel);
    layout->addWidget(lv_categorias, 1);
    layout->addLayout(marks);
    layout->addLayout(paperRow);
    layout->addWidget(buttons);
    resize(320, 360);

    connect(bt_todas, &QPushButton::clicked, this, &BookPrintWindow::bt_todasClick);
    connect(bt_nenhuma, &QPushButton::clicked, this, &BookPrintWindow::bt_nenhumaClick);
    connect(bt_imprimir, &QPushButton::clicked, this, &BookPrintWindow::bt_imprimirClick);
    connect(bt_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(lv_categorias, &QListWidget::itemChanged, this, &BookPrintWindow::updateButtons);
    updateButtons();
}

void BookPrintWindow::setAllChecked(bool checked)
{
    for (int row = 0; row < lv_categorias->count(); ++row) {
        lv_categorias->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void BookPrintWindow::bt_todasClick()
{
    setAllChecked(true);
}

void BookPrintWindow::bt_nenhumaClick()
{
    setAllChecked(false);
}

void BookPrintWindow::updateButtons()
{
    // A notebook without categories still makes a book, of the recipes under none.
    bool any = lv_categorias->count() == 0;
    for (int row = 0; row < lv_categorias->count() && !any; ++row) {
        any = lv_categorias->item(row)->checkState() == Qt::Checked;
    }
    bt_imprimir->setEnabled(any);
}

BookPrint::Choice BookPrintWindow::choice() const
{
    BookPrint::Choice choice;
    choice.paper = static_cast<Paper>(cb_papel->currentData().toInt());
    choice.cover = m_cover;
    bool all = true;
    for (int row = 0; row < lv_categorias->count(); ++row) {
        if (lv_categorias->item(row)->checkState() == Qt::Checked) {
            choice.categories.push_back(m_categories[static_cast<std::size_t>(row)]);
        } else {
            all = false;
        }
    }
    if (all) {
        choice.categories.clear(); // the whole notebook, recipes under no category too
    }
    return choice;
}

bool BookPrintWindow::showProgress(int done, int total, bool cancellable)
{
    // Made at the first step, not before: the save dialog may be asked first, and a progress
    // window would come up over it.
    if (!m_progress) {
        m_progress =
            std::make_unique<QProgressDialog>(QStringLiteral("Montando o livro do caderno..."),
                                              QStringLiteral("Cancelar"), 0, total, this);
        m_progress->setObjectName(QStringLiteral("progresso"));
        m_progress->setWindowTitle(QStringLiteral("Panelume :: Imprimir caderno"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setMinimumDuration(400);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_cancellable = true;
    }
    if (m_progress->maximum() != total) {
        m_progress->setMaximum(total);
    }
    m_progress->setValue(done);
    if (!cancellable && m_cancellable) {
        m_cancellable = false;
        m_progress->setLabelText(QStringLiteral("Enviando o caderno à impressora..."));
        m_progress->setCancelButton(nullptr);
    }
    // The windows keep painting while the book is drawn; the progress window is modal over
    // this one, itself modal, so nothing else can be started meanwhile.
    QApplication::processEvents();
    return !m_progress->wasCanceled();
}

void BookPrintWindow::bt_imprimirClick()
{
    BookPrint printing(m_services);
    BookPrint::Outcome outcome;
    try {
        outcome = printing.print(choice(), [this](int done, int total, bool cancellable) {
            return showProgress(done, total, cancellable);
        });
    } catch (const std::exception &error) {
        outcome.message =
            QStringLiteral("Não foi possível imprimir o caderno: %1").arg(error.what());
    }
    m_progress.reset();
    if (outcome.message.isEmpty()) {
        return; // cancelled: the window stays for another choice
    }
    const bool done = outcome.printed == platform::PrintOutcome::Printed
                      || outcome.printed == platform::PrintOutcome::SavedAsPdf;
    m_services.dialogs.showMessage(outcome.message, done ? platform::Dialogs::Icon::Information
                                                         : platform::Dialogs::Icon::Error);
    if (done) {
        accept();
    }
}

} // namespace viewer
