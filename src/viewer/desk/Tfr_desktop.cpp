#include "viewer/desk/Tfr_desktop.h"

#include "funclib/TFuncLib.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/InstallPaths.h"
#include "platform/widgets/SpeedButton.h"
#include "store/NotebookFiles.h"
#include "viewer/backup/Tfr_backup.h"
#include "viewer/cover/Tfr_capa.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>

namespace viewer {

namespace {

constexpr int toggleDesk = 1;
constexpr int randomRecipe = 2;
constexpr int notebookIndex = 14;
constexpr int endProgram = 1000;

const char wallpaperFilter[] =
    "Arquivos JPEG (*.jpg)|*.jpg|Arquivos JPEG (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp";
const char coverFilter[] = "Todos Suportados (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp;|"
                           "Arquivo JPEG (*.jpg)|*.jpg|Arquivo JPEG (*.jpeg)|*.jpeg|"
                           "Bitmaps (*.bmp)|*.bmp";

platform::SpeedButton *barButton(const QString &caption, const QString &hint, const char *icon,
                                 QWidget *parent)
{
    auto *button = new platform::SpeedButton(caption, hint, parent);
    if (icon != nullptr) {
        button->setIcon(QIcon(QString::fromLatin1(icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setFixedHeight(27);
    return button;
}

// The whole viewer, every window of it.
void minimizeApplication()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->showMinimized();
        }
    }
}

} // namespace

Tfr_desktop::Tfr_desktop(const funclib::TFuncLib &lib, Tfr_capa &cover,
                         std::function<void(int)> post, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint), m_lib(lib),
      m_cover(cover), m_post(std::move(post)), m_desk(lib)
{
    setObjectName(QStringLiteral("fr_desktop"));
    setWindowTitle(QStringLiteral("Zezi Zivever"));
    resize(816, 466);

    top_menu = new QWidget(this);
    top_menu->setObjectName(QStringLiteral("top_menu"));
    top_menu->setAutoFillBackground(true);
    top_menu->setStyleSheet(
        QStringLiteral("#top_menu { background: #d4d0c8; border: 1px solid gray; }"));
    top_menu->setFixedHeight(33);
    auto *bar = new QHBoxLayout(top_menu);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);

    lb_titulo = new QLabel(QStringLiteral("Zezi Zivever"), top_menu);
    QFont titleFont(QStringLiteral("Comic Sans MS"));
    titleFont.setPixelSize(16);
    titleFont.setItalic(true);
    lb_titulo->setFont(titleFont);
    lb_titulo->setStyleSheet(QStringLiteral("color: navy;"));
    bar->addWidget(lb_titulo);
    bar->addSpacing(12);

    bt_backup = barButton(QStringLiteral("backup"),
                          QStringLiteral("Área de backup das receitas do caderno"),
                          ":/icons/backup.svg", top_menu);
    bt_escritor = barButton(
        QStringLiteral("escritor"),
        QStringLiteral("Devoduvi PNLM :: Escreva suas próprias receitas no Caderno. Apague "
                       "receitas que não gostar. Altere receitas de acordo com seu gosto."),
        ":/icons/escritor.svg", top_menu);
    bt_cor_fundo =
        barButton(QStringLiteral("cor"), QStringLiteral("Escolher cor de fundo para mesa"),
                  ":/icons/cor.svg", top_menu);
    bt_imagem_mesa = barButton(QStringLiteral("malha"),
                               QStringLiteral("Escolher imagem/malha de fundo para mesa"),
                               ":/icons/malha.svg", top_menu);
    bt_imagem_capa =
        barButton(QStringLiteral("capa"), QStringLiteral("Escolher uma capa para o caderno"),
                  ":/icons/capa.svg", top_menu);
    bt_receita_aleatoria = barButton(
        QStringLiteral("R"),
        QStringLiteral("Abrir o caderno em uma receita escolhida aleatoriamente (Randomicamente)"),
        nullptr, top_menu);
    bt_ir_para_indice = barButton(QStringLiteral("I"), QStringLiteral("Abrir no índice do caderno"),
                                  nullptr, top_menu);
    QFont bold = bt_receita_aleatoria->font();
    bold.setBold(true);
    bt_receita_aleatoria->setFont(bold);
    bt_ir_para_indice->setFont(bold);
    for (QWidget *button : {bt_backup, bt_escritor, bt_cor_fundo, bt_imagem_mesa, bt_imagem_capa,
                            bt_receita_aleatoria, bt_ir_para_indice}) {
        bar->addWidget(button);
    }
    bar->addStretch();
    bt_ver_esconder_mesa = barButton(QStringLiteral("Esconder Mesa"),
                                     QStringLiteral("Esconder Zezi Zivever"), nullptr, top_menu);
    bt_minimizar =
        barButton(QStringLiteral("_"), QStringLiteral("Minimizar Zezi Zivever"), nullptr, top_menu);
    bt_fechar = barButton(QStringLiteral("X"), QStringLiteral("Finalizar Prgrama Zezi Zivever"),
                          nullptr, top_menu);
    bar->addWidget(bt_ver_esconder_mesa);
    bar->addWidget(bt_minimizar);
    bar->addWidget(bt_fechar);

