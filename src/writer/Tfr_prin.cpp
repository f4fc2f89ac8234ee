#include "writer/Tfr_prin.h"

#include "notebook/KeptText.h"
#include "platform/InstallPaths.h"
#include "platform/StoreMessages.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/RichEdit.h"
#include "richtext/Jpeg.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "store/ObjectLine.h"
#include "store/TStringTokenizer.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Strings.h"
#include "writer/Tfr_picture_editor.h"
#include "writer/WriterRules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace writer {

namespace {

const QString inserindo = QStringLiteral("inserindo");
const QString pictureHint = QStringLiteral("Clique para escolher uma imagem");

QString q(std::string_view cp1252)
{
    return platform::fromCp1252(cp1252);
}

std::string cp(const QString &s)
{
    return platform::toCp1252(s);
}

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

void fillList(QListWidget *list, const std::vector<std::string> &captions, const QIcon &icon)
{
    const QSignalBlocker blocker(list);
    list->clear();
    for (const auto &caption : captions) {
        list->addItem(new QListWidgetItem(icon, q(caption)));
    }
}

// Which file the index is and when it was written: every change replaces it by a rename.
std::string indexIdentity(const std::filesystem::path &index)
{
    const QFileInfo info(platform::toQString(index));
    return std::to_string(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1) + ":"
           + std::to_string(info.size()) + ":"
           + std::to_string(info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
}

} // namespace

Tfr_prin::Tfr_prin(const platform::Services &services, store::TReceitas &recipes,
                   Tfr_picture_editor &editor, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_f(services), m_recipes(recipes),
      m_editor(editor), m_save(services, recipes), m_categories(services.dialogs),
      m_import(services)
{
    setObjectName(QStringLiteral("Tfr_prin"));
    setWindowTitle(QStringLiteral("Pluvarte"));
    buildWindow();
    resize(793, 572);
    setWriting(false);
    const std::filesystem::path settings = m_services.paths.at(store::files::settingsDir);
    std::error_code ec;
    std::filesystem::create_directories(settings, ec);
    m_watcher.addPath(platform::toQString(settings));
    m_refreshSoon.setSingleShot(true);
    m_refreshSoon.setInterval(100); // one refresh for the burst of events of one change
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_refreshSoon,
            qOverload<>(&QTimer::start));
    connect(&m_refreshSoon, &QTimer::timeout, this, &Tfr_prin::notebookChanged);
    m_indexSeen = indexIdentity(m_recipes.indexPath());
    // Hints stay up long enough to be read: twenty seconds.
    for (QWidget *widget : findChildren<QWidget *>()) {
        widget->setToolTipDuration(20000);
    }
}

Tfr_prin::~Tfr_prin() = default;

QString Tfr_prin::pictureDir() const
{
    return platform::toQString(m_services.paths.at(store::files::recipePictures));
}

QString Tfr_prin::placeholderPath() const
{
    return platform::toQString(m_save.placeholderPath());
}

// --- Building the window --------------------------------------------------------------

void Tfr_prin::buildWindow()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);

    auto button = [](QWidget *parent, const char *name, const QString &caption,
                     const QString &hint = {}) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    auto *top = new QHBoxLayout;
    bt_inserir = button(central, "bt_inserir", QStringLiteral("\"Escrever\" Nova Receita"),
                        QStringLiteral("Inserir uma nova receita no caderno"));
    bt_alterar = button(central, "bt_alterar", QStringLiteral("Editar Receita"),
                        QStringLiteral("Editar dados da receita selecionada"));
    bt_excluir = button(central, "bt_excluir", QStringLiteral("Excluir (!!) Receita"));
    top->addWidget(bt_inserir);
    top->addWidget(bt_alterar);
    top->addWidget(bt_excluir);
    bt_importar = button(central, "bt_importar", QStringLiteral("Importar receitas..."),
                         QStringLiteral("Trazer receitas de páginas salvas e de arquivos "
                                        "MealMaster (Ctrl+I)"));
    top->addWidget(bt_importar);
    top->addStretch();
    layout->addLayout(top);

    auto *split = new QSplitter(Qt::Horizontal, central);
    gbCategorias = new QGroupBox(QStringLiteral("Categorias"), split);
    auto *leftLayout = new QVBoxLayout(gbCategorias);
    auto *lists = new QSplitter(Qt::Vertical, gbCategorias);
    auto listView = [lists](const char *name, const QString &hint) {
        auto *list = new QListWidget(lists);
        list->setObjectName(QLatin1String(name));
        list->setToolTip(hint);
        list->setCursor(Qt::PointingHandCursor);
        list->setFont(QFont(QStringLiteral("Comic Sans MS"), 10));
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return list;
    };
    lvCategorias =
        listView("lvCategorias", QStringLiteral("Escolha a categoria de receita desejada"));
    lvReceitas = listView("lvReceitas", QStringLiteral("A receita selecionada aparecerá ao lado"));
    leftLayout->addWidget(lists);

    auto *pane = new QWidget(split);
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(buildHeader());
    paneLayout->addWidget(buildToolbar());
    sb_receita = new QScrollArea(pane);
    sb_receita->setObjectName(QStringLiteral("sb_receita"));
    sb_page = new QWidget;
    sb_page->setAutoFillBackground(true);
    QPalette white = sb_page->palette();
    white.setColor(QPalette::Window, Qt::white);
    sb_page->setPalette(white);
    sb_receita->setWidget(sb_page);
    sb_receita->setWidgetResizable(false);
    sb_page->resize(560, 600);
    img1 = new funclib::PictureBox(sb_page);
    img1->setObjectName(QStringLiteral("img1"));
    img1->hide();
    check_img_tamanho_original =
        new QCheckBox(QStringLiteral("imagem no tamanho original"), sb_page);
    check_img_tamanho_original->setObjectName(QStringLiteral("check_img_tamanho_original"));
    check_img_tamanho_original->setToolTip(
        QStringLiteral("Clique para exibir a imagem em seu tamanho original"));
    check_img_tamanho_original->adjustSize();
    re1 = new platform::RichEdit(sb_page);
    re1->setObjectName(QStringLiteral("re1"));
    re1->setFrameShape(QFrame::NoFrame);
    re1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->setReadOnly(true);
    re1->hide();
    paneLayout->addWidget(sb_receita, 1);
    split->addWidget(gbCategorias);
    split->addWidget(pane);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 590});
    layout->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bt_gravar = button(central, "bt_gravar", QStringLiteral("Gravar Receita"),
                       QStringLiteral("Gravar Dados da Receita no Caderno"));
    bt_cancelar = button(central, "bt_cancelar", QStringLiteral("Cancelar"),
                         QStringLiteral("Cancela operação de inserção / edição"));
    bottom->addWidget(bt_gravar);
    bottom->addWidget(bt_cancelar);
    layout->addLayout(bottom);
    setCentralWidget(central);

    statusBar()->setObjectName(QStringLiteral("status"));
    status0 = new QLabel(statusBar());
    status0->setObjectName(QStringLiteral("status0"));
    status0->setMinimumWidth(150);
    status1 = new QLabel(statusBar());
    status1->setObjectName(QStringLiteral("status1"));
    status1->setMinimumWidth(200);
    statusBar()->addWidget(status0);
    statusBar()->addWidget(status1, 1);

    popre = new QMenu(this);
    popre->setObjectName(QStringLiteral("popre"));
    Copiar1 = popre->addAction(QStringLiteral("&Copiar"), re1, &QTextEdit::copy);
    Copiar1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    Colar1 = popre->addAction(QStringLiteral("Co&lar"), re1, &QTextEdit::paste);
    Colar1->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    Desfazer1 = popre->addAction(QStringLiteral("&Desfazer"), re1, &QTextEdit::undo);
    Desfazer1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    popre->addSeparator();
    SelecionarTudo1 =
        popre->addAction(QStringLiteral("Selecionar Tudo"), re1, &QTextEdit::selectAll);
    SelecionarTudo1->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    // The text control answers Ctrl+C, Ctrl+V and Ctrl+Z itself; Ctrl+T is the menu's own.
    auto *selectAll = new QAction(re1);
    selectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAll, &QAction::triggered, re1, &QTextEdit::selectAll);
    re1->addAction(selectAll);
    re1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(re1, &QWidget::customContextMenuRequested, this, &Tfr_prin::poprePopup);

    // Keys for the two most used buttons; a disabled button ignores its click.
    auto *newRecipe = new QShortcut(QKeySequence(QStringLiteral("Ctrl+N")), this);
    newRecipe->setContext(Qt::ApplicationShortcut); // the writer has one window; a modal
                                                    // editor still blocks it
    connect(newRecipe, &QShortcut::activated, bt_inserir, &QPushButton::click);
    auto *saveRecipe = new QShortcut(QKeySequence(QStringLiteral("Ctrl+G")), this);
    saveRecipe->setContext(Qt::ApplicationShortcut);
    connect(saveRecipe, &QShortcut::activated, bt_gravar, &QPushButton::click);
    auto *importRecipes = new QShortcut(QKeySequence(QStringLiteral("Ctrl+I")), this);
    connect(importRecipes, &QShortcut::activated, bt_importar, &QPushButton::click);

    connect(bt_inserir, &QPushButton::clicked, this, &Tfr_prin::bt_inserirClick);
    connect(bt_alterar, &QPushButton::clicked, this, &Tfr_prin::bt_alterarClick);
    connect(bt_excluir, &QPushButton::clicked, this, &Tfr_prin::bt_excluirClick);
    connect(bt_importar, &QPushButton::clicked, this, &Tfr_prin::bt_importarClick);
    connect(bt_gravar, &QPushButton::clicked, this, &Tfr_prin::bt_gravarClick);
    connect(bt_cancelar, &QPushButton::clicked, this, &Tfr_prin::bt_cancelarClick);
    connect(lvCategorias, &QListWidget::currentRowChanged, this, &Tfr_prin::lvCategoriasChange);
    connect(lvReceitas, &QListWidget::currentRowChanged, this, &Tfr_prin::lvReceitasChange);
    connect(ed_nome_receita, &QLineEdit::textChanged, this, &Tfr_prin::ed_nome_receitaChange);
    connect(img1, &funclib::PictureBox::clicked, this, &Tfr_prin::img1Click);
    connect(check_img_tamanho_original, &QCheckBox::toggled, this,
            &Tfr_prin::check_img_tamanho_originalClick);
    connect(re1, &QTextEdit::cursorPositionChanged, this, &Tfr_prin::re1SelectionChange);
    connect(re1, &QTextEdit::selectionChanged, this, &Tfr_prin::re1SelectionChange);
    for (QObject *watched : std::initializer_list<QObject *>{
             lvCategorias, lvReceitas, ed_nome_receita, lbCategoriasReceita, lbTodasCategorias,
             bt_inserir_categoria, ed_nova_categoria, FontName, panel_cor_da_fonte,
             sb_receita->viewport()}) {
        watched->installEventFilter(this);
    }
}

