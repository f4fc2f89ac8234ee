#include "platform/widgets/ShapedPicture.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

ShapedPicture::ShapedPicture(QWidget *parent) : QWidget(parent) {}

void ShapedPicture::setPicture(const QImage &picture)
{
    m_picture = picture;
    updateOutline();
    update();
}

QRegion ShapedPicture::outline() const
{
    return m_scaled.isNull() ? QRegion() : window()->mask();
}

void ShapedPicture::updateOutline()
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        m_scaled = QImage();
        window()->clearMask();
        return;
    }
    // Drawn from the full picture at the screen's own pixels, so a scaled screen gets a
    // sharp picture rather than a small one blown up.
    const qreal ratio = devicePixelRatioF();
    m_scaled = m_picture.convertToFormat(QImage::Format_RGB32)
                   .scaled(size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_scaled.setDevicePixelRatio(ratio);
    // Smoothing blends the cut colour into its neighbours; the outline is taken from the
    // nearest pixels so the cut follows the picture's own edge.
    const QImage sharp = m_picture.convertToFormat(QImage::Format_RGB32)
                             .scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRgb cut = m_picture.pixel(0, m_picture.height() - 1) | 0xFF000000;
    // QRegion takes the set bits of a bitmap, which MaskInColor gives to the other colours.
    const QImage mask = sharp.createMaskFromColor(cut, Qt::MaskInColor);
    QRegion region(QBitmap::fromImage(mask));
    if (region.isEmpty()) {
        // A picture all of one colour would leave nothing to click; keep the rectangle.
        window()->clearMask();
        return;
    }
    // The window keeps the places of its other controls (the buttons on top of the
    // picture); showing or hiding one later calls for updateOutline().
    region = region.translated(mapTo(window(), QPoint(0, 0)));
    for (const QObject *child : window()->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (widget != nullptr && widget != this && !widget->isWindow() && !widget->isHidden()) {
            region += widget->geometry();
        }
    }
    window()->setMask(region);
}

void ShapedPicture::paintEvent(QPaintEvent *)
{
    if (m_scaled.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_scaled);
}

void ShapedPicture::resizeEvent(QResizeEvent *)
{
    updateOutline();
}

void ShapedPicture::mousePressEvent(QMouseEvent *event)
{
    if (m_movable && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_grab = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    }
}

void ShapedPicture::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        window()->move(event->globalPosition().toPoint() - m_grab);
    }
}

void ShapedPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
}

void ShapedPicture::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
    }
}

} // namespace platform
