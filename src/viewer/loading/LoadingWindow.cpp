#include "viewer/loading/LoadingWindow.h"

#include "platform/InstallPaths.h"
#include "richtext/Jpeg.h"
#include "store/NotebookFiles.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

namespace viewer {

LoadingWindow::LoadingWindow(const platform::Services &services, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("fr_loading"));
    setWindowTitle(QStringLiteral("Zelvaro Software :: Panelume"));
    resize(420, 300);
    img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    img->setScaledContents(true);
    img->setGeometry(0, 0, 420, 284);
    img->setStyleSheet(QStringLiteral("background: rgb(120, 60, 40);"));
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setTextVisible(false);
    progress->setGeometry(0, 284, 420, 16);

    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(22);
    lb_produto = new QLabel(QStringLiteral("Panelume"), this);
    lb_produto->setObjectName(QStringLiteral("lb_produto"));
    lb_produto->setFont(font);
    lb_produto->setStyleSheet(QStringLiteral("color: white;"));
    lb_produto->adjustSize();
    lb_produto->move(10, 8);
    font.setPixelSize(13);
    lb_fabricante = new QLabel(QStringLiteral("Zelvaro Software"), this);
    lb_fabricante->setObjectName(QStringLiteral("lb_fabricante"));
    lb_fabricante->setFont(font);
    lb_fabricante->setStyleSheet(QStringLiteral("color: white;"));
    lb_fabricante->setAlignment(Qt::AlignRight);
    lb_fabricante->adjustSize();
    lb_fabricante->move(img->width() - lb_fabricante->width() - 10,
                        img->height() - lb_fabricante->height() - 8);

    // A cover of the gallery until the collection shows recipe pictures.
    const QString covers = platform::toQString(services.paths.at(store::files::coverGallery));
    if (const auto cover =
            platform::randomFileOf(covers, QStringLiteral("*.jpg"), services.random)) {
        img->setPixmap(QPixmap::fromImage(richtext::loadPicture(covers + u'/' + *cover)));
    }
    if (const QScreen *screen = QApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}

void LoadingWindow::showPicture(const std::filesystem::path &picture)
{
    // A large notebook asks for a new picture hundreds of times a second; one every quarter
    // of a second looks the same and spares decoding pictures nobody could see.
    constexpr qint64 pictureMs = 250;
    if (m_pictureShown.isValid() && !m_pictureShown.hasExpired(pictureMs)) {
        return;
    }
    const QImage image = richtext::loadPicture(platform::toQString(picture));
    if (!image.isNull()) {
        img->setPixmap(QPixmap::fromImage(image));
        repaint();
        m_pictureShown.start();
        ++m_picturesShown;
    }
}

void LoadingWindow::setMaximum(int maximum)
{
    m_maximum = maximum;
    progress->setMaximum(maximum);
}

void LoadingWindow::setPosition(int position)
{
    m_position = position;
    // The bar is moved once per recipe: it is drawn again only every half percent and at
    // most once a screen frame, which looks the same and keeps a large notebook's start
    // quick. The end is always drawn.
    constexpr qint64 frameMs = 16;
    const int step = std::max(1, m_maximum / 200);
    if (position >= m_maximum || position < progress->value()
        || (position - progress->value() >= step
            && (!m_barDrawn.isValid() || m_barDrawn.hasExpired(frameMs)))) {
        progress->setValue(position);
        m_barDrawn.start();
    }
}

int LoadingWindow::position() const
{
    return m_position;
}

} // namespace viewer