QWidget *Tfr_prin::buildHeader()
{
    auto *header = new QWidget;
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Nome da Receita:")), 0, 0);
    ed_nome_receita = new QLineEdit(header);
    ed_nome_receita->setObjectName(QStringLiteral("ed_nome_receita"));
    ed_nome_receita->setToolTip(QStringLiteral("Nome da Receita"));
    ed_nome_receita->setReadOnly(true);
    QFont bold = ed_nome_receita->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    ed_nome_receita->setFont(bold);
    grid->addWidget(ed_nome_receita, 0, 1, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("Categoria(s):")), 1, 0, Qt::AlignTop);
    auto listBox = [header](const char *name, const QString &hint, const QColor &color) {
        auto *list = new QListWidget(header);
        list->setObjectName(QLatin1String(name));
        list->setToolTip(hint);
        list->setFixedHeight(64);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Text, color);
        list->setPalette(palette);
        return list;
    };
    lbCategoriasReceita =
        listBox("lbCategoriasReceita", QStringLiteral("Escolha a(s) categoria(s) desta receita"),
                QColor(128, 0, 0));
    lbTodasCategorias =
        listBox("lbTodasCategorias", QStringLiteral("Categorias atualmente disponíveis no caderno"),
                QColor(0, 0, 128));
    lbTodasCategorias->setFlow(QListView::TopToBottom);
    lbTodasCategorias->setWrapping(true);
    lbTodasCategorias->setResizeMode(QListView::Adjust);
    auto smallButton = [header](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, header);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setFixedWidth(28);
        return b;
    };
    bt_retirar_categoria = smallButton(
        "bt_retirar_categoria", QStringLiteral(">"),
        QStringLiteral(
            "ao clicar, a receita não mais pertencerá à categoria selecionada à esquerda"));
    bt_inserir_categoria = smallButton(
        "bt_inserir_categoria", QStringLiteral("<"),
        QStringLiteral(
            "ao clicar, a receita passará a pertencer à categoria selecionada à direita"));
    auto *moves = new QVBoxLayout;
    moves->addWidget(bt_retirar_categoria);
    moves->addWidget(bt_inserir_categoria);
    grid->addWidget(lbCategoriasReceita, 1, 1);
    grid->addLayout(moves, 1, 2);
    grid->addWidget(lbTodasCategorias, 1, 3, 1, 2);

    ed_nova_categoria = new QLineEdit(header);
    ed_nova_categoria->setObjectName(QStringLiteral("ed_nova_categoria"));
    ed_nova_categoria->setToolTip(
        QStringLiteral("Digite aqui uma categoria que ainda não exista no caderno"));
    ed_nova_categoria->setPlaceholderText(QStringLiteral("nova categoria"));
    QPalette purple = ed_nova_categoria->palette();
    purple.setColor(QPalette::Text, QColor(128, 0, 128));
    ed_nova_categoria->setPalette(purple);
    bt_adicionar_nova_categoria = smallButton("bt_adicionar_nova_categoria", QStringLiteral(">"),
                                              QStringLiteral("Dar à receita a categoria digitada"));
    check_memorizar_categorias_proxima_insercao =
        new QCheckBox(QStringLiteral("Mem. p/ próx. inserção"), header);
    check_memorizar_categorias_proxima_insercao->setObjectName(
        QStringLiteral("check_memorizar_categorias_proxima_insercao"));
    check_memorizar_categorias_proxima_insercao->setToolTip(QStringLiteral(
        "Memoriza as Categorias da última receita adicionada/editada e, na próxima inserção de "
        "receita, as insere como categorias desta"));
    check_memorizar_categorias_proxima_insercao->setChecked(true);
    grid->addWidget(check_memorizar_categorias_proxima_insercao, 2, 1);
    grid->addWidget(ed_nova_categoria, 2, 3);
    grid->addWidget(bt_adicionar_nova_categoria, 2, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);

    connect(bt_retirar_categoria, &QPushButton::clicked, this,
            &Tfr_prin::bt_retirar_categoriaClick);
    connect(bt_inserir_categoria, &QPushButton::clicked, this,
            &Tfr_prin::bt_inserir_categoriaClick);
    connect(bt_adicionar_nova_categoria, &QPushButton::clicked, this,
            &Tfr_prin::bt_adicionar_nova_categoriaClick);
    connect(lbTodasCategorias, &QListWidget::itemDoubleClicked, this, [this] {
        if (bt_inserir_categoria->isEnabled()) {
            bt_inserir_categoriaClick();
        }
    });
    connect(lbCategoriasReceita, &QListWidget::itemDoubleClicked, this, [this] {
        if (bt_retirar_categoria->isEnabled()) {
            bt_retirar_categoriaClick();
        }
    });
    return header;
}

