#include "viewer/cover/Tfr_capa.h"

#include "platform/widgets/ShapedPicture.h"
#include "platform/widgets/SpeedButton.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace viewer {

namespace {

constexpr int openNotebook = 2;
constexpr int toggleDesk = 1;
constexpr int aboutWindow = 3;
constexpr int endProgram = 1000;
constexpr int buttonTop = 16;
constexpr int buttonHeight = 20;

platform::SpeedButton *smallButton(const QString &caption, const QString &hint, int width,
                                   QWidget *parent)
{
    auto *button = new platform::SpeedButton(caption, hint, parent);
    button->resize(width, buttonHeight);
    // Where the cover's outline is cut away the button must still show as one, not as
    // the cut colour behind it.
    button->setStyleSheet(QStringLiteral(
        "QToolButton { background: #c0c0c0; border: 1px solid #808080; color: black; }"
        "QToolButton:hover { background: #d8d8d8; }"));
    return button;
}

} // namespace

Tfr_capa::Tfr_capa(std::function<void(int)> post, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_post(std::move(post))
{
    setObjectName(QStringLiteral("fr_capa"));
    setWindowTitle(QStringLiteral("Panelume"));
    resize(designWidth, designHeight);
    setFocusPolicy(Qt::StrongFocus);

    shape_capa = new platform::ShapedPicture(this);
    shape_capa->setGeometry(rect());
    connect(shape_capa, &platform::ShapedPicture::doubleClicked, this,
            [this] { m_post(openNotebook); });

    bt_fechar = smallButton(QStringLiteral("X"), QStringLiteral("Fechar"), 20, this);
    bt_sobre = smallButton(QStringLiteral(".."), QStringLiteral("Sobre..."), 20, this);
    bt_verdesktop =
        smallButton(QStringLiteral("mesa"), QStringLiteral("Visualizar Zezi Zivever"), 36, this);
    bt_abrir = smallButton(QStringLiteral("->"), QStringLiteral("abrir caderno"), 24, this);
    bt_verdesktop->hide(); // shown only while the desk is hidden
    connect(bt_fechar, &QToolButton::clicked, this, [this] { m_post(endProgram); });
    connect(bt_sobre, &QToolButton::clicked, this, [this] { m_post(aboutWindow); });
    connect(bt_verdesktop, &QToolButton::clicked, this, [this] { m_post(toggleDesk); });
    connect(bt_abrir, &QToolButton::clicked, this, [this] { m_post(openNotebook); });
    layOutButtons();
}

void Tfr_capa::setCoverPicture(const QImage &picture)
{
    shape_capa->setPicture(picture);
}

const QImage &Tfr_capa::coverPicture() const
{
    return shape_capa->picture();
}

void Tfr_capa::setDeskButtonVisible(bool visible)
{
    bt_verdesktop->setVisible(visible);
    shape_capa->updateOutline();
}

void Tfr_capa::layOutButtons()
{
    const int w = width();
    const int h = height();
    bt_fechar->move(w - 40, buttonTop);
    bt_sobre->move(bt_fechar->x() - bt_sobre->width(), buttonTop);
    bt_verdesktop->move(bt_sobre->x() - bt_verdesktop->width(), buttonTop);
    bt_abrir->move(w - 40, h - 40);
    for (QWidget *button :
         {static_cast<QWidget *>(bt_fechar), static_cast<QWidget *>(bt_sobre),
          static_cast<QWidget *>(bt_verdesktop), static_cast<QWidget *>(bt_abrir)}) {
        button->raise();
    }
    shape_capa->updateOutline();
}

void Tfr_capa::closeEvent(QCloseEvent *event)
{
    // The cover is never simply closed: closing it ends the program through the kernel.
    event->ignore();
    m_post(endProgram);
}

void Tfr_capa::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_post(openNotebook);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void Tfr_capa::resizeEvent(QResizeEvent *)
{
    shape_capa->setGeometry(rect());
    layOutButtons();
}

} // namespace viewer
