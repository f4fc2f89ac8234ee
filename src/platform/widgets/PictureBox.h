#pragma once

// A picture control that stretches its picture to its own size and reports clicks. It
// paints the picture scaled on each repaint instead of keeping a screen copy, so a very
// large picture costs its pixels once.

#include <QImage>
#include <QWidget>

namespace funclib {

class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    // The picture's own size; 0 x 0 when empty.
    QSize pictureSize() const { return m_picture.isNull() ? QSize(0, 0) : m_picture.size(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};

} // namespace funclib
