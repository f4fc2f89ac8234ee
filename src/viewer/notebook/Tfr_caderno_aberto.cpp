#include "viewer/notebook/Tfr_caderno_aberto.h"

#include "funclib/RecipePlacement.h"
#include "funclib/SettingsFiles.h"
#include "funclib/TFuncLib.h"
#include "notebook/Maker.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "platform/StoreMessages.h"
#include "platform/widgets/Printing.h"
#include "platform/widgets/RichEdit.h"
#include "platform/widgets/SpeedButton.h"
#include "store/NotebookFiles.h"
#include "store/TReceitas.h"
#include "text/Cp1252.h"
#include "viewer/kernel/Tkernel.h"
#include "viewer/search/Tfr_pesquisa.h"

#include <QAction>
#include <QButtonGroup>
#include <QCollator>
#include <QCursor>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace viewer {

namespace {

const QString endText = QStringLiteral("FIM DO CADERNO");
const QString rightOnly = QStringLiteral("SOMENTE_PAGINA_DIREITA");
const QString okCaption = QStringLiteral("ok");
const QString altCaption = QStringLiteral("alt");

// The icons of the index lists: 0 a category, 1 a recipe, 2 every recipe.
QIcon listIcon(int kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(214, 160, 60), QColor(190, 60, 50), QColor(60, 110, 170)};
    painter.setBrush(colours[kind]);
    painter.setPen(colours[kind].darker(150));
    if (kind == 1) {
        painter.drawRoundedRect(QRectF(3, 1.5, 10, 13), 2, 2);
        painter.setPen(Qt::white);
        painter.drawLine(5, 5, 11, 5);
        painter.drawLine(5, 8, 11, 8);
    } else {
        painter.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 2, 2);
    }
    return QIcon(pixmap);
}

// The title picture of the first pages, drawn once.
QPixmap titlePixmap()
{
    QPixmap pixmap(240, 130);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 70, 40), 2));
    painter.setBrush(QColor(250, 240, 215));
    painter.drawRoundedRect(QRectF(4, 4, 232, 122), 12, 12);
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(38);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(150, 50, 40));
    painter.drawText(QRect(0, 10, 240, 70), Qt::AlignCenter, QStringLiteral("Panelume"));
    font.setPixelSize(15);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(90, 70, 50));
    painter.drawText(QRect(0, 76, 240, 30), Qt::AlignCenter, QStringLiteral("caderno de receitas"));
    return pixmap;
}

