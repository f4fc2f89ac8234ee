#pragma once

// A whole recipe, text and picture, in a large window with print and export. The kernel
// fills it from a page of the notebook; it keeps that recipe until the next fill.

#include <QDialog>

#include <functional>

class QGroupBox;
class QPushButton;
class QScrollArea;

namespace funclib {
class PictureBox;
}
namespace platform {
class RichEdit;
struct Services;
} // namespace platform
namespace store {
class TReceita;
}

namespace viewer {

class TfrZoomReceita : public QDialog
{
    Q_OBJECT

public:
    static const QString printJobTitle;

    // chooseExport offers the notebook's exports of the page this recipe came from (the
    // notebook's export menu, at the mouse cursor).
    TfrZoomReceita(const platform::Services &services, std::function<void()> chooseExport,
                   QWidget *parent = nullptr);

    // Places the recipe's text and picture and shows the window, not modally.
    void showRecipe(const store::TReceita &recipe);

    void bt_printClick();
    void bt_salvarClick();

    QGroupBox *GroupBox1 = nullptr;
    QPushButton *bt_print = nullptr;
    QPushButton *bt_salvar = nullptr;
    QScrollArea *sb_receita = nullptr;
    funclib::PictureBox *img1 = nullptr;
    platform::RichEdit *re1 = nullptr;

private:
    const platform::Services &m_services;
    std::function<void()> m_chooseExport;
};

} // namespace viewer