QWidget *Tfr_prin::buildToolbar()
{
    SpeedBar = new QWidget;
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    auto *bar = new QHBoxLayout(SpeedBar);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(2);
    auto tool = [this, bar](const char *name, const QString &caption, const QString &hint,
                            bool checkable, QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto *b = new QToolButton(SpeedBar);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        b->setFixedSize(24, 24);
        if (icon != QStyle::SP_CustomBase) {
            b->setIcon(style()->standardIcon(icon));
        } else {
            b->setText(caption);
        }
        bar->addWidget(b);
        return b;
    };
    UndoButton = tool("UndoButton", QStringLiteral("↶"), QStringLiteral("Desfazer"), false);
    CutButton = tool("CutButton", QStringLiteral("✂"), QStringLiteral("Recortar"), false);
    CopyButton = tool("CopyButton", QStringLiteral("Cp"), QStringLiteral("Copiar"), false);
    PasteButton = tool("PasteButton", QStringLiteral("Col"), QStringLiteral("Colar"), false);
    for (auto [button, theme] :
         {std::pair{UndoButton, "edit-undo"}, std::pair{CutButton, "edit-cut"},
          std::pair{CopyButton, "edit-copy"}, std::pair{PasteButton, "edit-paste"}}) {
        if (QIcon::hasThemeIcon(QLatin1String(theme))) {
            button->setIcon(QIcon::fromTheme(QLatin1String(theme)));
        }
    }
    bar->addSpacing(6);
    FontName = new QComboBox(SpeedBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(true);
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setMinimumWidth(160);
    FontName->addItem(QStringLiteral("Arial"));
    FontName->setEditText(QStringLiteral("Arial"));
    bar->addWidget(FontName);
    FontSize = new QLineEdit(QStringLiteral("12"), SpeedBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setFixedWidth(36);
    bar->addWidget(FontSize);
    UpDown1 = new QSpinBox(SpeedBar);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1, 1638);
    UpDown1->setValue(12);
    UpDown1->setFixedWidth(18); // only its arrows show; the number is FontSize's
    bar->addWidget(UpDown1);
    auto *colour = new QWidget(SpeedBar);
    auto *colourLayout = new QVBoxLayout(colour);
    colourLayout->setContentsMargins(2, 0, 2, 0);
    colourLayout->setSpacing(0);
    lb_cor_da_fonte = new QLabel(QStringLiteral("A"), colour);
    lb_cor_da_fonte->setObjectName(QStringLiteral("lb_cor_da_fonte"));
    lb_cor_da_fonte->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
    lb_cor_da_fonte->setToolTip(QStringLiteral("Cor da Fonte"));
    lb_cor_da_fonte->setAlignment(Qt::AlignCenter);
    panel_cor_da_fonte = new QFrame(colour);
    panel_cor_da_fonte->setObjectName(QStringLiteral("panel_cor_da_fonte"));
    panel_cor_da_fonte->setToolTip(QStringLiteral("Escolher cor da Fonte"));
    panel_cor_da_fonte->setFixedSize(16, 5);
    panel_cor_da_fonte->setAutoFillBackground(true);
    panel_cor_da_fonte->setCursor(Qt::PointingHandCursor);
    QPalette black = panel_cor_da_fonte->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel_cor_da_fonte->setPalette(black);
    colourLayout->addWidget(lb_cor_da_fonte);
    colourLayout->addWidget(panel_cor_da_fonte, 0, Qt::AlignHCenter);
    bar->addWidget(colour);
    BoldButton = tool("BoldButton", QStringLiteral("N"), QStringLiteral("Negrito"), true);
    QFont f = BoldButton->font();
    f.setBold(true);
    BoldButton->setFont(f);
    ItalicButton = tool("ItalicButton", QStringLiteral("I"), QStringLiteral("Itálico"), true);
    f = ItalicButton->font();
    f.setItalic(true);
    ItalicButton->setFont(f);
    UnderlineButton =
        tool("UnderlineButton", QStringLiteral("S"), QStringLiteral("Sublinhado"), true);
    f = UnderlineButton->font();
    f.setUnderline(true);
    UnderlineButton->setFont(f);
    bar->addSpacing(6);
    LeftAlign =
        tool("LeftAlign", QStringLiteral("⯇"), QStringLiteral("Alinhar à esquerda"), true);
    LeftAlign->setText(QStringLiteral("E"));
    CenterAlign = tool("CenterAlign", QStringLiteral("C"), QStringLiteral("Centralizar"), true);
    RightAlign = tool("RightAlign", QStringLiteral("D"), QStringLiteral("Alinhar à direita"), true);
    LeftAlign->setProperty("tag", 0);
    RightAlign->setProperty("tag", 1);
    CenterAlign->setProperty("tag", 2);
    bar->addSpacing(6);
    BulletsButton = tool("BulletsButton", QStringLiteral("•"), QStringLiteral("Tópicos"), true);
    bar->addStretch();

    connect(UndoButton, &QToolButton::clicked, this, &Tfr_prin::UndoButtonClick);
    connect(CutButton, &QToolButton::clicked, this, &Tfr_prin::CutButtonClick);
    connect(CopyButton, &QToolButton::clicked, this, &Tfr_prin::CopyButtonClick);
    connect(PasteButton, &QToolButton::clicked, this, &Tfr_prin::PasteButtonClick);
    connect(FontName, &QComboBox::activated, this, &Tfr_prin::FontNameChange);
    connect(FontSize, &QLineEdit::textChanged, this, &Tfr_prin::FontSizeChange);
    connect(UpDown1, &QSpinBox::valueChanged, this,
            [this](int value) { FontSize->setText(QString::number(value)); });
    connect(BoldButton, &QToolButton::clicked, this, &Tfr_prin::BoldButtonClick);
    connect(ItalicButton, &QToolButton::clicked, this, &Tfr_prin::ItalicButtonClick);
    connect(UnderlineButton, &QToolButton::clicked, this, &Tfr_prin::UnderlineButtonClick);
    for (QToolButton *align : {LeftAlign, CenterAlign, RightAlign}) {
        connect(align, &QToolButton::clicked, this, [this, align] { alignClick(align); });
    }
    connect(BulletsButton, &QToolButton::clicked, this, &Tfr_prin::BulletsButtonClick);
    return SpeedBar;
}

// --- Modes and lists --------------------------------------------------------------------

bool Tfr_prin::writing() const
{
    return !bt_inserir->isEnabled();
}

QString Tfr_prin::statusText(int panel) const
{
    return panel == 0 ? status0->text() : status1->text();
}

void Tfr_prin::setStatus(int panel, const QString &text)
{
    (panel == 0 ? status0 : status1)->setText(text);
}

void Tfr_prin::setWriting(bool on)
{
    bt_inserir->setEnabled(!on);
    bt_alterar->setEnabled(!on);
    bt_excluir->setEnabled(!on);
    bt_importar->setEnabled(!on);
    bt_gravar->setEnabled(on);
    bt_cancelar->setEnabled(on);
    ed_nome_receita->setReadOnly(!on);
    re1->setReadOnly(!on);
    ed_nova_categoria->setEnabled(on);
    bt_retirar_categoria->setEnabled(on);
    bt_inserir_categoria->setEnabled(on);
    bt_adicionar_nova_categoria->setEnabled(on);
    check_img_tamanho_original->setEnabled(on);
    for (QWidget *control : std::initializer_list<QWidget *>{
             UndoButton, CutButton, CopyButton, PasteButton, FontName, FontSize, UpDown1,
             BoldButton, ItalicButton, UnderlineButton, LeftAlign, CenterAlign, RightAlign,
             BulletsButton}) {
        control->setEnabled(on);
    }
    img1->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    img1->setToolTip(on ? pictureHint : QString());
}

void Tfr_prin::showCategoryLists()
{
    const QSignalBlocker a(lbCategoriasReceita);
    const QSignalBlocker b(lbTodasCategorias);
    lbCategoriasReceita->clear();
    for (const auto &name : m_categories.recipeCategories()) {
        lbCategoriasReceita->addItem(q(name));
    }
    lbTodasCategorias->clear();
    for (const auto &name : m_categories.availableCategories()) {
        lbTodasCategorias->addItem(q(name));
    }
}

void Tfr_prin::selectCaption(QListWidget *list, const QString &caption)
{
    const auto found = list->findItems(caption, Qt::MatchExactly);
    if (!found.isEmpty()) {
        list->setCurrentItem(found.first());
    }
}

QListWidgetItem *Tfr_prin::categoryItem(const QString &caption) const
{
    // Categories are one whatever their letter case, as the store compares them.
    const std::string wanted = cp(caption);
    for (int i = 0; i < lvCategorias->count(); ++i) {
        if (text::equalsIgnoreCase(cp(lvCategorias->item(i)->text()), wanted)) {
            return lvCategorias->item(i);
        }
    }
    return nullptr;
}

void Tfr_prin::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void Tfr_prin::FormShow()
{
    if (!m_listasCarregadas) {
        m_listasCarregadas = true;
        fillList(lvCategorias, categoryCaptions(m_recipes),
                 style()->standardIcon(QStyle::SP_DirIcon));
        if (!lvCategorias->findItems(q(notebook::allRecipesCaption), Qt::MatchExactly).isEmpty()) {
            lvCategorias->item(0)->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
        }
        QListWidgetItem *found = categoryItem(m_categoriaAtual);
        lvCategorias->setCurrentItem(found != nullptr ? found : lvCategorias->item(0));
        setStatus(0, QStringLiteral("Caderno com %1 receitas.").arg(m_recipes.getCount()));
        m_categories.setAvailableCategories(m_recipes.getCategories());
        showCategoryLists();
    }
    if (m_firstShow) {
        m_firstShow = false;
        const QSignalBlocker blocker(FontName);
        FontName->clear();
        FontName->addItems(QFontDatabase::families());
        const int arial = FontName->findText(QStringLiteral("Arial"), Qt::MatchFixedString);
        if (arial >= 0) {
            FontName->setCurrentIndex(arial);
        }
        FontName->setEditText(QStringLiteral("Arial"));
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            setGeometry(area.left(), area.top(), area.width(), std::max(400, area.height() - 50));
        }
    }
}