// An entry of the index lists, sorted as a reader expects: accents and letter case aside
// ("Açorda" before "Arroz"), not by character codes.
class ListEntry : public QListWidgetItem
{
public:
    ListEntry(const QIcon &icon, const QString &text) : QListWidgetItem(icon, text) {}
    bool operator<(const QListWidgetItem &other) const override
    {
        static const QCollator collator = [] {
            QCollator c{QLocale(QLocale::Portuguese, QLocale::Brazil)};
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        return collator.compare(text(), other.text()) < 0;
    }
};

platform::SpeedButton *button(QWidget *parent, const char *name, const QString &caption,
                              const QString &hint, int width, int height)
{
    auto *b = new platform::SpeedButton(caption, hint, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->resize(width, height);
    return b;
}

QAction *menuItem(QMenu *menu, const QString &text, const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(text);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    return action;
}

} // namespace

Tfr_caderno_aberto::Tfr_caderno_aberto(const platform::Services &services, Tkernel &kernel,
                                       Tfr_pesquisa &search, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_services(services),
      m_kernel(kernel), m_search(search), m_shelf(services)
{
    setObjectName(QStringLiteral("fr_caderno_aberto"));
    setWindowTitle(QStringLiteral("Panelume"));
    resize(designWidth, designHeight);
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
    buildMenus();
    layOut();
    // Hints stay up for ten seconds.
    for (QWidget *w : findChildren<QWidget *>()) {
        w->setToolTipDuration(10000);
    }
}

Tfr_caderno_aberto::~Tfr_caderno_aberto() = default;

void Tfr_caderno_aberto::post(int code)
{
    m_kernel.post(Slot::Notebook, code);
}

void Tfr_caderno_aberto::buildControls()
{
    img_caderno_aberto = new QLabel(this);
    img_caderno_aberto->setObjectName(QStringLiteral("img_caderno_aberto"));
    img_caderno_aberto->setScaledContents(true);
    img_caderno_aberto->setAttribute(Qt::WA_TransparentForMouseEvents);
    img_caderno_aberto->setStyleSheet(QStringLiteral("background: rgb(200, 180, 150);"));

    bt_fechar = button(this, "bt_fechar", QStringLiteral("X"), QStringLiteral("Fechar"), 15, 15);
    bt_ver_mesa = button(this, "bt_ver_mesa", QStringLiteral("mesa"),
                         QStringLiteral("Visualizar Zezi Zivever"), 36, 15);
    bt_ver_mesa->hide();
    bt_virar_pag_esquerda =
        button(this, "bt_virar_pag_esquerda", QStringLiteral("<"),
               QStringLiteral("Virar uma página à esquerda (SETA ESQUERDA)"), 24, 18);
    bt_virar_pag_direita =
        button(this, "bt_virar_pag_direita", QStringLiteral(">"),
               QStringLiteral("Virar uma página à direita (SETA DIREITA)"), 24, 18);
    bt_virar_10pag_esquerda =
        button(this, "bt_virar_10pag_esquerda", QStringLiteral("<<"),
               QStringLiteral("Virar dez páginas à esquerda (SETA BAIXO)"), 28, 18);
    bt_virar_10pag_direita =
        button(this, "bt_virar_10pag_direita", QStringLiteral(">>"),
               QStringLiteral("Virar dez páginas à direita (SETA CIMA)"), 28, 18);
    bt_ir_para_indice = button(this, "bt_ir_para_indice", QStringLiteral("I"),
                               QStringLiteral("Abrir no índice do caderno"), 20, 18);
    QFont bold = bt_ir_para_indice->font();
    bold.setBold(true);
    bt_ir_para_indice->setFont(bold);
    bt_printLeft = button(this, "bt_printLeft", QStringLiteral("imprimir"),
                          QStringLiteral("Imprimir Receita"), 58, 18);
    bt_printRight = button(this, "bt_printRight", QStringLiteral("imprimir"),
                           QStringLiteral("Imprimir Receita"), 58, 18);
    bt_exportar_Left = button(this, "bt_exportar_Left", QStringLiteral("exportar..."),
                              QStringLiteral("Exportar Receita da folha esquerda"), 68, 18);
    bt_exportar_Right =
        button(this, "bt_exportar_Right", QStringLiteral("exportar..."), QString(), 68, 18);
    bt_ver_janela_esq = button(this, "bt_ver_janela_esq", QStringLiteral("ver"),
                               QStringLiteral("Ver esta receita em janela inteira"), 34, 18);
    bt_ver_janela_dir = button(this, "bt_ver_janela_dir", QStringLiteral("ver"),
                               QStringLiteral("Ver esta receita em janela inteira"), 34, 18);

    const auto makePage = [this](const char *boxName, const char *textName, const char *imgName,
                                 platform::RichEdit *&text, funclib::PictureBox *&picture) {
        auto *box = new QScrollArea(this);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setFrameShape(QFrame::NoFrame);
        box->setWidgetResizable(false);
        auto *content = new QWidget;
        QPalette white = content->palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::Base, Qt::white);
        content->setPalette(white);
        content->setAutoFillBackground(true);
        box->setPalette(white);
        box->setWidget(content);
        text = new platform::RichEdit(content);
        text->setObjectName(QString::fromLatin1(textName));
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setContextMenuPolicy(Qt::CustomContextMenu);
        text->installEventFilter(this);
        text->hide();
        picture = new funclib::PictureBox(content);
        picture->setObjectName(QString::fromLatin1(imgName));
        picture->setCursor(Qt::PointingHandCursor);
        picture->setToolTip(QStringLiteral(
            "Clique para ampliar (Botão Esquerdo: Normal, botão Direito: Tela Inteira)"));
        picture->installEventFilter(this);
        picture->hide();
        box->hide();
        return box;
    };
    sbEsq = makePage("sbEsq", "re1esq", "img1esq", re1esq, img1esq);
    sbDir = makePage("sbDir", "re1dir", "img1dir", re1dir, img1dir);

    lb_esq_cat_rec = new QLabel(QStringLiteral("Categoria :: Receita"), this);
    lb_esq_cat_rec->setObjectName(QStringLiteral("lb_esq_cat_rec"));
    lb_esq_cat_rec->move(20, 8);
    lb_esq_cat_rec->hide();
    lb_dir_cat_rec = new QLabel(QStringLiteral("Categoria :: Receita"), this);
    lb_dir_cat_rec->setObjectName(QStringLiteral("lb_dir_cat_rec"));
    lb_dir_cat_rec->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lb_dir_cat_rec->move(designWidth / 2 + 20, 8);
    lb_dir_cat_rec->hide();

    message = new QTextEdit(this);
    message->setObjectName(QStringLiteral("message"));
    message->setEnabled(false);
    message->setFrameShape(QFrame::NoFrame);
    message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message->setStyleSheet(QStringLiteral("background: transparent; color: rgb(90, 40, 30);"));
    QFont endFont(QStringLiteral("Tahoma"));
    endFont.setPixelSize(27);
    endFont.setBold(true);
    message->setFont(endFont);
    message->setPlainText(QStringLiteral("message"));
    message->setAlignment(Qt::AlignCenter);
    message->resize(320, 80);
    message->hide();

    img_titulo_inicial_pag1_direito = new QLabel(this);
    img_titulo_inicial_pag1_direito->setObjectName(
        QStringLiteral("img_titulo_inicial_pag1_direito"));
    img_titulo_inicial_pag1_direito->setScaledContents(true);
    img_titulo_inicial_pag1_direito->setPixmap(titlePixmap());
    img_titulo_inicial_pag1_direito->resize(240, 130);

    label_mes_ano = new QLabel(QStringLiteral("Maio 2005"), this);
    label_mes_ano->setObjectName(QStringLiteral("label_mes_ano"));
    label_mes_ano->adjustSize();
    label_mes_ano->move(designWidth / 2 + designWidth / 4, 40);

    label_pertence_a = new QLabel(QStringLiteral("Pertence a"), this);
    label_pertence_a->setObjectName(QStringLiteral("label_pertence_a"));
    label_pertence_a->adjustSize();
    label_pertence_a->move(60, 190);
    ed_pertence_a = new QLineEdit(this);
    ed_pertence_a->setObjectName(QStringLiteral("ed_pertence_a"));
    ed_pertence_a->setMaxLength(70);
    ed_pertence_a->setEnabled(false);
    ed_pertence_a->setGeometry(60, 210, 250, 22);
    bt_pertence_a = button(this, "bt_pertence_a", okCaption, QString(), 30, 22);
    bt_pertence_a->move(314, 210);

    label_programado_por_tarvin = new QLabel(funclib::creditLine(), this);
    label_programado_por_tarvin->setObjectName(QStringLiteral("label_programado_por_tarvin"));
    label_programado_por_tarvin->adjustSize();
    label_url_Zelvaro = new QLabel(funclib::makerWebAddress(), this);
    label_url_Zelvaro->setObjectName(QStringLiteral("label_url_Zelvaro"));
    label_url_Zelvaro->setCursor(Qt::PointingHandCursor);
    label_url_Zelvaro->setToolTip(QStringLiteral("Acesse a Zelvaro!"));
    label_url_Zelvaro->adjustSize();
    label_url_Zelvaro->installEventFilter(this);

    bt_aba_receitas = button(this, "bt_aba_receitas", QStringLiteral("receitas"),
                             QStringLiteral("Vedudozo :: Vedudozo culinárias calssificadas em "
                                            "categorias"),
                             70, 20);
    bt_aba_recursos = button(this, "bt_aba_recursos", QStringLiteral("recursos"),
                             QStringLiteral("Recursos :: informações úteis para o cozinheiro e  "
                                            "simpatizantes da culinária"),
                             70, 20);
    abas = new QButtonGroup(this);
    abas->setExclusive(true);
    for (platform::SpeedButton *tab : {bt_aba_receitas, bt_aba_recursos}) {
        tab->setCheckable(true);
        abas->addButton(tab);
        tab->move(0, 50);
        tab->hide();
    }
    bt_aba_receitas->setChecked(true);

    lb_pesquisa = new QLabel(QStringLiteral("Procurar:"), this);
    lb_pesquisa->setObjectName(QStringLiteral("lb_pesquisa"));
    lb_pesquisa->setGeometry(0, 24, 60, 22);
    ed_pesquisa = new QLineEdit(this);
    ed_pesquisa->setObjectName(QStringLiteral("ed_pesquisa"));
    ed_pesquisa->setGeometry(0, 24, 170, 22);
    bt_busca = button(this, "bt_busca", QStringLiteral("Procurar Agora"),
                      QStringLiteral("Procurar no catálogo digital"), 100, 22);
    bt_busca->move(0, 24);
    // Reachable with Tab, unlike the page's other buttons: it opens a window of its own.
    bt_imprimir_caderno = button(this, "bt_imprimir_caderno", QStringLiteral("imprimir caderno..."),
                                 QStringLiteral("Imprimir o caderno como um livro, com sumário "
                                                "e índice"),
                                 130, 22);
    bt_imprimir_caderno->setFocusPolicy(Qt::TabFocus);

    lvCategorias = new QListWidget(this);
    lvCategorias->setObjectName(QStringLiteral("lvCategorias"));
    lvCategorias->setSortingEnabled(true);
    lvCategorias->setCursor(Qt::PointingHandCursor);
    lvCategorias->setToolTip(QStringLiteral("Escolha a categoria de receita desejada"));
    lvCategorias->move(0, 70);
    lvReceitas = new QListWidget(this);
    lvReceitas->setObjectName(QStringLiteral("lvReceitas"));
    lvReceitas->setSortingEnabled(true);
    lvReceitas->setCursor(Qt::PointingHandCursor);
    lvReceitas->setToolTip(QStringLiteral("Duplo clique para abrir na receita selecionada"));
    lvReceitas->installEventFilter(this);

    gbRecursos = new QGroupBox(QStringLiteral("Recursos úteis"), this);
    gbRecursos->setObjectName(QStringLiteral("gbRecursos"));
    gbRecursos->setStyleSheet(QStringLiteral("QGroupBox#gbRecursos { background: white; }"));
    lbRecursos = new QListWidget(gbRecursos);
    lbRecursos->setObjectName(QStringLiteral("lbRecursos"));
    lbRecursos->setMouseTracking(true);
    lbRecursos->installEventFilter(this);
    bt_viewrecurso =
        button(gbRecursos, "bt_viewrecurso", QStringLiteral("Visualizar em Janela Inteira"),
               QStringLiteral("Visualizar recurso em uma janela maior"), 200, 22);
    reRecursos = new platform::RichEdit(gbRecursos);
    reRecursos->setObjectName(QStringLiteral("reRecursos"));
    reRecursos->setReadOnly(true);
    reRecursos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reRecursos->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *resources = new QVBoxLayout(gbRecursos);
    resources->addWidget(lbRecursos, 2);
    resources->addWidget(bt_viewrecurso);
    resources->addWidget(reRecursos, 3);

    kit_zoom_fonte = new QFrame(this);
    kit_zoom_fonte->setObjectName(QStringLiteral("kit_zoom_fonte"));
    kit_zoom_fonte->resize(76, 18);
    bt_zoom_fonte_menos = button(kit_zoom_fonte, "bt_zoom_fonte_menos", QStringLiteral("f-"),
                                 QStringLiteral("Menos zoom na fonte"), 24, 18);
    lb_kit_zoom_fonte_size = new QLabel(QStringLiteral("0"), kit_zoom_fonte);
    lb_kit_zoom_fonte_size->setObjectName(QStringLiteral("lb_kit_zoom_fonte_size"));
    lb_kit_zoom_fonte_size->setAlignment(Qt::AlignCenter);
    lb_kit_zoom_fonte_size->setGeometry(24, 0, 28, 18);
    bt_zoom_fonte_mais = button(kit_zoom_fonte, "bt_zoom_fonte_mais", QStringLiteral("f+"),
                                QStringLiteral("Mais zoom na fonte"), 24, 18);
    bt_zoom_fonte_mais->move(52, 0);
    kit_zoom_fonte->hide();

    // Hidden until the rendering shows them.
    for (QWidget *w : std::initializer_list<QWidget *>{
             bt_printLeft, bt_printRight, bt_exportar_Left, bt_exportar_Right, bt_ver_janela_esq,
             bt_ver_janela_dir, lvCategorias, lvReceitas, lb_pesquisa, ed_pesquisa, bt_busca,
             gbRecursos, bt_imprimir_caderno}) {
        w->hide();
    }

    connect(bt_fechar, &QToolButton::clicked, this, [this] { post(codes::closeNotebook); });
    connect(bt_ver_mesa, &QToolButton::clicked, this, [this] { post(codes::toggleDesk); });
    connect(bt_virar_pag_esquerda, &QToolButton::clicked, this, [this] { post(codes::pageLeft); });
    connect(bt_virar_pag_direita, &QToolButton::clicked, this, [this] { post(codes::pageRight); });
    connect(bt_virar_10pag_esquerda, &QToolButton::clicked, this,
            [this] { post(codes::tenPagesLeft); });
    connect(bt_virar_10pag_direita, &QToolButton::clicked, this,
            [this] { post(codes::tenPagesRight); });
    connect(bt_ir_para_indice, &QToolButton::clicked, this, [this] { post(codes::goToIndex); });
    connect(bt_printLeft, &QToolButton::clicked, this, [this] { post(codes::printLeft); });
    connect(bt_printRight, &QToolButton::clicked, this, [this] { post(codes::printRight); });
    connect(bt_ver_janela_esq, &QToolButton::clicked, this, [this] { post(codes::zoomLeft); });
    connect(bt_ver_janela_dir, &QToolButton::clicked, this, [this] { post(codes::zoomRight); });
    connect(bt_exportar_Left, &QToolButton::clicked, this, [this] {
        setExportSide(Side::Left);
        popUpExportMenu();
    });
    connect(bt_exportar_Right, &QToolButton::clicked, this, [this] {
        setExportSide(Side::Right);
        popUpExportMenu();
    });
    connect(bt_pertence_a, &QToolButton::clicked, this, &Tfr_caderno_aberto::bt_pertence_aClick);
    connect(ed_pertence_a, &QLineEdit::returnPressed, this,
            &Tfr_caderno_aberto::bt_pertence_aClick);
    connect(bt_busca, &QToolButton::clicked, this, &Tfr_caderno_aberto::bt_buscaClick);
    connect(ed_pesquisa, &QLineEdit::returnPressed, this, &Tfr_caderno_aberto::bt_buscaClick);
    connect(bt_imprimir_caderno, &QToolButton::clicked, this,
            &Tfr_caderno_aberto::bookPrintRequested);
    connect(lvCategorias, &QListWidget::itemSelectionChanged, this, [this] {
        if (!lvCategorias->selectedItems().isEmpty()) {
            post(codes::fillRecipes);
        }
    });
    connect(lvReceitas, &QListWidget::itemDoubleClicked, this,
            [this] { post(codes::openSelectedRecipe); });
    connect(bt_aba_recursos, &QToolButton::clicked, this,
            &Tfr_caderno_aberto::bt_aba_recursosClick);
    connect(bt_aba_receitas, &QToolButton::clicked, this,
            &Tfr_caderno_aberto::bt_aba_receitasClick);
    connect(lbRecursos, &QListWidget::currentRowChanged, this,
            [this](int row) { m_shelf.choose(row); });
    connect(lbRecursos, &QListWidget::itemClicked, this, &Tfr_caderno_aberto::lbRecursosClick);
    connect(lbRecursos, &QListWidget::itemDoubleClicked, this, &Tfr_caderno_aberto::verRecurso);
    connect(bt_viewrecurso, &QToolButton::clicked, this, &Tfr_caderno_aberto::verRecurso);
    connect(bt_zoom_fonte_menos, &QToolButton::clicked, this, [this] { zoomFonte('-'); });
    connect(bt_zoom_fonte_mais, &QToolButton::clicked, this, [this] { zoomFonte('+'); });
}

QMenu *Tfr_caderno_aberto::buildPageMenu(platform::RichEdit *page, Side side, const char *name)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    QAction *ver =
        menuItem(menu, QStringLiteral("Ver em Janela Inteira"), QKeySequence(Qt::CTRL | Qt::Key_I));
    menu->addSeparator();
    QAction *menos = menuItem(menu, QStringLiteral("- Zoom Fonte"));
    QAction *mais = menuItem(menu, QStringLiteral("+ Zoom Fonte"));
    menu->addSeparator();
    QAction *copiar = menuItem(menu, QStringLiteral("&Copiar"), QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction *tudo =
        menuItem(menu, QStringLiteral("Selecionar Tudo"), QKeySequence(Qt::CTRL | Qt::Key_T));
    menu->addSeparator();
    QAction *imprimir =
        menuItem(menu, QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P));
    for (QAction *action : {ver, copiar, tudo, imprimir}) {
        page->addAction(action);
    }
    connect(ver, &QAction::triggered, this,
            [this, side] { post(side == Side::Left ? codes::zoomLeft : codes::zoomRight); });
    connect(menos, &QAction::triggered, this, [this] { zoomFonte('-'); });
    connect(mais, &QAction::triggered, this, [this] { zoomFonte('+'); });
    connect(copiar, &QAction::triggered, page, &QTextEdit::copy);
    connect(tudo, &QAction::triggered, page, &QTextEdit::selectAll);
    connect(imprimir, &QAction::triggered, this, [this, side] { imprimirReceitaClick(side); });
    connect(page, &QWidget::customContextMenuRequested, this,
            [menu, page](const QPoint &at) { menu->popup(page->mapToGlobal(at)); });
    return menu;
}

