#pragma once

// The desk: a full-screen coloured surface, with an optional background picture, under a
// bar of flat buttons. Buttons that concern other windows post a command to the kernel.

#include "viewer/desk/Desk.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;

namespace funclib {
class TFuncLib;
}
namespace platform {
class SpeedButton;
}

namespace viewer {

class Tfr_capa;
class Tfr_backup;

class Tfr_desktop : public QWidget
{
    Q_OBJECT

public:
    Tfr_desktop(const funclib::TFuncLib &lib, Tfr_capa &cover, std::function<void(int)> post,
                QWidget *parent = nullptr);
    ~Tfr_desktop() override;

    void FormShow();
    void bt_imagem_capaClick();
    void bt_backupClick();
    void bt_escritorClick();
    void AbrirArquivodeImagemdeFundo1Click();
    void LimparImagemdeFundo1Click();
    void menu_cor_do_fundo__escolher_corClick();
    void menu_cor_do_fundo__cor_aleatoriaClick();
    void menu_cor_do_fundo__cor_pela_capaClick();
    void aplicar_modo_fundo(int k);

    QColor deskColor() const;
    // The ticked display mode (2, 3 or 4), 0 when none.
    int tickedMode() const;
    const Desk &desk() const { return m_desk; }

    QWidget *top_menu = nullptr;
    QLabel *lb_titulo = nullptr;
    platform::SpeedButton *bt_backup = nullptr;
    platform::SpeedButton *bt_escritor = nullptr;
    platform::SpeedButton *bt_cor_fundo = nullptr;
    platform::SpeedButton *bt_imagem_mesa = nullptr;
    platform::SpeedButton *bt_imagem_capa = nullptr;
    platform::SpeedButton *bt_receita_aleatoria = nullptr;
    platform::SpeedButton *bt_ir_para_indice = nullptr;
    platform::SpeedButton *bt_ver_esconder_mesa = nullptr;
    platform::SpeedButton *bt_minimizar = nullptr;
    platform::SpeedButton *bt_fechar = nullptr;
    QScrollArea *sb_desktop = nullptr;
    QLabel *img_fundo = nullptr;
    QMenu *pop_imagem_de_fundo = nullptr;
    QMenu *pop_cor_fundo = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Ticks display mode k (2, 3 or 4) in the picture menu and stores it; other k change nothing.
    void tickMode(int k);
    void setDeskColor(const QColor &color);
    void chooseDeskColor(const QColor &color);
    void layOutBackground(const QImage &picture);

    const funclib::TFuncLib &m_lib;
    Tfr_capa &m_cover;
    std::function<void(int)> m_post;
    Desk m_desk;
    Tfr_backup *m_backup = nullptr;
    bool primeira_exibicao = true;
    QColor m_color;
    QAction *m_modeItems[3] = {};
};

} // namespace viewer
