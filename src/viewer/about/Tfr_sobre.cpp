#include "viewer/about/Tfr_sobre.h"

#include "notebook/Maker.h"
#include "platform/Desktop.h"
#include "platform/InstallPaths.h"
#include "store/NotebookFiles.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace viewer {

Tfr_sobre::Tfr_sobre(platform::Desktop &desktop, const platform::InstallPaths &paths,
                     QWidget *parent)
    : QDialog(parent), m_desktop(desktop), m_paths(paths)
{
    setObjectName(QStringLiteral("fr_sobre"));
    setWindowTitle(QStringLiteral("Sobre o Panelume"));
    setModal(true);
    setFixedSize(281, 420);

    img_logo = new QLabel(this);
    img_logo->setGeometry(0, 0, 281, 123);
    img_logo->setScaledContents(true);
    img_logo->setFrameShape(QFrame::Panel);
    img_logo->setFrameShadow(QFrame::Sunken);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 123, 281, 297);
    auto *layout = new QVBoxLayout(panel);
    label_aviso = new QLabel(QString::fromUtf8(noticeText), panel);
    Label1 = new QLabel(QString::fromUtf8(noticeDetail), panel);
    Label3 = new QLabel(QStringLiteral("URL: ") + funclib::makerWebAddress(), panel);
    Label4 =
        new QLabel(QStringLiteral("Email: ") + funclib::supportAddress(paths.installDir()), panel);
    auto *versao = new QLabel(QStringLiteral("Versão ") + QStringLiteral(PANELUME_VERSION), panel);
    versao->setObjectName(QStringLiteral("lb_versao"));
    for (QLabel *label : {label_aviso, Label1, versao, Label3, Label4}) {
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label4->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addStretch();
    bt_leiame = new QPushButton(QIcon(QStringLiteral(":/icons/leiame.svg")),
                                QStringLiteral("Leiame.doc"), panel);
    bt_leiame->setToolTip(QStringLiteral("Visualizar arquivo leiame.doc"));
    layout->addWidget(bt_leiame, 0, Qt::AlignHCenter);
    connect(bt_leiame, &QPushButton::clicked, this, &Tfr_sobre::bt_leiameClick);
}

void Tfr_sobre::setLogo(const QImage &picture)
{
    img_logo->setPixmap(QPixmap::fromImage(picture));
}

void Tfr_sobre::bt_leiameClick()
{
    // Whatever the desktop answers, the window stays open.
    m_desktop.openDocument(platform::toQString(m_paths.at(store::files::readMe)));
}

} // namespace viewer
