#pragma once

// About the program: the notebook's title picture, a notice on copying, the maker's
// addresses and a button that opens the read-me document.

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace platform {
class Desktop;
class InstallPaths;
} // namespace platform

namespace viewer {

class Tfr_sobre : public QDialog
{
    Q_OBJECT

public:
    // What the window says besides its captions; a packager may change them.
    static constexpr const char *noticeText =
        "Este programa e as receitas que o acompanham podem ser copiados e distribuídos "
        "livremente entre amigos e familiares, desde que sem fins comerciais.";
    static constexpr const char *noticeDetail =
        "Receitas escritas por você pertencem a você: guarde uma cópia de segurança "
        "(botão \"backup\" da mesa).";

    Tfr_sobre(platform::Desktop &desktop, const platform::InstallPaths &paths,
              QWidget *parent = nullptr);

    // The kernel hands over the title picture of the notebook's first page before every showing.
    void setLogo(const QImage &picture);

    void bt_leiameClick();

    QLabel *img_logo = nullptr;
    QLabel *label_aviso = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *bt_leiame = nullptr;

private:
    platform::Desktop &m_desktop;
    const platform::InstallPaths &m_paths;
};

} // namespace viewer
