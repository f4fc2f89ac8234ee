#include "writer/Tfr_prin.h"

#include "funclib/RecipePlacement.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "platform/StoreMessages.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/RichEdit.h"
#include "richtext/Jpeg.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "writer/FormatToolbar.h"
#include "writer/Tfr_picture_editor.h"
#include "writer/WriterRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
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

} // namespace

Tfr_prin::Tfr_prin(const platform::Services &services, store::TReceitas &recipes,
                   Tfr_picture_editor &editor, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_editor(editor), m_session(services, recipes),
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
    // Hints stay up long enough to be read: twenty seconds.
    for (QWidget *widget : findChildren<QWidget *>()) {
        widget->setToolTipDuration(20000);
    }
}

Tfr_prin::~Tfr_prin() = default;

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
    re1 = new platform::RichEdit;
    re1->setObjectName(QStringLiteral("re1"));
    re1->setFrameShape(QFrame::NoFrame);
    re1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->setReadOnly(true);
    SpeedBar = new FormatToolbar(*re1, m_services, pane);
    paneLayout->addWidget(SpeedBar);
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
    // The text joins its page only here, after the toolbar made over it: the Tab key
    // goes from the recipe's header to the toolbar, then to the page.
    re1->setParent(sb_page);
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
    for (QObject *watched : std::initializer_list<QObject *>{
             lvCategorias, lvReceitas, ed_nome_receita, lbCategoriasReceita, lbTodasCategorias,
             bt_inserir_categoria, ed_nova_categoria, sb_receita->viewport()}) {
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
    check_memorizar_categorias_proxima_insercao->setChecked(m_session.remembersCategories());
    grid->addWidget(check_memorizar_categorias_proxima_insercao, 2, 1);
    grid->addWidget(ed_nova_categoria, 2, 3);
    grid->addWidget(bt_adicionar_nova_categoria, 2, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);

    connect(check_memorizar_categorias_proxima_insercao, &QCheckBox::toggled, this,
            [this](bool on) { m_session.setRemembersCategories(on); });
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

// --- Modes and lists --------------------------------------------------------------------

bool Tfr_prin::writing() const
{
    return m_session.writing();
}

QString Tfr_prin::statusText(int panel) const
{
    return panel == 0 ? status0->text() : status1->text();
}

void Tfr_prin::setStatus(int panel, const QString &text)
{
    (panel == 0 ? status0 : status1)->setText(text);
}

void Tfr_prin::showStatus()
{
    setStatus(0, m_session.status(0));
    setStatus(1, m_session.status(1));
}

void Tfr_prin::setWriting(bool on)
{
    bt_inserir->setEnabled(!on);
    bt_alterar->setEnabled(m_session.editAndDeleteEnabled());
    bt_excluir->setEnabled(m_session.editAndDeleteEnabled());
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
    SpeedBar->setWriting(on);
    img1->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    img1->setToolTip(on ? pictureHint : QString());
}

void Tfr_prin::showCategoryLists()
{
    const notebook::RecipeCategories &categories = m_session.categories();
    const QSignalBlocker a(lbCategoriasReceita);
    const QSignalBlocker b(lbTodasCategorias);
    lbCategoriasReceita->clear();
    for (const auto &name : categories.recipeCategories()) {
        lbCategoriasReceita->addItem(q(name));
    }
    lbTodasCategorias->clear();
    for (const auto &name : categories.availableCategories()) {
        lbTodasCategorias->addItem(q(name));
    }
}

void Tfr_prin::selectCaption(QListWidget *list, const QString &caption)
{
    const auto found = list->findItems(caption, Qt::MatchExactly);
    list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
}

void Tfr_prin::showRecipeList()
{
    const QSignalBlocker blocker(lvReceitas);
    fillList(lvReceitas, m_session.recipeCaptions(), style()->standardIcon(QStyle::SP_FileIcon));
    selectCaption(lvReceitas, q(m_session.selectedRecipe()));
}

void Tfr_prin::showLists()
{
    {
        const QSignalBlocker blocker(lvCategorias);
        fillList(lvCategorias, m_session.categoryCaptions(),
                 style()->standardIcon(QStyle::SP_DirIcon));
        if (!lvCategorias->findItems(q(notebook::allRecipesCaption), Qt::MatchExactly).isEmpty()) {
            lvCategorias->item(0)->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
        }
        selectCaption(lvCategorias, q(m_session.selectedCategory()));
    }
    showRecipeList();
    showCategoryLists();
    showStatus();
}

void Tfr_prin::showRecord()
{
    {
        const QSignalBlocker blocker(ed_nome_receita);
        ed_nome_receita->setText(q(m_session.record().getName()));
    }
    showCategoryLists();
    if (m_session.selectedRecipe().empty()) {
        re1->clear();
        setPlaceholder();
        ed_nova_categoria->clear();
        return;
    }
    placeRecipe();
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
        m_session.readNotebook();
        showLists();
        showRecord();
    }
    if (m_firstShow) {
        m_firstShow = false;
        SpeedBar->fillFonts();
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
    m_session.selectCategory(cp(item->text()));
    showRecipeList();
    showRecord();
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
    m_session.selectRecipe(cp(lvReceitas->currentItem()->text()));
    showRecord();
}

void Tfr_prin::showPicture(const QImage &picture)
{
    img1->setPicture(picture);
}

// Places the shown recipe's picture and text as the viewer's pages and Folheto do, then
// the check box below the picture and the text below the check box.
void Tfr_prin::placeRecipe()
{
    const store::TReceita &recipe = m_session.record();
    if (recipe.countImages() > 0) {
        funclib::showPlacementFailure(
            funclib::placeImage(recipe, 0, *img1, *sb_receita, m_services), m_services.dialogs);
        // A change of the tick runs the size rule, as a click does.
        if (check_img_tamanho_original->isChecked() != m_session.naturalSize()) {
            check_img_tamanho_original->setChecked(m_session.naturalSize());
        }
        check_img_tamanho_original->move(img1->x(), img1->y() + img1->height() + 2);
    } else {
        img1->hide();
        img1->setGeometry(0, 0, 0, 0);
        check_img_tamanho_original->move(0, 0);
    }
    re1->clear();
    if (recipe.countRichTexts() > 0) {
        if (const text::Status placed =
                funclib::placeRichText(recipe, 0, *re1, *sb_receita, m_services);
            !placed) {
            // The recipe stays editable: its text starts empty and the reason is shown.
            const std::string document =
                std::string(store::index::readLine(recipe.getRichText(0)).value) + ".rtf";
            setStatus(1, QStringLiteral("Texto da receita não encontrado: ") + q(document)
                             + QStringLiteral(" (") + QString::fromStdString(placed.message())
                             + QLatin1Char(')'));
        }
    }
    const QSize view = sb_receita->viewport()->size();
    re1->setGeometry(re1->x(),
                     check_img_tamanho_original->y() + check_img_tamanho_original->height() + 5,
                     std::max(100, view.width() - 20),
                     std::max(250, view.height() - img1->y() - img1->height()));
    re1->show();
    fitPage();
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
    m_session.setName(cp(ed_nome_receita->text()));
}

// --- Writing ----------------------------------------------------------------------------

void Tfr_prin::bt_inserirClick()
{
    if (writing()) {
        return;
    }
    m_session.startInsert();
    ed_nome_receita->setFocus();
    setWriting(true);
    showCategoryLists();
    showStatus();
    {
        const QSignalBlocker blocker(check_img_tamanho_original);
        check_img_tamanho_original->setChecked(m_session.naturalSize());
    }
    ed_nome_receita->clear();
    ed_nova_categoria->clear();
    img1->move(2, 10);
    img1->show();
    showPicture(richtext::loadPicture(m_session.placeholderPath()));
    check_img_tamanho_originalClick();
    re1->clear();
    SpeedBar->startNewText();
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
    if (!m_session.startEdit()) {
        setWriting(false); // an empty notebook disables editing and deleting
        return;
    }
    if (m_session.initialPicturePath() == m_session.placeholderPath()) {
        setPlaceholder();
        img1->show();
    }
    ed_nome_receita->setFocus();
    setWriting(true);
    showStatus();
    ed_nome_receita->setFocus();
}

void Tfr_prin::bt_cancelarClick()
{
    m_session.cancel();
    setWriting(false);
    showLists();
    showRecord();
}

void Tfr_prin::askToLeave()
{
    if (m_asking || !writing()) {
        return;
    }
    m_asking = true; // the question's own focus changes must not ask again
    const bool left = m_session.leaveWriting();
    m_asking = false;
    if (!left) {
        re1->setFocus();
        return;
    }
    setWriting(false);
    showLists();
    showRecord();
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
    RecipeEditSession::PictureShown shown;
    shown.left = img1->x();
    shown.top = img1->y();
    shown.controlHeight = img1->height();
    shown.width = img1->pictureSize().width();
    shown.height = img1->pictureSize().height();
    const RecipeEditSession::SaveResult result =
        m_session.save(ed_nome_receita->text(), *re1->document(), shown);
    if (result.nameSettled) {
        const QSignalBlocker blocker(ed_nome_receita);
        ed_nome_receita->setText(q(result.name));
    }
    if (result.kind == RecipeEditSession::SaveResult::Kind::Stale) {
        showLists();
    }
    if (result.kind != RecipeEditSession::SaveResult::Kind::Saved) {
        ed_nome_receita->setFocus();
        return;
    }
    setWriting(false);
    showLists();
    showRecord();
}

void Tfr_prin::setPlaceholder()
{
    showPicture(richtext::loadPicture(m_session.placeholderPath()));
}

void Tfr_prin::bt_excluirClick()
{
    if (!m_session.remove()) {
        setWriting(false); // an empty notebook disables editing and deleting
        showLists();       // a recipe gone meanwhile: the lists follow the notebook
        return;
    }
    showLists();
    showRecord();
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
    if (!m_session.refresh()) {
        return;
    }
    setWriting(writing());
    showLists();
    if (!writing()) {
        showRecord();
    }
}

// --- Categories -------------------------------------------------------------------------

void Tfr_prin::bt_inserir_categoriaClick()
{
    if (m_session.giveCategory(lbTodasCategorias->currentRow())) {
        showCategoryLists();
    }
}

void Tfr_prin::bt_retirar_categoriaClick()
{
    if (m_session.takeCategory(lbCategoriasReceita->currentRow())) {
        showCategoryLists();
    }
}

void Tfr_prin::bt_adicionar_nova_categoriaClick()
{
    QString left;
    const bool given = m_session.giveTypedCategory(ed_nova_categoria->text(), &left);
    ed_nova_categoria->setText(left);
    if (!given) {
        ed_nome_receita->setFocus();
        return;
    }
    showCategoryLists();
    showStatus();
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
    m_editor.editar_imagem(m_session.picturePath());
    if (m_editor.aceito()) {
        m_session.setPicturePath(m_editor.caminho_escolhido());
        showPicture(m_editor.picture());
    }
    check_img_tamanho_originalClick();
}

void Tfr_prin::check_img_tamanho_originalClick()
{
    m_session.setNaturalSize(check_img_tamanho_original->isChecked());
    img1->resize(pictureControlSize(check_img_tamanho_original->isChecked(), img1->pictureSize()));
    check_img_tamanho_original->move(img1->x(), img1->y() + img1->height() + 2);
    re1->move(re1->x(), check_img_tamanho_original->y() + check_img_tamanho_original->height() + 5);
    sb_page->resize(std::max(sb_page->width(), img1->x() + img1->width() + 4),
                    std::max(sb_page->height(), re1->y() + re1->height() + 4));
}

} // namespace writer