    sb_desktop = new QScrollArea(this);
    sb_desktop->setObjectName(QStringLiteral("sb_desktop"));
    sb_desktop->setFrameShape(QFrame::NoFrame);
    img_fundo = new QLabel;
    img_fundo->setObjectName(QStringLiteral("img_fundo"));
    auto *surface = new QWidget;
    img_fundo->setParent(surface);
    sb_desktop->setWidget(surface);
    sb_desktop->setWidgetResizable(true);
    setDeskColor(platform::colorOfValue(Desk::designColor));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top_menu);
    layout->addWidget(sb_desktop, 1);

    pop_imagem_de_fundo = new QMenu(this);
    QAction *open =
        pop_imagem_de_fundo->addAction(QStringLiteral("&Abrir Arquivo de Imagem de Fundo..."));
    pop_imagem_de_fundo->addSeparator();
    auto *modes = new QActionGroup(this);
    modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const QString modeCaptions[] = {QStringLiteral("Exibir imagem &centralizada"),
                                    QStringLiteral("Exibir imagem &lado a lado"),
                                    QStringLiteral("Exibir imagem &extendida")};
    for (int i = 0; i < 3; ++i) {
        m_modeItems[i] = pop_imagem_de_fundo->addAction(modeCaptions[i]);
        m_modeItems[i]->setCheckable(true);
        modes->addAction(m_modeItems[i]);
        connect(m_modeItems[i], &QAction::triggered, this,
                [this, i] { aplicar_modo_fundo(i + 2); });
    }
    pop_imagem_de_fundo->addSeparator();
    QAction *clear = pop_imagem_de_fundo->addAction(QStringLiteral("L&impar imagem de fundo"));
    connect(open, &QAction::triggered, this, &Tfr_desktop::AbrirArquivodeImagemdeFundo1Click);
    connect(clear, &QAction::triggered, this, &Tfr_desktop::LimparImagemdeFundo1Click);

    pop_cor_fundo = new QMenu(this);
    connect(pop_cor_fundo->addAction(QStringLiteral("&Escolher cor...")), &QAction::triggered, this,
            &Tfr_desktop::menu_cor_do_fundo__escolher_corClick);
    connect(pop_cor_fundo->addAction(QStringLiteral("Cor &aleatória")), &QAction::triggered, this,
            &Tfr_desktop::menu_cor_do_fundo__cor_aleatoriaClick);
    connect(pop_cor_fundo->addAction(QStringLiteral("Cor pela &capa")), &QAction::triggered, this,
            &Tfr_desktop::menu_cor_do_fundo__cor_pela_capaClick);

