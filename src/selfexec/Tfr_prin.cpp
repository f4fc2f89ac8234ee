#include "selfexec/Tfr_prin.h"

#include "notebook/Maker.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "platform/widgets/Printing.h"
#include "platform/widgets/RichEdit.h"
#include "platform/widgets/SpeedButton.h"
#include "richtext/Jpeg.h"
#include "selfexec/RecipeSaver.h"

#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextCursor>
#include <QToolTip>
#include <QVBoxLayout>

namespace selfexec {

namespace {

// The small logo beside "powered by:": an open notebook with a spoon.
QPixmap poweredLogo()
{
    QPixmap logo(49, 38);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x6b, 0x3a, 0x1e), 1.5));
    p.setBrush(QColor(0xf7, 0xef, 0xd8));
    QPainterPath left;
    left.moveTo(24.5, 8);
    left.cubicTo(18, 4, 8, 4, 3, 7);
    left.lineTo(3, 33);
    left.cubicTo(8, 30, 18, 30, 24.5, 34);
    left.closeSubpath();
    p.drawPath(left);
    p.drawPath(QTransform(-1, 0, 0, 1, 49, 0).map(left));
    p.setPen(QPen(QColor(0xb0, 0x8d, 0x57), 1));
    for (int y = 13; y <= 27; y += 5) {
        p.drawLine(QPointF(7, y), QPointF(20, y + 1));
        p.drawLine(QPointF(29, y + 1), QPointF(42, y));
    }
    p.setPen(QPen(QColor(0xa0, 0x2c, 0x2c), 2));
    p.drawLine(QPointF(24.5, 8), QPointF(24.5, 34));
    return logo;
}

// The small glyphs of the two buttons, drawn here so the program needs no file beside it.
QIcon printerGlyph()
{
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5); // the sheet going in
    p.setBrush(QColor(0xa0, 0xa0, 0xa0));
    p.drawRect(1, 6, 13, 6); // the body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 5); // the printed sheet
    p.setPen(QColor(0x20, 0x80, 0x20));
    p.drawPoint(12, 8);
    return QIcon(glyph);
}

QIcon diskGlyph()
{
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setPen(QColor(0x20, 0x20, 0x50));
    p.setBrush(QColor(0x30, 0x50, 0xa0));
    p.drawRect(1, 1, 13, 13); // the disk
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5); // the label
    p.setBrush(QColor(0xc0, 0xc0, 0xc0));
    p.drawRect(4, 9, 7, 5); // the shutter
    return QIcon(glyph);
}

// Silver face, a gray shadow on the lower and right edges, glyph beside the caption.
void styleOptionButton(platform::SpeedButton &button, const QIcon &glyph)
{
    button.setIcon(glyph);
    button.setIconSize(QSize(12, 12)); // small enough to leave the caption whole in 66 pixels
    button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button.setStyleSheet(QStringLiteral(
        "QToolButton { background: silver; border: 1px solid white;"
        " border-right: 2px solid gray; border-bottom: 2px solid gray; padding: 0; }"
        "QToolButton:pressed { border: 1px solid gray; border-right: 1px solid white;"
        " border-bottom: 1px solid white; }"));
}

} // namespace

Tfr_prin::Tfr_prin(const platform::Services &services, const QString &programPath, QWidget *parent)
    : QWidget(parent), m_services(services), m_f(services), m_payload(services, programPath)
{
    setObjectName(QStringLiteral("fr_prin"));
    setWindowTitle(QStringLiteral("Receita Autoexecutável"));
    setGeometry(260, 98, designWidth, 614);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    buildWindow();
    // Hints stay up long and on a white ground, as the recipe's readers expect.
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, Qt::white);
    QToolTip::setPalette(hints);
}

Tfr_prin::~Tfr_prin() = default;

