#pragma once

// The search window: a search term, the results as category and recipe rows, and the pick
// that opens the notebook at a recipe. The index and the search itself live in
// notebook::SearchIndex, which the kernel owns and rebuilds on reload.

#include "notebook/SearchIndex.h"
#include "platform/Services.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTableWidget;

namespace platform {
class SpeedButton;
}

namespace viewer {

class Tfr_pesquisa : public QDialog
{
    Q_OBJECT

public:
    Tfr_pesquisa(const platform::Services &services, notebook::SearchIndex &index,
                 QWidget *parent = nullptr);

    // Puts the term into the search field, searches and shows the window modally.
    void pesquisar(const QString &term);
    // The recipe (Windows-1252) picked in the last showing; empty when none was.
    const std::string &receita_selecionada() const { return m_receitaSelecionada; }
    QString searchText() const;

    void bt_buscaClick();
    void bt_abrirClick();
    void check_somClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString settingPath() const;
    void playSound(std::string_view relative);

    platform::Services m_services;
    notebook::SearchIndex &m_index;
    std::string m_receitaSelecionada;
    bool m_enterPressed = false;

    QGroupBox *gb_top = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *ed_busca = nullptr;
    platform::SpeedButton *bt_busca = nullptr;
    QCheckBox *check_som = nullptr;
    QGroupBox *gb_body = nullptr;
    platform::SpeedButton *bt_abrir = nullptr;
    QTableWidget *grid = nullptr;
    QStatusBar *status = nullptr;
};

} // namespace viewer