void Tfr_caderno_aberto::buildMenus()
{
    pop_re1esq = buildPageMenu(re1esq, Side::Left, "pop_re1esq");
    popr1dir = buildPageMenu(re1dir, Side::Right, "popr1dir");

    pop_reRecurso = new QMenu(this);
    pop_reRecurso->setObjectName(QStringLiteral("pop_reRecurso"));
    QAction *inteira = menuItem(pop_reRecurso, QStringLiteral("Janela Inteira"),
                                QKeySequence(Qt::CTRL | Qt::Key_I));
    pop_reRecurso->addSeparator();
    QAction *copiar =
        menuItem(pop_reRecurso, QStringLiteral("&Copiar"), QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction *tudo = menuItem(pop_reRecurso, QStringLiteral("Selecionar Tudo"),
                             QKeySequence(Qt::CTRL | Qt::Key_T));
    pop_reRecurso->addSeparator();
    QAction *imprimir =
        menuItem(pop_reRecurso, QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P));
    for (QAction *action : {inteira, copiar, tudo, imprimir}) {
        reRecursos->addAction(action);
    }
    connect(inteira, &QAction::triggered, this, &Tfr_caderno_aberto::verRecurso);
    connect(copiar, &QAction::triggered, reRecursos, &QTextEdit::copy);
    connect(tudo, &QAction::triggered, reRecursos, &QTextEdit::selectAll);
    connect(imprimir, &QAction::triggered, this, &Tfr_caderno_aberto::imprimirRecursoClick);
    connect(reRecursos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pop_reRecurso->popup(reRecursos->mapToGlobal(at)); });

    popExportar = new QMenu(this);
    popExportar->setObjectName(QStringLiteral("popExportar"));
    const struct
    {
        const char *text;
        int code;
    } exports[] = {
        {"EXE - Receita Autoexecutável (!)", codes::exportSelfExecuting},
        {"HTML - Documento Web", codes::exportHtml},
        {"RTF - Rich Text File (sem ilustração)", codes::exportRtf},
        {"TXT - Arquivo de Texto Simples", codes::exportPlainText},
        {"JPG - Gerar Imagem da Receita (!)", codes::exportJpeg},
    };
    for (const auto &item : exports) {
        QAction *action = popExportar->addAction(QString::fromUtf8(item.text));
        const int code = item.code;
        connect(action, &QAction::triggered, this,
                [this, code] { post(m_exportSide == Side::Left ? code : code + 1); });
    }
}