void Tfr_prin::lvCategoriasChange()
{
    if (writing()) {
        re1->setFocus();
        return;
    }
    const QListWidgetItem *item = lvCategorias->currentItem();
    if (item == nullptr) {
        return;
    }
    m_categoriaAtual = item->text();
    fillRecipeList();
    lvReceitas->setCurrentRow(-1);
    lvReceitas->setCurrentRow(0);
}

void Tfr_prin::fillRecipeList()
{
    if (lvCategorias->currentItem() == nullptr) {
        if (lvCategorias->count() == 0) {
            return;
        }
        const QSignalBlocker blocker(lvCategorias);
        lvCategorias->setCurrentRow(0);
    }
    fillList(lvReceitas, recipeCaptions(m_recipes, cp(lvCategorias->currentItem()->text())),
             style()->standardIcon(QStyle::SP_FileIcon));
}

void Tfr_prin::lvReceitasChange()
{
    if (writing()) {
        re1->setFocus();
        return;
    }
    if (lvCategorias->currentItem() == nullptr || lvReceitas->currentItem() == nullptr) {
        return;
    }
    m_recipes.copyRecipe(cp(lvReceitas->currentItem()->text()), m_receitaAtual);
    const std::string picture =
        m_receitaAtual.countImages() > 0
            ? std::string(store::index::readLine(m_receitaAtual.getImage(0)).value)
            : std::string();
    m_caminhoIlustracao = pictureDir() + QLatin1Char('/') + q(picture);
    ed_nome_receita->setText(q(m_receitaAtual.getName()));
    m_categories.setRecipeCategories(m_receitaAtual.getCategories());
    showCategoryLists();
    placeRecipe();
}

