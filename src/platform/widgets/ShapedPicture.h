#pragma once

// A picture that gives its window the picture's outline: every pixel of the colour of the
// picture's bottom-left pixel is cut out of the window, and dragging the picture with the
// left mouse button moves the window. Without a picture the window keeps its rectangle.

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace platform {

class ShapedPicture : public QWidget
{
    Q_OBJECT

public:
    explicit ShapedPicture(QWidget *parent = nullptr);

    // The picture is stretched to the widget; the window is reshaped at once.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

    void setMovable(bool movable) { m_movable = movable; }
    bool isMovable() const { return m_movable; }

    // Takes the outline again, after a control on top of the picture was shown or hidden.
    void updateOutline();

    // The outline as it is applied to the window (empty without a picture).
    QRegion outline() const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    QImage m_scaled;
    bool m_movable = true;
    bool m_dragging = false;
    QPoint m_grab; // where the mouse holds the window, relative to its top left
};

} // namespace platform