void Tfr_caderno_aberto::resizeEvent(QResizeEvent *event)
{
    img_caderno_aberto->setGeometry(0, 0, width(), height());
    QWidget::resizeEvent(event);
}

void Tfr_caderno_aberto::layOut()
{
    const int W = width();
    const int H = height();
    img_caderno_aberto->setGeometry(0, 0, W, H);
    img_caderno_aberto->lower();

    bt_fechar->move(W - 30, 10);
    lb_esq_cat_rec->move(20, lb_esq_cat_rec->y());
    const int x0 = W / 2 + 25;
    bt_aba_recursos->move(x0, bt_aba_recursos->y());
    bt_aba_receitas->move(bt_aba_recursos->x() + bt_aba_recursos->width(), bt_aba_receitas->y());
    lvCategorias->setGeometry(x0, lvCategorias->y(), W / 2 - 45, H / 4);
    lb_pesquisa->move(x0, lb_pesquisa->y());
    ed_pesquisa->move(lb_pesquisa->x() + lb_pesquisa->width(), ed_pesquisa->y());
    bt_busca->move(ed_pesquisa->x() + ed_pesquisa->width(), bt_busca->y());
    const int receitasTop = lvCategorias->y() + lvCategorias->height();
    lvReceitas->setGeometry(x0, receitasTop, lvCategorias->width(),
                            H - receitasTop - bt_virar_pag_direita->height() - 5);
    const int recursosTop = bt_aba_recursos->y() + bt_aba_recursos->height();
    gbRecursos->setGeometry(x0, recursosTop, W / 2 - 45,
                            H - recursosTop - bt_virar_pag_direita->height() - 5);
    QLabel *title = img_titulo_inicial_pag1_direito;
    title->move(W / 2 + W / 4 - title->width() / 2, H / 2 - title->height() / 2 - 50);
    label_programado_por_tarvin->move(W / 2 + W / 4 - label_programado_por_tarvin->width() / 2,
                                      H - label_programado_por_tarvin->height() - 30);
    label_url_Zelvaro->move(W / 2 + W / 4 - label_url_Zelvaro->width() / 2,
                            H - label_url_Zelvaro->height() - 15);

    const int y = H - bt_fechar->width() - 10;
    int x = 15;
    for (QWidget *w : std::initializer_list<QWidget *>{
             bt_virar_pag_esquerda, bt_virar_10pag_esquerda, bt_ir_para_indice, bt_printLeft,
             bt_exportar_Left, bt_ver_janela_esq, kit_zoom_fonte}) {
        w->move(x, y);
        x += w->width();
    }
    const std::initializer_list<QWidget *> rightRow = {bt_ver_janela_dir, bt_exportar_Right,
                                                       bt_printRight, bt_virar_10pag_direita,
                                                       bt_virar_pag_direita};
    int rowWidth = 0;
    for (QWidget *w : rightRow) {
        rowWidth += w->width();
    }
    // Moved left one pixel at a time until its right edge is inside the margin.
    int start = gbRecursos->x() + gbRecursos->width() / 2;
    while (start + rowWidth - 1 > W - 15) {
        --start;
    }
    x = start;
    for (QWidget *w : rightRow) {
        w->move(x, y);
        x += w->width();
    }
}