    connect(bt_fechar, &QToolButton::clicked, this, [this] { m_post(endProgram); });
    connect(bt_minimizar, &QToolButton::clicked, this, minimizeApplication);
    connect(bt_ver_esconder_mesa, &QToolButton::clicked, this, [this] { m_post(toggleDesk); });
    connect(bt_ir_para_indice, &QToolButton::clicked, this, [this] { m_post(notebookIndex); });
    connect(bt_receita_aleatoria, &QToolButton::clicked, this, [this] { m_post(randomRecipe); });
    connect(bt_cor_fundo, &QToolButton::clicked, this,
            [this] { pop_cor_fundo->popup(QCursor::pos()); });
    connect(bt_imagem_mesa, &QToolButton::clicked, this,
            [this] { pop_imagem_de_fundo->popup(QCursor::pos()); });
    connect(bt_imagem_capa, &QToolButton::clicked, this, &Tfr_desktop::bt_imagem_capaClick);
    connect(bt_backup, &QToolButton::clicked, this, &Tfr_desktop::bt_backupClick);
    connect(bt_escritor, &QToolButton::clicked, this, &Tfr_desktop::bt_escritorClick);
}

Tfr_desktop::~Tfr_desktop() = default;

void Tfr_desktop::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void Tfr_desktop::closeEvent(QCloseEvent *event)
{
    // Like the cover, the desk ends the program through the kernel.
    event->ignore();
    m_post(endProgram);
}

void Tfr_desktop::FormShow()
{
    if (!primeira_exibicao) {
        return;
    }
    primeira_exibicao = false;
    const Desk::Restored restored = m_desk.restore();
    if (!restored.backgroundPath.isEmpty() && !restored.background.isNull()) {
        img_fundo->setPixmap(QPixmap::fromImage(restored.background));
        img_fundo->adjustSize();
        if (restored.mode != BackgroundMode::None) {
            tickMode(static_cast<int>(restored.mode));
            layOutBackground(restored.background);
        }
    }
    if (restored.color) {
        setDeskColor(*restored.color);
    }
    if (restored.restoreCover) {
        if (restored.coverFailed) {
            m_lib.services().dialogs.showMessage(
                QStringLiteral("Impossível Carregar Capa do caderno :: Porém, é Possível "
                               "continuar... sem capa :( "));
        } else {
            m_cover.setCoverPicture(restored.cover);
        }
    }
    if (m_cover.coverPicture().isNull()) {
        // Without a cover of the gallery the notebook still needs something to click.
        m_cover.setCoverPicture(Desk::plainCover());
    }
    if (restored.hide) {
        m_post(toggleDesk);
    }
}

int Tfr_desktop::tickedMode() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_modeItems[i]->isChecked()) {
            return i + 2;
        }
    }
    return 0;
}

void Tfr_desktop::tickMode(int k)
{
    if (k >= 2 && k <= 4) {
        for (int i = 0; i < 3; ++i) {
            m_modeItems[i]->setChecked(i + 2 == k);
        }
        m_desk.storeMode(static_cast<BackgroundMode>(k));
    }
}

void Tfr_desktop::aplicar_modo_fundo(int k)
{
    tickMode(k);
    const QImage picture = m_desk.loadBackground();
    if (picture.isNull()) {
        return;
    }
    layOutBackground(picture);
}

void Tfr_desktop::layOutBackground(const QImage &picture)
{
    const QSize box = sb_desktop->viewport()->size();
    const QSize filled(std::max(box.width() - 5, 1), std::max(box.height() - 5, 1));
    switch (tickedMode()) {
    case 2: {
        img_fundo->setScaledContents(false);
        img_fundo->setPixmap(QPixmap::fromImage(picture));
        img_fundo->resize(picture.size());
        const QSize screen = this->screen() ? this->screen()->size() : size();
        img_fundo->move(Desk::centred(picture.size(), screen));
        break;
    }
    case 3:
        img_fundo->setScaledContents(false);
        img_fundo->setPixmap(QPixmap::fromImage(Desk::tiled(picture, box)));
        img_fundo->setGeometry(QRect(QPoint(0, 0), filled));
        break;
    case 4:
        img_fundo->setScaledContents(true);
        img_fundo->setPixmap(QPixmap::fromImage(picture));
        img_fundo->setGeometry(QRect(QPoint(0, 0), filled));
        break;
    default:
        img_fundo->setPixmap(QPixmap::fromImage(picture));
        break;
    }
}

