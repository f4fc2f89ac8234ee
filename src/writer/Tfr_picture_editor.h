#pragma once

// The illustration editor: a small modal window in which the recipe's picture is loaded
// from a file, pasted from the clipboard, saved to a file or cleared. Closed with OK, it
// hands the picture and the path it stands for back to the main window.

#include "funclib/TFuncLib.h"

#include <QDialog>
#include <QImage>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace funclib {
class PictureBox;
}

namespace writer {

class Tfr_picture_editor : public QDialog
{
    Q_OBJECT

public:
    explicit Tfr_picture_editor(const platform::Services &services, QWidget *parent = nullptr);

    // Shows the window modally on the picture at `path`; afterwards aceito() and
    // caminho_escolhido() tell the outcome and picture() is the picture to use.
    void editar_imagem(const QString &path);
    // The first half of editar_imagem, without showing the window.
    void prepare(const QString &path);

    bool aceito() const { return m_aceito; }
    const QString &caminho_escolhido() const { return m_caminhoEscolhido; }
    const QString &caminho_imagem() const { return m_caminhoImagem; }
    const QImage &picture() const;

    // The file a pasted picture is written to.
    QString pastedPicturePath() const;

    void bt_carregarClick();
    void bt_colarClick();
    void bt_salvarClick();
    void bt_limparClick();
    void bt_okClick();
    void bt_cancelarClick();
    void timercolarTimer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool loadInto(const QString &path);

    platform::Services m_services;
    funclib::TFuncLib m_f;
    QString m_caminhoImagem;
    QString m_caminhoEscolhido;
    bool m_aceito = false;
    bool m_pasted = false; // the picture shown came from the clipboard

    QGroupBox *gbImg = nullptr;
    QLabel *panel_img = nullptr;
    funclib::PictureBox *img = nullptr;
    QPushButton *bt_carregar = nullptr;
    QPushButton *bt_colar = nullptr;
    QPushButton *bt_salvar = nullptr;
    QPushButton *bt_limpar = nullptr;
    QPushButton *bt_ok = nullptr;
    QPushButton *bt_cancelar = nullptr;
    QTimer *timercolar = nullptr;
};

// Whether the clipboard holds a picture the editor can paste.
bool clipboardHasPicture();

} // namespace writer
