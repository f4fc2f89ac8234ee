#pragma once

// The small window that prints the notebook as a book: the categories to put in, as check
// boxes all ticked at first, and the paper. Printing shows its progress with a cancel and
// keeps the windows painting; BookPrint does the work and says what came of it.

#include "viewer/book/BookPrint.h"

#include <QDialog>
#include <QImage>
#include <QProgressDialog>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

namespace store {
class TReceitas;
}

namespace viewer {

class BookPrintWindow : public QDialog
{
    Q_OBJECT

public:
    // The categories listed are the notebook's, in its order. The book's cover is the one
    // the cover window shows; without one, the one chosen on the desk.
    BookPrintWindow(const platform::Services &services, const store::TReceitas &recipes,
                    QWidget *parent = nullptr, const QImage &cover = {});

    BookPrint::Choice choice() const;

    void bt_todasClick();
    void bt_nenhumaClick();
    void bt_imprimirClick();

    QListWidget *lv_categorias = nullptr;
    QPushButton *bt_todas = nullptr;
    QPushButton *bt_nenhuma = nullptr;
    QComboBox *cb_papel = nullptr;
    QPushButton *bt_imprimir = nullptr;
    QPushButton *bt_cancelar = nullptr;

private:
    void setAllChecked(bool checked);
    void updateButtons();
    bool showProgress(int done, int total, bool cancellable);

    platform::Services m_services;
    std::vector<std::string> m_categories;       // stored names, row by row
    QImage m_cover;
    std::unique_ptr<QProgressDialog> m_progress; // while a book is being printed
    bool m_cancellable = true;                   // false once the pages go to a printer
};

} // namespace viewer