void Tfr_prin::showPicture(const QImage &picture)
{
    img1->setPicture(picture);
}

// Places the shown recipe's picture and text as the viewer's pages do, then the check box
// below the picture and the text below the check box.
void Tfr_prin::placeRecipe()
{
    if (m_receitaAtual.countImages() > 0) {
        const std::string_view line = m_receitaAtual.getImage(0);
        store::ObjectLine object;
        const bool parsed = store::parseObjectLine(line, object).ok();
        const std::filesystem::path dir = m_services.paths.at(store::files::recipePictures);
        QImage picture;
        if (parsed && text::existsIn(dir, object.file)) {
            picture = richtext::loadPicture(platform::toQString(text::resolveIn(dir, object.file)));
        }
        if (!picture.isNull()) {
            const int w =
                object.widthKind == store::ObjectLine::Size::Real ? picture.width() : object.width;
            const int h = object.heightKind == store::ObjectLine::Size::Real ? picture.height()
                                                                             : object.height;
            img1->setGeometry(object.left, object.top, std::max(0, w), std::max(0, h));
        } else {
            picture = richtext::loadPicture(placeholderPath());
            img1->setGeometry(0, 0, 120, 80);
        }
        showPicture(picture);
        img1->show();
        const bool real =
            store::fieldView(line, 5) == "real" && store::fieldView(line, 6) == "real";
        if (check_img_tamanho_original->isChecked() != real) {
            check_img_tamanho_original->setChecked(real); // runs the size rule
        }
        check_img_tamanho_original->move(img1->x(), img1->y() + img1->height() + 2);
    } else {
        img1->hide();
        img1->setGeometry(0, 0, 0, 0);
        check_img_tamanho_original->move(0, 0);
    }
    re1->clear();
    if (m_receitaAtual.countRichTexts() > 0) {
        const std::string document =
            std::string(store::index::readLine(m_receitaAtual.getRichText(0)).value) + ".rtf";
        const std::filesystem::path dir = m_services.paths.at(store::files::recipeDocuments);
        if (!re1->loadFromFile(platform::toQString(text::resolveIn(dir, document)))) {
            setStatus(1, QStringLiteral("Texto da receita não encontrado: ") + q(document));
        }
    }
    const int pageWidth = std::max(300, sb_receita->viewport()->width());
    re1->setGeometry(2, check_img_tamanho_original->y() + check_img_tamanho_original->height() + 5,
                     pageWidth - 20,
                     std::max(250, sb_receita->viewport()->height() - img1->y() - img1->height()));
    re1->show();
    sb_page->resize(std::max(pageWidth, img1->x() + img1->width() + 4),
                    std::max(sb_receita->viewport()->height(), re1->y() + re1->height() + 4));
}

void Tfr_prin::fitPage()
{
    const QSize view = sb_receita->viewport()->size();
    if (re1->isVisible() || re1->isVisibleTo(sb_page)) {
        re1->resize(std::max(100, view.width() - 20), re1->height());
    }
    sb_page->resize(
        std::max({view.width(), img1->x() + img1->width() + 4, re1->x() + re1->width() + 4}),
        std::max(view.height(), re1->y() + re1->height() + 4));
}

void Tfr_prin::ed_nome_receitaChange()
{
    m_receitaAtual.setName(text::trim(cp(ed_nome_receita->text())));
}

// --- Writing ----------------------------------------------------------------------------

void Tfr_prin::bt_inserirClick()
{
    m_estadoEdicao = inserindo.toStdString();
    m_caminhoIlustracao = m_caminhoIlustracaoInicial = placeholderPath();
    ed_nome_receita->setFocus();
    setWriting(true);
    if (check_memorizar_categorias_proxima_insercao->isChecked()
        && !m_categories.remembered().empty()) {
        QString status;
        m_categories.giveRemembered(&status);
        if (!status.isEmpty()) {
            setStatus(1, status);
        }
    } else {
        m_categories.setRecipeCategories({});
    }
    showCategoryLists();
    {
        const QSignalBlocker blocker(check_img_tamanho_original);
        check_img_tamanho_original->setChecked(true);
    }
    ed_nome_receita->clear();
    ed_nova_categoria->clear();
    m_receitaAtual.clear();
    img1->move(2, 10);
    img1->show();
    showPicture(richtext::loadPicture(placeholderPath()));
    check_img_tamanho_originalClick();
    re1->clear();
    // A new text starts in the toolbar's first font, not in the last one shown.
    QTextCharFormat start;
    start.setFontFamilies({QStringLiteral("Arial")});
    start.setFontPointSize(12);
    re1->setCurrentCharFormat(start);
    // Clearing moved the caret before the new format was set: the toolbar shows it now.
    re1SelectionChange();
    re1->show();
    re1->setReadOnly(false);
    re1->setGeometry(2, img1->pictureSize().height() + img1->y() + 40,
                     std::max(100, sb_receita->viewport()->width() - 25), 400);
    sb_page->resize(std::max(sb_page->width(), re1->x() + re1->width() + 4),
                    std::max(sb_page->height(), re1->y() + re1->height() + 4));
    ed_nome_receita->setFocus();
}