void Tfr_caderno_aberto::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_firstShow, false)) {
        return;
    }
    const QString skin = platform::toQString(m_services.paths.at(store::files::notebookBackground));
    QImage background;
    if (!QFileInfo::exists(skin)
        || !funclib::TFuncLib(m_services).loadPictureIntoBitmap(skin, background)) {
        m_services.dialogs.showMessage(
            QStringLiteral("Skin não encontrado.\n1 - Tente Reiniciar o Programa. Se não "
                           "funcionar\n 2 - Tente reiniciar o computador. Se não funcionar\n"
                           "Reinstale O Panelume"),
            platform::Dialogs::Icon::Error);
        m_services.messages.requestExit();
        return;
    }
    img_caderno_aberto->setPixmap(QPixmap::fromImage(background));
}

void Tfr_caderno_aberto::showNotebook()
{
    show();
    raise();
    activateWindow();
    // The book takes the arrow keys as soon as it opens, from the cover, the desk or a
    // search: a field that had the focus before (the owner's name on the first pages)
    // would keep them and move its caret instead of turning pages. A field has them again
    // once the user clicks into it to type.
    setFocus(Qt::OtherFocusReason);
}

void Tfr_caderno_aberto::esconder_paginas(const QString &mode)
{
    if (mode != rightOnly) {
        for (QWidget *w :
             std::initializer_list<QWidget *>{lb_esq_cat_rec, sbEsq, img1esq, re1esq, bt_printLeft,
                                              bt_exportar_Left, bt_ver_janela_esq}) {
            w->hide();
        }
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{kit_zoom_fonte, lb_dir_cat_rec, sbDir, img1dir, re1dir,
                                          bt_printRight, bt_exportar_Right, bt_ver_janela_dir}) {
        w->hide();
    }
}

void Tfr_caderno_aberto::layOutPage(QScrollArea &page, int left)
{
    const QRect wanted(left, 25, width() / 2 - 40, height() - 50);
    if (page.geometry() != wanted) {
        page.setGeometry(wanted);
    }
    page.show();
}

