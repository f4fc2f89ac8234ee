#include "viewer/zoom/TfrZoomReceita.h"

#include "funclib/RecipePlacement.h"
#include "platform/Dialogs.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "platform/widgets/Printing.h"
#include "platform/widgets/RichEdit.h"
#include "store/TReceita.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace viewer {

const QString TfrZoomReceita::printJobTitle =
    QStringLiteral("Dozozovu Zerazivi :: Impressão de receita");

TfrZoomReceita::TfrZoomReceita(const platform::Services &services,
                               std::function<void()> chooseExport, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_services(services),
      m_chooseExport(std::move(chooseExport))
{
    setObjectName(QStringLiteral("frZoomReceita"));
    setWindowTitle(QStringLiteral("Panelume :: Zoom da Receita"));
    resize(812, 612);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }

    GroupBox1 = new QGroupBox(QStringLiteral("Opções"), this);
    auto *options = new QHBoxLayout(GroupBox1);
    bt_print = new QPushButton(QStringLiteral("imprimir"), GroupBox1);
    bt_print->setToolTip(QStringLiteral("Imprimir Receita"));
    bt_salvar = new QPushButton(QStringLiteral("salvar"), GroupBox1);
    bt_salvar->setToolTip(QStringLiteral("Salvar Receita"));
    options->addWidget(bt_print);
    options->addWidget(bt_salvar);
    options->addStretch();

    sb_receita = new QScrollArea(this);
    sb_receita->setObjectName(QStringLiteral("sb_receita"));
    sb_receita->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                             "{ background: white; }"));
    auto *content = new QWidget;
    content->resize(780, 540);
    sb_receita->setWidget(content);
    img1 = new funclib::PictureBox(content);
    img1->setObjectName(QStringLiteral("img1"));
    img1->hide();
    re1 = new platform::RichEdit(content);
    re1->setObjectName(QStringLiteral("re1"));
    re1->setReadOnly(true);
    re1->setFrameShape(QFrame::NoFrame);
    re1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(sb_receita, 1);
    connect(bt_print, &QPushButton::clicked, this, &TfrZoomReceita::bt_printClick);
    connect(bt_salvar, &QPushButton::clicked, this, &TfrZoomReceita::bt_salvarClick);
}

void TfrZoomReceita::showRecipe(const store::TReceita &recipe)
{
    // "pagewidth" is the page's width as laid out: the window is laid out first.
    show();
    raise();
    layout()->activate();
    // A recipe without a document or picture leaves that control hidden. A document or picture
    // that cannot be placed is reported as the notebook's pages report it, never dropped.
    if (recipe.countRichTexts() > 0) {
        funclib::showPlacementFailure(
            funclib::placeRichText(recipe, 0, *re1, *sb_receita, m_services), m_services.dialogs);
    } else {
        re1->hide();
    }
    if (recipe.countImages() > 0) {
        funclib::showPlacementFailure(
            funclib::placeImage(recipe, 0, *img1, *sb_receita, m_services), m_services.dialogs);
    } else {
        img1->hide();
    }
    funclib::fitPageContent(*sb_receita);
    sb_receita->ensureWidgetVisible(img1);
}

void TfrZoomReceita::bt_printClick()
{
    if (m_services.dialogs.askTitled(QStringLiteral("Panelume :: Imprimir Receita"),
                                     QStringLiteral("Confirma impressão desta receita?"))
        == platform::Dialogs::Answer::No) {
        return;
    }
    text::Status why;
    if (re1->print(printJobTitle, m_services.dialogs, &why) == platform::PrintOutcome::Failed) {
        m_services.dialogs.showMessage(
            platform::withReason(QStringLiteral("Não foi possível imprimir a receita."), why),
            platform::Dialogs::Icon::Error);
    }
}

void TfrZoomReceita::bt_salvarClick()
{
    if (m_chooseExport) {
        m_chooseExport();
    }
}

} // namespace viewer