void Tfr_prin::bt_alterarClick()
{
    const std::string picture =
        m_receitaAtual.countImages() > 0
            ? std::string(store::index::readLine(m_receitaAtual.getImage(0)).value)
            : std::string();
    const QString path =
        picture.empty() ? placeholderPath() : pictureDir() + QLatin1Char('/') + q(picture);
    m_caminhoIlustracao = path;
    if (m_recipes.getCount() == 0) {
        m_services.dialogs.showMessage(QStringLiteral("Não existem receitas no caderno"));
        bt_alterar->setEnabled(false);
        bt_excluir->setEnabled(false);
        return;
    }
    // A recipe the collection does not hold under this exact name is left alone.
    const std::optional<notebook::RecipeIdentity> shown =
        m_save.identityOf(m_receitaAtual.getName());
    if (!shown) {
        return;
    }
    m_estadoEdicao = "editando";
    m_receitaEditada = *shown;
    m_caminhoIlustracaoInicial = path;
    if (path == placeholderPath()) {
        showPicture(richtext::loadPicture(placeholderPath()));
        img1->show();
    }
    ed_nome_receita->setFocus();
    setWriting(true);
    setStatus(1, QStringLiteral("Editando [") + q(m_receitaAtual.getName()) + QLatin1Char(']'));
    ed_nome_receita->setFocus();
}

void Tfr_prin::bt_cancelarClick()
{
    setWriting(false);
    m_categories.setAvailableCategories(m_recipes.getCategories());
    showCategoryLists();
    lvCategoriasChange();
    lvReceitasChange();
}

void Tfr_prin::askToLeave()
{
    if (m_asking || !writing()) {
        return;
    }
    m_asking = true;
    const QString what =
        m_estadoEdicao == "editando" ? QStringLiteral("editando") : QStringLiteral("inserindo");
    const auto answer = m_services.dialogs.askTitled(
        QStringLiteral("Panelume :: Confirmar Cancelamento de atividade"),
        QStringLiteral("Você está (") + what
            + QStringLiteral(") uma receita. Deeja cancelar seu trabalho para visualizar outra "
                             "receita?"));
    m_asking = false;
    if (answer == platform::Dialogs::Answer::Yes) {
        bt_cancelarClick();
    } else {
        re1->setFocus();
    }
}

void Tfr_prin::closeEvent(QCloseEvent *event)
{
    if (writing()) {
        bt_cancelarClick(); // closing drops the work without a question
    }
    QMainWindow::closeEvent(event);
}

void Tfr_prin::bt_gravarClick()
{
    sb_receita->ensureWidgetVisible(img1);
    // Checked before the name becomes Windows-1252, where what it cannot hold turns into "?".
    if (const QString refusal =
            notebook::unkeepableRefusal(ed_nome_receita->text(), notebook::TypedKind::RecipeName);
        !refusal.isEmpty()) {
        m_services.dialogs.showMessage(refusal, platform::Dialogs::Icon::Warning);
        ed_nome_receita->setFocus();
        return;
    }
    notebook::RecipeDraft draft;
    draft.mode = m_estadoEdicao == "editando" ? notebook::RecipeDraft::Mode::Editing
                                              : notebook::RecipeDraft::Mode::Inserting;
    draft.edited = m_receitaEditada;
    draft.name = cp(ed_nome_receita->text());
    draft.categories = m_categories.recipeCategories();
    draft.picture = platform::toPath(m_caminhoIlustracao);
    draft.initialPicture = platform::toPath(m_caminhoIlustracaoInicial);
    draft.naturalSize = check_img_tamanho_original->isChecked();
    draft.pictureWidth = img1->pictureSize().width();
    draft.pictureHeight = img1->pictureSize().height();
    draft.pictureLeft = img1->x();
    draft.pictureTop = img1->y();
    draft.pictureControlHeight = img1->height();
    const notebook::SaveOutcome outcome = m_save.save(draft, *re1->document());
    {
        const QSignalBlocker blocker(ed_nome_receita);
        ed_nome_receita->setText(q(outcome.name));
    }
    ed_nome_receitaChange();
    if (outcome.result == notebook::SaveOutcome::Result::Changed) {
        // The recipe edited is no longer as it was shown: the draft stays, and a new save
        // inserts it as a recipe of its own (or is refused when its name is taken).
        m_estadoEdicao = "inserindo";
        m_caminhoIlustracaoInicial = placeholderPath();
        refreshLists();
    }
    if (outcome.result != notebook::SaveOutcome::Result::Saved) {
        ed_nome_receita->setFocus();
        return;
    }
    m_indexSeen = indexIdentity(m_recipes.indexPath());
    setStatus(1, outcome.status);
    m_estadoEdicao.clear();
    setWriting(false);
    if (check_memorizar_categorias_proxima_insercao->isChecked()) {
        m_categories.remember();
    }
    // The view moves to a category of the saved recipe, the one shown when it has it.
    const std::vector<std::string> &saved = m_categories.recipeCategories();
    QString show = saved.empty() ? QString() : q(saved.front());
    if (const QListWidgetItem *item = lvCategorias->currentItem()) {
        for (const auto &name : saved) {
            if (text::equalsIgnoreCase(name, cp(item->text()))) {
                show = item->text();
            }
        }
    }
    m_listasCarregadas = false;
    m_categoriaAtual = show;
    FormShow();
    if (QListWidgetItem *item = categoryItem(show)) {
        lvCategorias->setCurrentItem(item);
    }
    selectCaption(lvReceitas, q(outcome.name));
    setStatus(0, QStringLiteral("Caderno com %1 receitas.").arg(m_recipes.getCount()));
}