void Tfr_caderno_aberto::showEnd(int left)
{
    message->setPlainText(endText);
    message->setAlignment(Qt::AlignCenter);
    message->move(left, height() / 2 - message->height() / 2);
    message->show();
    message->raise();
}

bool Tfr_caderno_aberto::placeRecipe(unsigned index, platform::RichEdit &text,
                                     funclib::PictureBox &picture, QScrollArea &page)
{
    const store::TReceita &recipe = m_kernel.recipes().getRecipe(static_cast<int>(index));
    const int nR = recipe.countRichTexts();
    const int nI = recipe.countImages();
    if (nR > 5 || nI > 5) {
        store::applicationWillExit(
            m_services.messages,
            text::utf8ToCp1252(" ERROR :: Impossível mostrar receita :: "
                               "[nRichEdit>5||nImages>5]\n\nApplication Will Exit"));
        return false;
    }
    // A recipe with several objects of a kind shows its first one; one without any shows an
    // empty page rather than the previous recipe's.
    if (nR >= 1) {
        funclib::showPlacementFailure(funclib::placeRichText(recipe, 0, text, page, m_services),
                                      m_services.dialogs);
    } else {
        text.hide();
    }
    if (nI >= 1) {
        funclib::showPlacementFailure(funclib::placeImage(recipe, 0, picture, page, m_services),
                                      m_services.dialogs);
    } else {
        picture.hide();
    }
    if (!picture.isHidden()) {
        text.move(text.x(), picture.y() + picture.height());
    }
    if (!text.isHidden()) {
        // Whatever height its line asked for: the page scrolls, not the text inside it.
        funclib::fitTextHeight(text, page);
    }
    funclib::fitPageContent(page);
    page.ensureVisible(0, 0);
    return true;
}

void Tfr_caderno_aberto::render(const notebook::PageView &view)
{
    using notebook::PageView;
    if (message->isVisible()) {
        message->hide();
    }
    clearPrevious(view.clear);
    switch (view.kind) {
    case PageView::Kind::Recipes:
        showRecipePair(view);
        return;
    case PageView::Kind::Index:
        showIndex();
        return;
    case PageView::Kind::Closing:
        return; // the kernel closes the notebook on the code it posted
    case PageView::Kind::FirstPages:
        showFirstPages();
        return;
    }
}

void Tfr_caderno_aberto::clearPrevious(notebook::PageView::Clear clear)
{
    using notebook::PageView;
    switch (clear) {
    case PageView::Clear::FirstPages:
        for (QWidget *w : std::initializer_list<QWidget *>{
                 label_pertence_a, ed_pertence_a, bt_pertence_a, label_mes_ano,
                 img_titulo_inicial_pag1_direito, label_programado_por_tarvin, label_url_Zelvaro}) {
            w->hide();
        }
        break;
    case PageView::Clear::Index:
        for (QWidget *w : std::initializer_list<QWidget *>{
                 label_mes_ano, lvCategorias, lvReceitas, gbRecursos, bt_aba_receitas,
                 bt_aba_recursos, lb_pesquisa, ed_pesquisa, bt_busca, bt_imprimir_caderno}) {
            w->hide();
        }
        break;
    case PageView::Clear::BothRecipePages:
        esconder_paginas(QString());
        break;
    case PageView::Clear::Nothing:
        break;
    }
}

void Tfr_caderno_aberto::showRecipePair(const notebook::PageView &view)
{
    const int W = width();
    if (!view.showLeft) {
        esconder_paginas(QString());
        showEnd(W / 4 - message->width() / 2);
        return;
    }
    if (!showLeftRecipe(view.left)) {
        return;
    }
    if (!view.showRight) {
        esconder_paginas(rightOnly);
        showEnd(W / 2 + W / 4 - message->width() / 2);
        return;
    }
    showRightRecipe(view.right);
}

QString Tfr_caderno_aberto::recipeHeader(unsigned index) const
{
    const store::TReceita &recipe = m_kernel.recipes().getRecipe(static_cast<int>(index));
    return platform::fromCp1252(
        notebook::recipeHeader(recipe, index, m_kernel.recipes().getCount(), m_services.messages));
}

bool Tfr_caderno_aberto::showLeftRecipe(unsigned index)
{
    layOutPage(*sbEsq, 20);
    lb_esq_cat_rec->clear();
    lb_esq_cat_rec->show();
    for (QWidget *w : std::initializer_list<QWidget *>{bt_printLeft, bt_exportar_Left,
                                                       bt_ver_janela_esq, kit_zoom_fonte}) {
        w->show();
    }
    // Refreshed before the recipe is placed: it shows the size of the text the page held.
    zoomFonte('0');
    lb_esq_cat_rec->setText(recipeHeader(index));
    lb_esq_cat_rec->resize(width() / 2 - 40, lb_esq_cat_rec->sizeHint().height());
    return placeRecipe(index, *re1esq, *img1esq, *sbEsq);
}

void Tfr_caderno_aberto::showRightRecipe(unsigned index)
{
    layOutPage(*sbDir, width() / 2 + 20);
    lb_dir_cat_rec->clear();
    lb_dir_cat_rec->show();
    for (QWidget *w :
         std::initializer_list<QWidget *>{bt_printRight, bt_exportar_Right, bt_ver_janela_dir}) {
        w->show();
    }
    lb_dir_cat_rec->setText(recipeHeader(index));
    // As wide as the page less the top-right buttons; the text keeps to its right edge.
    lb_dir_cat_rec->resize(width() / 2 - 80, lb_dir_cat_rec->sizeHint().height());
    const int anchor = bt_ver_mesa->isVisible() ? bt_ver_mesa->x() : bt_fechar->x();
    lb_dir_cat_rec->move(anchor - lb_dir_cat_rec->width() - 5, lb_dir_cat_rec->y());
    placeRecipe(index, *re1dir, *img1dir, *sbDir);
}

