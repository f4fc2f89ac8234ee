#pragma once

// A page picture at its full size, in a window of its own that the picture drags; a right
// click fills the screen with it. One window per click; closing it destroys it.

#include <QImage>
#include <QPoint>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace viewer {

class Tfr_zoom : public QWidget
{
    Q_OBJECT

public:
    explicit Tfr_zoom(QWidget *parent = nullptr);

    // Takes the picture's size (within the screen, shrinking the picture when it is larger)
    // and shows the window, not modally.
    void showPicture(const QImage &picture);
    // Left 0, top 0, the whole screen.
    void fillScreen();

    QScrollArea *ScrollBox1 = nullptr;
    QLabel *img = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_start;
};

} // namespace viewer