void Tfr_desktop::AbrirArquivodeImagemdeFundo1Click()
{
    QImage picture;
    const QString path = m_lib.choosePicture(
        picture, QString::fromUtf8(wallpaperFilter),
        platform::toQString(m_lib.services().paths.at(store::files::wallpaperGallery)));
    if (path.isEmpty()) {
        return;
    }
    const QImage bitmap = m_lib.pictureToBitmap(picture);
    img_fundo->setPixmap(QPixmap::fromImage(bitmap));
    img_fundo->show();
    m_desk.storeBackgroundPath(path);
    // The mode ticked stays; a first picture, with none ticked yet, is stretched. The
    // picture just chosen is laid out as it is, not read from its file again.
    const int ticked = tickedMode();
    tickMode(ticked == 2 || ticked == 3 ? ticked : 4);
    layOutBackground(bitmap);
}

void Tfr_desktop::LimparImagemdeFundo1Click()
{
    img_fundo->hide();
    m_desk.storeBackgroundPath(QString());
}

QColor Tfr_desktop::deskColor() const
{
    return m_color;
}

void Tfr_desktop::setDeskColor(const QColor &color)
{
    m_color = color;
    QPalette palette = sb_desktop->palette();
    palette.setColor(QPalette::Window, color);
    sb_desktop->setPalette(palette);
    sb_desktop->setAutoFillBackground(true);
    sb_desktop->widget()->setPalette(palette);
    sb_desktop->widget()->setAutoFillBackground(true);
}

void Tfr_desktop::chooseDeskColor(const QColor &color)
{
    setDeskColor(color);
    m_desk.storeColor(color);
}

void Tfr_desktop::menu_cor_do_fundo__escolher_corClick()
{
    chooseDeskColor(m_lib.pickColor(m_color));
}

void Tfr_desktop::menu_cor_do_fundo__cor_aleatoriaClick()
{
    chooseDeskColor(m_desk.randomColor());
}

void Tfr_desktop::menu_cor_do_fundo__cor_pela_capaClick()
{
    chooseDeskColor(m_desk.colorByCover(m_cover.coverPicture(), m_color));
}

void Tfr_desktop::bt_imagem_capaClick()
{
    QImage chosen;
    const QString path = m_lib.choosePicture(
        chosen, QString::fromUtf8(coverFilter),
        platform::toQString(m_lib.services().paths.at(store::files::coverGallery)));
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return;
    }
    QImage cover;
    if (!m_lib.loadPictureIntoBitmap(path, cover)) {
        return;
    }
    m_cover.setCoverPicture(cover);
    m_desk.storeCoverPath(QFileInfo(path).absoluteFilePath());
}

void Tfr_desktop::bt_backupClick()
{
    if (m_backup == nullptr) {
        m_backup = new Tfr_backup(m_lib.services(), this);
    }
    m_backup->move(bt_backup->mapTo(this, QPoint(0, 0)));
    m_backup->exec();
    if (!m_backup->restauracao_realizada()) {
        return;
    }
    QString restart = QStringLiteral(
        "Restauração de Backup detectada\n\nO Panelume deve ser reiniciado para que as "
        "modificações provindas da restauração do backup possam ser carregadas.\n\nClique em "
        "[OK] par reiniciar o Panelume");
    if (const std::filesystem::path &kept = m_backup->logic().keptBackup(); !kept.empty()) {
        restart += QStringLiteral("\n\n") + notebook::BackupRestore::keptBackupNotice(kept);
    }
    m_lib.services().dialogs.showMessage(restart);
    m_lib.services().desktop.startProgram(QCoreApplication::applicationFilePath(), {});
    m_post(endProgram);
}

void Tfr_desktop::bt_escritorClick()
{
    const QString writer = platform::toQString(m_lib.services().paths.program("Devoduvi"));
    if (!QFileInfo(writer).isExecutable()
        || !m_lib.services().desktop.startProgram(writer, {QStringLiteral("from_pnlm")})) {
        // Silence here would leave the user clicking a button that does nothing.
        m_lib.services().dialogs.showMessage(
            QStringLiteral("Não foi possível iniciar o escritor de receitas (Devoduvi):\n\n")
            + writer);
        return;
    }
    minimizeApplication();
}

} // namespace viewer