void Tfr_prin::buildWindow()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    sb_receita = new QScrollArea(this);
    sb_receita->setObjectName(QStringLiteral("sb_receita"));
    sb_receita->setWidgetResizable(true);
    sb_receita->setFrameShape(QFrame::NoFrame);
    outer->addWidget(sb_receita);

    auto *inside = new QWidget;
    inside->setAutoFillBackground(true);
    inside->setPalette(QPalette(Qt::white));
    sb_receita->setWidget(inside);
    auto *column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    panel_img1 = new QWidget(inside);
    panel_img1->setObjectName(QStringLiteral("panel_img1"));
    panel_img1->setFixedHeight(113);
    panel_img1->setAutoFillBackground(true);
    panel_img1->setPalette(QPalette(Qt::white));
    column->addWidget(panel_img1);

    img1 = new QLabel(panel_img1);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setScaledContents(true);

    Label1 = new QLabel(QStringLiteral("powered by:"), panel_img1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont comic(QStringLiteral("Comic Sans MS"));
    comic.setPixelSize(13);
    comic.setBold(true);
    Label1->setFont(comic);
    Label1->setToolTip(QStringLiteral("Powered By: Panelume"));
    Label1->adjustSize();

    img_powered = new QLabel(panel_img1);
    img_powered->setObjectName(QStringLiteral("img_powered"));
    img_powered->setPixmap(poweredLogo());
    img_powered->setFixedSize(49, 38);
    img_powered->setCursor(Qt::PointingHandCursor);
    img_powered->installEventFilter(this);
    panel_img1->installEventFilter(this); // its resizes move the credit along its right edge
    placeCredit();

    re1 = new platform::RichEdit(inside);
    re1->setObjectName(QStringLiteral("re1"));
    re1->setReadOnly(true);
    re1->setFrameShape(QFrame::NoFrame);
    re1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(re1, 1);

    popre1 = new QMenu(this);
    popre1->setObjectName(QStringLiteral("popre1"));
    QAction *selectAll =
        popre1->addAction(QStringLiteral("Selecionar Tudo"), this, &Tfr_prin::SelecionarTudo1Click);
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QAction *copy = popre1->addAction(QStringLiteral("Copiar"), this, &Tfr_prin::Copiar1Click);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction *print = popre1->addAction(QStringLiteral("Imprimir"), this, &Tfr_prin::Imprimir1Click);
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    for (QAction *action : popre1->actions()) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(re1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popre1->popup(re1->mapToGlobal(at)); });

    gb_opcoes = new QGroupBox(QStringLiteral("Receita Digital :: Opções"), inside);
    gb_opcoes->setObjectName(QStringLiteral("gb_opcoes"));
    gb_opcoes->setFixedHeight(49);
    column->addWidget(gb_opcoes);
    bt_print = new platform::SpeedButton(QStringLiteral("imprimir"),
                                         QStringLiteral("Imprimir Receita Digital"), gb_opcoes);
    bt_print->setObjectName(QStringLiteral("bt_print"));
    bt_print->setGeometry(6, 21, 66, 22);
    bt_salvar = new platform::SpeedButton(QStringLiteral("salvar"),
                                          QStringLiteral("Salvar Receita"), gb_opcoes);
    bt_salvar->setObjectName(QStringLiteral("bt_salvar"));
    bt_salvar->setGeometry(82, 21, 66, 22);
    styleOptionButton(*bt_print, printerGlyph());
    styleOptionButton(*bt_salvar, diskGlyph());
    connect(bt_print, &QToolButton::clicked, this, &Tfr_prin::bt_printClick);
    connect(bt_salvar, &QToolButton::clicked, this, &Tfr_prin::bt_salvarClick);
}

void Tfr_prin::placeCredit()
{
    // The credit and logo keep their distance to the panel's right edge, as they had it in
    // the window's first width, whatever the width now.
    const int right = panel_img1->width();
    Label1->move(right - (designWidth - 450), 14);
    img_powered->move(right - (designWidth - 462), 36);
}

void Tfr_prin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

bool Tfr_prin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panel_img1 && event->type() == QEvent::Resize) {
        placeCredit();
    }
    if (watched == img_powered && event->type() == QEvent::MouseButtonRelease) {
        img_poweredClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tfr_prin::FormShow()
{
    if (!m_firstShow) {
        return;
    }
    m_firstShow = false;
    img_powered->setToolTip(
        QStringLiteral("Panelume :: Um caderno com inúmeras receitas culinárias e diversas "
                       "opções!\nIdeal para quem deseja informatizar a pilha de receitas que tem "
                       "em casa.\n\"Já tava na hora! - UFA!\""));

    const QImage picture =
        m_payload.extract() ? richtext::loadPicture(m_payload.illustrationPath()) : QImage();
    if (picture.isNull() || !re1->loadFromFile(m_payload.richTextPath())) {
        m_services.dialogs.showMessage(
            QStringLiteral("Não foi possível carregar a ilustração desta receita autoexecutável : "
                           "EXITING NOW..."));
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    img1->setPixmap(QPixmap::fromImage(picture));
    img1->setGeometry(5, 5, picture.width(), picture.height());
    panel_img1->setFixedHeight(picture.height() + 1);
    m_loaded = true;
}

void Tfr_prin::bt_printClick()
{
    if (m_services.dialogs.askTitled(QStringLiteral("Panelume :: Imprimir Receita Autoexecutável"),
                                     QStringLiteral("Deseja Imprimir esta receita?"))
        != platform::Dialogs::Answer::Yes) {
        return;
    }
    // The credit line goes on the printed copy only; the text on screen stays as it is.
    const std::unique_ptr<QTextDocument> copy(re1->document()->clone());
    QTextCursor end(copy.get());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText(QStringLiteral("Panelume :: Zelvaro Software :: ") + funclib::makerWebAddress());
    // Without a printer the user is offered a PDF file instead.
    text::Status why;
    if (platform::printDocument(*copy, QStringLiteral("Panelume :: Receita Autoexecutável"),
                                m_services.dialogs, &why)
        == platform::PrintOutcome::Failed) {
        m_services.dialogs.showMessage(
            platform::withReason(QStringLiteral("Não foi possível imprimir a receita."), why),
            platform::Dialogs::Icon::Warning);
    }
}

void Tfr_prin::bt_salvarClick()
{
    const QString path = m_f.askSavePath(QStringLiteral(
        "Todos (*.exe;*.rtf;*.html,*.txt)|*.exe;*.rtf;*.html;*.txt|Arquivo Executável "
        "(*.exe)|*.exe|Arquivo Rich Text (*.rtf)|*.rtf|Arquivos de Hypertexto (Página Web) "
        "(*.html)|*.html|Arquivos do Bloco de Notas (*.txt)|*.txt"));
    if (path.isEmpty()) {
        return;
    }
    const RecipeSaver saver(m_services, *re1, m_payload.illustrationPath(),
                            m_payload.programPath());
    m_services.dialogs.showMessage(saver.save(path));
}

void Tfr_prin::img_poweredClick()
{
    m_f.runProgram(funclib::makerWebAddress());
}

void Tfr_prin::SelecionarTudo1Click()
{
    re1->selectAll();
}

void Tfr_prin::Copiar1Click()
{
    re1->copy();
}

} // namespace selfexec
