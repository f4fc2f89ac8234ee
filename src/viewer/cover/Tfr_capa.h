#pragma once

// The closed notebook: a frameless window cut to the outline of its cover picture, with
// four small buttons. Everything it does is posted to the kernel as a command code; it
// never opens or closes other windows itself.

#include <QImage>
#include <QWidget>

#include <functional>

namespace platform {
class ShapedPicture;
class SpeedButton;
} // namespace platform

namespace viewer {

class Tfr_capa : public QWidget
{
    Q_OBJECT

public:
    static constexpr int designWidth = 375;
    static constexpr int designHeight = 493;

    // `post` hands a command code to the kernel's cover slot.
    explicit Tfr_capa(std::function<void(int)> post, QWidget *parent = nullptr);

    // The cover picture; the window takes its outline.
    void setCoverPicture(const QImage &picture);
    const QImage &coverPicture() const;

    // The "mesa" button shows exactly while the desk is hidden.
    void setDeskButtonVisible(bool visible);

    // Puts the buttons where the kernel's layout wants them for the window's size.
    void layOutButtons();

    platform::ShapedPicture *shape_capa = nullptr;
    platform::SpeedButton *bt_fechar = nullptr;
    platform::SpeedButton *bt_sobre = nullptr;
    platform::SpeedButton *bt_verdesktop = nullptr;
    platform::SpeedButton *bt_abrir = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::function<void(int)> m_post;
};

} // namespace viewer
