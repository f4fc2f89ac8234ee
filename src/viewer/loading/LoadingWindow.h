#pragma once

// The loading window: a stretched picture with the product and maker names over it and a
// progress bar along its bottom edge, moved by the recipe collection while it loads.

#include "platform/Services.h"
#include "store/TReceitas.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace viewer {

class LoadingWindow : public QWidget, public store::SplashImage, public store::ProgressBar
{
    Q_OBJECT

public:
    explicit LoadingWindow(const platform::Services &services, QWidget *parent = nullptr);

    void showPicture(const std::filesystem::path &picture) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    int position() const override;
    // How many pictures the window has shown (tests follow the animation through it).
    int picturesShown() const { return m_picturesShown; }

private:
    QLabel *img = nullptr;
    QLabel *lb_produto = nullptr;
    QLabel *lb_fabricante = nullptr;
    QProgressBar *progress = nullptr;
    int m_maximum = 0;
    int m_position = 0;
    QElapsedTimer m_barDrawn;     // since the bar was last drawn
    QElapsedTimer m_pictureShown; // since the picture last changed
    int m_picturesShown = 0;
};

} // namespace viewer
