#include "viewer/zoom/Tfr_zoom.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace viewer {

Tfr_zoom::Tfr_zoom(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fr_zoom"));
    setWindowTitle(QStringLiteral("Panelume :: Zoom"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(655, 474);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    img = new QLabel;
    img->setObjectName(QStringLiteral("img"));
    img->setScaledContents(true);
    img->setStyleSheet(QStringLiteral("background: black;"));
    img->setToolTip(QStringLiteral("Clique com botão direito para ver imagem em tela cheia"));
    img->installEventFilter(this);
    ScrollBox1->setWidget(img);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);
}

void Tfr_zoom::showPicture(const QImage &picture)
{
    img->setPixmap(QPixmap::fromImage(picture));
    QSize wanted = picture.size().expandedTo(QSize(1, 1));
    // The window stays within the screen; the stretched picture then shrinks to it.
    if (const QScreen *screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        wanted = wanted.boundedTo(screen->availableSize());
    }
    resize(wanted);
    show();
}

void Tfr_zoom::fillScreen()
{
    if (const QScreen *screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        setGeometry(QRect(QPoint(0, 0), screen->size()));
    }
}

bool Tfr_zoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != img) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragging = true;
        m_start = static_cast<QMouseEvent *>(event)->position().toPoint();
        return true;
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            move(pos() + at - m_start);
        }
        return true;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            fillScreen();
        }
        return true;
    default:
        return false;
    }
}

} // namespace viewer