void Tfr_caderno_aberto::showIndex()
{
    if (re1esq->isVisible()) {
        esconder_paginas(QString());
    }
    label_mes_ano->move(width() / 4 - label_mes_ano->width(), label_mes_ano->y());
    bt_imprimir_caderno->move(width() / 4 - bt_imprimir_caderno->width() / 2,
                              height() - bt_virar_pag_esquerda->height()
                                  - bt_imprimir_caderno->height() - 20);
    for (QWidget *w : std::initializer_list<QWidget *>{
             label_mes_ano, lvCategorias, lvReceitas, bt_aba_receitas, bt_aba_recursos,
             lb_pesquisa, ed_pesquisa, bt_busca, bt_imprimir_caderno}) {
        w->show();
    }
    bt_aba_receitas->setChecked(true);
    gbRecursos->hide();
    if (lvCategorias->count() == 0) {
        auto *all = new ListEntry(listIcon(2), platform::fromCp1252(allRecipesCaption));
        lvCategorias->addItem(all);
        const QIcon category = listIcon(0);
        for (const std::string &name : m_kernel.recipes().getCategories()) {
            lvCategorias->addItem(new ListEntry(category, platform::fromCp1252(name)));
        }
        lvCategorias->sortItems();
    }
    if (lvCategorias->selectedItems().isEmpty() && lvCategorias->count() > 0) {
        lvCategorias->setCurrentRow(0); // selecting posts the fill command
    }
}

void Tfr_caderno_aberto::showFirstPages()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             label_pertence_a, ed_pertence_a, bt_pertence_a, img_titulo_inicial_pag1_direito,
             label_mes_ano, label_programado_por_tarvin, label_url_Zelvaro}) {
        w->show();
    }
    const int W = width();
    label_mes_ano->move(W / 2 + W / 4 - label_mes_ano->width(), label_mes_ano->y());
    const std::string owner = funclib::SettingsFiles::readValue(
        0, platform::toQString(m_services.paths.at(store::files::ownerName)));
    ed_pertence_a->setText(platform::fromCp1252(owner));
    const bool empty = ed_pertence_a->text().isEmpty();
    ed_pertence_a->setEnabled(empty);
    bt_pertence_a->setText(empty ? okCaption : altCaption);
    bt_pertence_a->setHint(empty ? QStringLiteral("Assinar seu Nome")
                                 : QStringLiteral("Alterar seu Nome"));
}

void Tfr_caderno_aberto::fillRecipes()
{
    lvReceitas->clear();
    const QList<QListWidgetItem *> selected = lvCategorias->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const QIcon icon = listIcon(1);
    lvReceitas->setSortingEnabled(false);
    for (const std::string &name :
         recipeNamesFor(m_kernel.recipes(), platform::toCp1252(selected.first()->text()))) {
        lvReceitas->addItem(new ListEntry(icon, platform::fromCp1252(name)));
    }
    lvReceitas->setSortingEnabled(true);
    lvReceitas->sortItems();
}

std::optional<std::string> Tfr_caderno_aberto::selectedRecipe() const
{
    const QList<QListWidgetItem *> selected = lvReceitas->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return platform::toCp1252(selected.first()->text());
}

std::string Tfr_caderno_aberto::searchPick() const
{
    return m_search.receita_selecionada();
}

std::string Tfr_caderno_aberto::ownerNameEntered() const
{
    return platform::toCp1252(ed_pertence_a->text());
}

void Tfr_caderno_aberto::unlockOwnerName()
{
    ed_pertence_a->setEnabled(true);
    ed_pertence_a->setFocus();
    bt_pertence_a->setText(okCaption);
    bt_pertence_a->setHint(QStringLiteral("Assinar seu Nome"));
}

void Tfr_caderno_aberto::clearIndexLists()
{
    lvCategorias->clear();
    lvReceitas->clear();
}

void Tfr_caderno_aberto::setDeskButtonVisible(bool visible)
{
    bt_ver_mesa->setVisible(visible);
    if (visible) {
        bt_ver_mesa->move(bt_fechar->x() - bt_ver_mesa->width(), bt_fechar->y());
        lb_dir_cat_rec->move(bt_ver_mesa->x() - lb_dir_cat_rec->width() - 5, lb_dir_cat_rec->y());
    } else {
        lb_dir_cat_rec->move(bt_fechar->x() - lb_dir_cat_rec->width() - 5, lb_dir_cat_rec->y());
    }
}

bool Tfr_caderno_aberto::pageTextVisible(Side side) const
{
    return (side == Side::Left ? re1esq : re1dir)->isVisible();
}

void Tfr_caderno_aberto::printPageText(Side side, const QString &jobTitle)
{
    text::Status why;
    if ((side == Side::Left ? re1esq : re1dir)->print(jobTitle, m_services.dialogs, &why)
        == platform::PrintOutcome::Failed) {
        m_services.dialogs.showMessage(
            platform::withReason(QStringLiteral("Não foi possível imprimir a receita."), why),
            platform::Dialogs::Icon::Error);
    }
}

bool Tfr_caderno_aberto::resourcesVisible() const
{
    return gbRecursos->isVisible();
}

void Tfr_caderno_aberto::printResource(const QString &jobTitle)
{
    text::Status why;
    if (reRecursos->print(jobTitle, m_services.dialogs, &why) == platform::PrintOutcome::Failed) {
        m_services.dialogs.showMessage(
            platform::withReason(QStringLiteral("Não foi possível imprimir o recurso."), why),
            platform::Dialogs::Icon::Error);
    }
}

QPixmap Tfr_caderno_aberto::titlePicture() const
{
    return img_titulo_inicial_pag1_direito->pixmap();
}

void Tfr_caderno_aberto::popUpExportMenu()
{
    popExportar->popup(QCursor::pos());
}

NotebookSurface::PageText Tfr_caderno_aberto::pageText(Side side) const
{
    const platform::RichEdit *page = side == Side::Left ? re1esq : re1dir;
    return {page->document(), page->width()};
}