void Tfr_prin::setPlaceholder()
{
    showPicture(richtext::loadPicture(placeholderPath()));
}

void Tfr_prin::bt_excluirClick()
{
    // The recipe shown, by its name and document: never by its place in the lists, which
    // another program's change may have moved.
    notebook::RecipeIdentity shown{std::string(m_receitaAtual.getName()), {}};
    if (m_receitaAtual.countRichTexts() > 0) {
        shown.documentName =
            std::string(store::index::readLine(m_receitaAtual.getRichText(0)).value);
    }
    const notebook::DeleteOutcome outcome = m_save.remove(shown);
    if (outcome.result == notebook::DeleteOutcome::Result::NotFound && m_recipes.getCount() == 0) {
        bt_alterar->setEnabled(false);
        bt_excluir->setEnabled(false);
        return;
    }
    if (outcome.result == notebook::DeleteOutcome::Result::NotFound) {
        refreshLists();
        return;
    }
    if (outcome.result != notebook::DeleteOutcome::Result::Deleted) {
        return;
    }
    m_indexSeen = indexIdentity(m_recipes.indexPath());
    setStatus(1, QStringLiteral("Receita Excluida."));
    if (m_recipes.getCount() > 0) {
        setStatus(0, QStringLiteral("Caderno com %1 receitas.").arg(m_recipes.getCount()));
        m_listasCarregadas = false;
        FormShow();
        fillRecipeList();
        lvReceitas->setCurrentRow(-1);
        lvReceitas->setCurrentRow(0);
        return;
    }
    setStatus(0, QStringLiteral("O Caderno está vazio!! Sem receita alguma!"));
    {
        const QSignalBlocker a(lvCategorias);
        const QSignalBlocker b(lvReceitas);
        lvCategorias->clear();
        lvReceitas->clear();
    }
    re1->clear();
    setPlaceholder();
    ed_nome_receita->clear();
    ed_nova_categoria->clear();
    m_categories.setRecipeCategories({});
    m_categories.setAvailableCategories({});
    showCategoryLists();
}

namespace {

// The import's progress in a dialog with a bar and a cancel button; shown only when the
// import lasts, and the window keeps painting meanwhile.
class DialogProgress : public ImportProgress
{
public:
    explicit DialogProgress(QWidget *parent) : m_parent(parent) {}

