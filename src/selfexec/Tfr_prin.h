#pragma once

// The one window of a self-executing recipe: the illustration above, the formatted text
// below, and buttons to print and save it.

#include "funclib/TFuncLib.h"
#include "selfexec/RecipePayload.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QMenu;
class QScrollArea;

namespace platform {
class RichEdit;
class SpeedButton;
} // namespace platform

namespace selfexec {

class Tfr_prin : public QWidget
{
    Q_OBJECT

public:
    // programPath: the file that carries the recipe, normally the running program itself.
    Tfr_prin(const platform::Services &services, const QString &programPath,
             QWidget *parent = nullptr);
    ~Tfr_prin() override;

    // Whether the recipe was loaded at the first showing; false ends the program.
    bool recipeLoaded() const { return m_loaded; }

    void FormShow();
    void bt_printClick();
    void bt_salvarClick();
    void img_poweredClick();
    void SelecionarTudo1Click();
    void Copiar1Click();
    void Imprimir1Click() { bt_printClick(); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int designWidth = 553;

    void buildWindow();
    void placeCredit();

    platform::Services m_services;
    funclib::TFuncLib m_f;
    RecipePayload m_payload;
    bool m_firstShow = true;
    bool m_loaded = false;

    QScrollArea *sb_receita = nullptr;
    QWidget *panel_img1 = nullptr;
    QLabel *img1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *img_powered = nullptr;
    QGroupBox *gb_opcoes = nullptr;
    platform::SpeedButton *bt_print = nullptr;
    platform::SpeedButton *bt_salvar = nullptr;
    platform::RichEdit *re1 = nullptr;
    QMenu *popre1 = nullptr;
};

} // namespace selfexec