QRect Tfr_caderno_aberto::exportButtonOnScreen(Side side) const
{
    const QWidget *button = side == Side::Left ? bt_exportar_Left : bt_exportar_Right;
    return {button->mapToGlobal(QPoint(0, 0)), button->size()};
}

void Tfr_caderno_aberto::zoomFonte(char step)
{
    const int current = re1esq->selectionAttributes().size;
    const std::optional<int> size = zoomedFontSize(current, step);
    if (!size || current <= 0) { // an empty page has no size to zoom
        return;
    }
    const int delta = *size - current;
    for (const auto &[page, box] : {std::pair{re1esq, sbEsq}, std::pair{re1dir, sbDir}}) {
        page->selectAll();
        page->setSelectionSize(page->selectionAttributes().size + delta);
        QTextCursor cursor = page->textCursor();
        cursor.clearSelection();
        page->setTextCursor(cursor);
        if (delta != 0 && !page->isHidden()) {
            // The text grew or shrank: the page follows, so its end stays in reach.
            funclib::fitTextHeight(*page, *box);
        }
    }
    lb_kit_zoom_fonte_size->setText(QString::number(re1esq->selectionAttributes().size));
}

void Tfr_caderno_aberto::bt_pertence_aClick()
{
    if (bt_pertence_a->text() == okCaption) {
        post(codes::saveOwnerName);
    } else if (bt_pertence_a->text() == altCaption) {
        post(codes::unlockOwnerName);
    }
}

void Tfr_caderno_aberto::bt_buscaClick()
{
    const QString term = ed_pesquisa->text().trimmed();
    ed_pesquisa->setText(term);
    if (term.isEmpty()) {
        return;
    }
    m_search.pesquisar(term);
    ed_pesquisa->setText(m_search.searchText());
    if (!m_search.receita_selecionada().empty()) {
        post(codes::openSearchPick);
    }
}

void Tfr_caderno_aberto::bt_aba_recursosClick()
{
    bt_aba_recursos->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{lvCategorias, lvReceitas, lb_pesquisa,
                                                       ed_pesquisa, bt_busca}) {
        w->hide();
    }
    gbRecursos->show();
    if (lbRecursos->count() == 0) {
        for (const Resource &resource : m_shelf.open()) {
            lbRecursos->addItem(platform::fromCp1252(resource.title));
        }
    }
}

void Tfr_caderno_aberto::bt_aba_receitasClick()
{
    bt_aba_receitas->setChecked(true);
    gbRecursos->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{lvCategorias, lvReceitas, lb_pesquisa,
                                                       ed_pesquisa, bt_busca}) {
        w->show();
    }
}

void Tfr_caderno_aberto::showChosenResource()
{
    if (lbRecursos->currentRow() != m_shelf.chosenRow()) {
        lbRecursos->setCurrentRow(m_shelf.chosenRow());
    }
}

void Tfr_caderno_aberto::lbRecursosClick()
{
    ResourceShelf::Preview preview;
    if (!m_shelf.preview(preview)) {
        return;
    }
    showChosenResource();
    bt_viewrecurso->setText(preview.viewCaption);
    if (preview.kind == ResourceShelf::Preview::Kind::WebPage) {
        reRecursos->setPlainText(preview.text);
    } else if (const text::Status loaded =
                   reRecursos->loadFromFile(platform::toQString(preview.document));
               !loaded) {
        const QString message =
            QStringLiteral("Não foi possível abrir %1.").arg(platform::toQString(preview.document));
        m_services.dialogs.showMessage(platform::withReason(message, loaded),
                                       platform::Dialogs::Icon::Error);
    }
}

void Tfr_caderno_aberto::verRecurso()
{
    m_shelf.openChosen(m_kernel.laterWindows());
    showChosenResource();
}

void Tfr_caderno_aberto::imprimirRecursoClick()
{
    const bool print = m_shelf.confirmPrint();
    showChosenResource();
    if (print) {
        post(codes::printResource);
    }
}

void Tfr_caderno_aberto::imprimirReceitaClick(Side side)
{
    const auto answer =
        m_services.dialogs.askTitled(QStringLiteral("Panelume :: Imprimir Receita"),
                                     QStringLiteral("Deseja Imprimir esta receita?"));
    if (answer != platform::Dialogs::Answer::No) {
        post(side == Side::Left ? codes::printLeft : codes::printRight);
    }
}

bool Tfr_caderno_aberto::arrowKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        post(codes::pageLeft);
        return true;
    case Qt::Key_Right:
        post(codes::pageRight);
        return true;
    case Qt::Key_Up:
        post(codes::tenPagesRight);
        return true;
    case Qt::Key_Down:
        post(codes::tenPagesLeft);
        return true;
    default:
        return false;
    }
}

void Tfr_caderno_aberto::keyPressEvent(QKeyEvent *event)
{
    if (!arrowKey(event->key())) {
        QWidget::keyPressEvent(event);
    }
}

bool Tfr_caderno_aberto::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == re1esq || watched == re1dir) && event->type() == QEvent::KeyPress) {
        return arrowKey(static_cast<QKeyEvent *>(event)->key());
    }
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == lvReceitas) {
                post(codes::openSelectedRecipe);
                return true;
            }
            if (watched == lbRecursos) {
                verRecurso();
                return true;
            }
        }
    }
    if (watched == lbRecursos && event->type() == QEvent::MouseMove) {
        lbRecursos->setToolTip(m_shelf.hint());
    }
    if (watched == label_url_Zelvaro && event->type() == QEvent::MouseButtonRelease) {
        post(codes::openWebAddress);
        return true;
    }
    if ((watched == img1esq || watched == img1dir) && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *picture = static_cast<funclib::PictureBox *>(watched);
        m_kernel.laterWindows().showPictureZoom(picture->picture(),
                                                mouse->button() == Qt::RightButton);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tfr_caderno_aberto::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void Tfr_caderno_aberto::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        move(pos() + event->position().toPoint() - m_dragStart);
    }
    QWidget::mouseMoveEvent(event);
}

void Tfr_caderno_aberto::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace viewer