    void begin(int steps) override
    {
        m_dialog =
            std::make_unique<QProgressDialog>(QStringLiteral("Importando receitas..."),
                                              QStringLiteral("Cancelar"), 0, steps, m_parent);
        m_dialog->setWindowTitle(QStringLiteral("Importar receitas"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(400);
        m_dialog->setAutoReset(false);
        m_dialog->setValue(0);
        m_sinceEvents.start();
    }
    bool advance(int step, const QString &label) override
    {
        // Events are handled a few times a second, not for every recipe of a large file.
        if (m_sinceEvents.elapsed() >= 40) {
            m_dialog->setLabelText(label);
            m_dialog->setValue(step);
            QCoreApplication::processEvents();
            m_sinceEvents.restart();
        }
        return m_dialog->wasCanceled();
    }
    void end() override { m_dialog.reset(); }

private:
    QWidget *m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceEvents;
};

} // namespace

void Tfr_prin::bt_importarClick()
{
    if (writing()) {
        return;
    }
    // Nothing of the window answers while the import runs; the progress dialog does.
    centralWidget()->setEnabled(false);
    DialogProgress progress(this);
    const bool added = m_import.run(progress);
    centralWidget()->setEnabled(true);
    if (added) {
        notebookChanged();
    }
}

void Tfr_prin::notebookChanged()
{
    const std::string seen = indexIdentity(m_recipes.indexPath());
    if (seen == m_indexSeen) {
        return; // our own change, or only the viewer emptying its message
    }
    if (const text::Status loaded = m_recipes.load(); !loaded) {
        return; // the next change tries again; the lists stay as they are
    }
    m_indexSeen = seen;
    refreshLists();
}

void Tfr_prin::refreshLists()
{
    const QString recipe =
        lvReceitas->currentItem() ? lvReceitas->currentItem()->text() : QString();
    {
        const QSignalBlocker a(lvCategorias);
        const QSignalBlocker b(lvReceitas);
        m_listasCarregadas = false;
        FormShow();
        fillRecipeList();
        selectCaption(lvReceitas, recipe);
    }
    if (writing()) {
        return; // the draft stays as the user left it
    }
    if (m_recipes.getCount() == 0) {
        bt_alterar->setEnabled(false);
        bt_excluir->setEnabled(false);
        return;
    }
    if (lvReceitas->currentItem() == nullptr) {
        lvReceitas->setCurrentRow(0);
    }
    lvReceitasChange();
}

// --- Categories -------------------------------------------------------------------------

void Tfr_prin::bt_inserir_categoriaClick()
{
    if (m_categories.give(lbTodasCategorias->currentRow())) {
        showCategoryLists();
    }
}

void Tfr_prin::bt_retirar_categoriaClick()
{
    if (m_categories.takeAway(lbCategoriasReceita->currentRow())) {
        showCategoryLists();
    }
}

void Tfr_prin::bt_adicionar_nova_categoriaClick()
{
    if (const QString refusal =
            notebook::unkeepableRefusal(ed_nova_categoria->text(), notebook::TypedKind::Category);
        !refusal.isEmpty()) {
        m_services.dialogs.showMessage(refusal, platform::Dialogs::Icon::Warning);
        ed_nome_receita->setFocus();
        return;
    }
    std::string trimmed;
    QString status;
    const auto given = m_categories.giveTyped(cp(ed_nova_categoria->text()), &trimmed, &status);
    ed_nova_categoria->setText(q(trimmed));
    if (given == notebook::RecipeCategories::Typed::Refused) {
        ed_nome_receita->setFocus();
        return;
    }
    showCategoryLists();
    ed_nova_categoria->clear();
    setStatus(1, status);
}

bool Tfr_prin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == sb_receita->viewport()) {
        fitPage();
    } else if (event->type() == QEvent::FocusIn
               && (watched == lvCategorias || watched == lvReceitas)) {
        // Only the user's own move asks: disabling the focused button when writing starts
        // also hands the focus on, to these lists.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
            || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
            askToLeave();
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched == panel_cor_da_fonte) {
        panel_cor_da_fonteClick();
    } else if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key)) {
            if (watched == ed_nome_receita) {
                lbCategoriasReceita->setFocus();
            } else if (watched == lbCategoriasReceita) {
                lbTodasCategorias->setFocus();
            } else if (watched == lbTodasCategorias) {
                bt_inserir_categoria->setFocus();
            } else if (watched == bt_inserir_categoria) {
                ed_nova_categoria->setFocus();
            } else if (watched == ed_nova_categoria && bt_adicionar_nova_categoria->isEnabled()) {
                bt_adicionar_nova_categoriaClick();
            } else if (watched == FontName) {
                FontNameKeyUp();
            }
        } else if (key->key() == Qt::Key_Delete && watched == lbCategoriasReceita && writing()) {
            bt_retirar_categoriaClick();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- The picture ------------------------------------------------------------------------

void Tfr_prin::img1Click()
{
    if (!writing()) {
        return;
    }
    m_editor.editar_imagem(m_caminhoIlustracao);
    if (m_editor.aceito()) {
        m_caminhoIlustracao = m_editor.caminho_escolhido();
        showPicture(m_editor.picture());
    }
    check_img_tamanho_originalClick();
}

void Tfr_prin::check_img_tamanho_originalClick()
{
    img1->resize(pictureControlSize(check_img_tamanho_original->isChecked(), img1->pictureSize()));
    check_img_tamanho_original->move(img1->x(), img1->y() + img1->height() + 2);
    re1->move(re1->x(), check_img_tamanho_original->y() + check_img_tamanho_original->height() + 5);
    sb_page->resize(std::max(sb_page->width(), img1->x() + img1->width() + 4),
                    std::max(sb_page->height(), re1->y() + re1->height() + 4));
}

// --- The formatting toolbar -------------------------------------------------------------

void Tfr_prin::UndoButtonClick()
{
    re1->undo();
}

void Tfr_prin::CutButtonClick()
{
    re1->cut();
}

void Tfr_prin::CopyButtonClick()
{
    re1->copy();
}

void Tfr_prin::PasteButtonClick()
{
    re1->paste();
}

void Tfr_prin::FontNameChange()
{
    re1->setSelectionFamily(FontName->currentText());
}

void Tfr_prin::FontNameKeyUp()
{
    const QString typed = q(text::capitalizeWords(cp(FontName->currentText())));
    const int found = FontName->findText(typed, Qt::MatchFixedString);
    if (found < 0) {
        return; // a font that is not installed is not applied
    }
    FontName->setCurrentIndex(found);
    FontNameChange();
}

void Tfr_prin::FontSizeChange()
{
    const FontSizeStep step = fontSizeStep(FontSize->text());
    if (step.kind == FontSizeStep::Kind::Replace) {
        m_services.dialogs.showMessage(step.message, platform::Dialogs::Icon::Warning);
        FontSize->setText(step.text);
        return;
    }
    if (step.kind == FontSizeStep::Kind::Apply) {
        re1->setSelectionSize(step.points);
        const QSignalBlocker blocker(UpDown1);
        UpDown1->setValue(step.points);
    }
}

void Tfr_prin::panel_cor_da_fonteClick()
{
    if (!FontName->isEnabled()) {
        return;
    }
    const QColor chosen = m_f.pickColor(lb_cor_da_fonte->palette().color(QPalette::WindowText));
    QPalette palette = lb_cor_da_fonte->palette();
    palette.setColor(QPalette::WindowText, chosen);
    lb_cor_da_fonte->setPalette(palette);
    palette = panel_cor_da_fonte->palette();
    palette.setColor(QPalette::Window, chosen);
    panel_cor_da_fonte->setPalette(palette);
    re1->setSelectionColor(richtext::colorValue(chosen));
}

void Tfr_prin::BoldButtonClick()
{
    re1->setSelectionBold(BoldButton->isChecked());
}

void Tfr_prin::ItalicButtonClick()
{
    re1->setSelectionItalic(ItalicButton->isChecked());
}

void Tfr_prin::UnderlineButtonClick()
{
    re1->setSelectionUnderline(UnderlineButton->isChecked());
}

void Tfr_prin::alignClick(QToolButton *button)
{
    for (QToolButton *other : {LeftAlign, CenterAlign, RightAlign}) {
        if (other != button) {
            other->setChecked(false);
        }
    }
    re1->setParagraphAlignment(
        static_cast<platform::RichEdit::Alignment>(button->property("tag").toInt()));
}

void Tfr_prin::BulletsButtonClick()
{
    re1->setBullets(BulletsButton->isChecked());
}

void Tfr_prin::re1SelectionChange()
{
    const richtext::CharAttributes attributes = re1->selectionAttributes();
    BoldButton->setChecked(attributes.bold);
    ItalicButton->setChecked(attributes.italic);
    UnderlineButton->setChecked(attributes.underline);
    BulletsButton->setChecked(re1->hasBullets());
    {
        // Showing a size the box accepts must not format the text again (a selection of
        // several sizes would become one, and the undo history would grow on every caret
        // move).
        const QSignalBlocker a(FontSize);
        const QSignalBlocker b(UpDown1);
        FontSize->setText(QString::number(attributes.size));
        if (attributes.size >= 1) {
            UpDown1->setValue(std::min(attributes.size, UpDown1->maximum()));
        }
    }
    // A size the box does not accept goes through its steps: the message, then the nearest
    // accepted size for the text under the caret.
    if (fontSizeStep(FontSize->text()).kind == FontSizeStep::Kind::Replace) {
        FontSizeChange();
    }
    FontName->setEditText(attributes.family);
    switch (re1->paragraphAlignment()) {
    case platform::RichEdit::Alignment::Left:
        LeftAlign->setChecked(true);
        CenterAlign->setChecked(false);
        RightAlign->setChecked(false);
        break;
    case platform::RichEdit::Alignment::Right:
        RightAlign->setChecked(true);
        LeftAlign->setChecked(false);
        CenterAlign->setChecked(false);
        break;
    case platform::RichEdit::Alignment::Center:
        CenterAlign->setChecked(true);
        LeftAlign->setChecked(false);
        RightAlign->setChecked(false);
        break;
    default:
        break;
    }
}

void Tfr_prin::poprePopup(const QPoint &position)
{
    Desfazer1->setEnabled(re1->document()->isUndoAvailable());
    Colar1->setEnabled(writing());
    Copiar1->setEnabled(true);
    SelecionarTudo1->setEnabled(true);
    popre->popup(re1->mapToGlobal(position));
}

} // namespace writer
