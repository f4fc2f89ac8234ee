#include "writer/Tfr_picture_editor.h"

#include "notebook/NotebookOutput.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "platform/widgets/PictureBox.h"
#include "richtext/Jpeg.h"
#include "store/NotebookFiles.h"
#include "text/Files.h"
#include "text/Strings.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace writer {

namespace {

const QString loadFilter = QStringLiteral(
    "Todos Suportados (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp;|Arquivo JPEG (*.jpg)|*.jpg|"
    "Arquivo JPEG (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp");
const QString saveFilter = QStringLiteral(
    "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");

} // namespace

bool clipboardHasPicture()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    return data != nullptr && data->hasImage();
}

Tfr_picture_editor::Tfr_picture_editor(const platform::Services &services, QWidget *parent)
    : QDialog(parent), m_services(services), m_f(services)
{
    setObjectName(QStringLiteral("Tfr_picture_editor"));
    setWindowTitle(QStringLiteral("Editor de Ilustração"));
    setModal(true);

    gbImg = new QGroupBox(this);
    panel_img = new QLabel(QStringLiteral("(nenhum)"), gbImg);
    panel_img->setObjectName(QStringLiteral("panel_img"));
    panel_img->setFixedSize(234, 229);
    panel_img->setAlignment(Qt::AlignCenter);
    panel_img->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_img->setAutoFillBackground(true);
    QPalette white = panel_img->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel_img->setPalette(white);
    img = new funclib::PictureBox(panel_img);
    img->setObjectName(QStringLiteral("img"));
    img->setGeometry(2, 2, 230, 225);

    auto button = [this](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    bt_carregar = button(gbImg, "bt_carregar", QStringLiteral("Carregar..."));
    bt_colar = button(gbImg, "bt_colar", QStringLiteral("Colar"));
    bt_salvar = button(gbImg, "bt_salvar", QStringLiteral("Salvar..."));
    bt_limpar = button(gbImg, "bt_limpar", QStringLiteral("Limpar"));
    bt_ok = button(this, "bt_ok", QStringLiteral("OK"));
    bt_cancelar = button(this, "bt_cancelar", QStringLiteral("Cancelar"));

    auto *group = new QGridLayout(gbImg);
    group->addWidget(panel_img, 0, 0, 1, 4);
    group->addWidget(bt_carregar, 1, 0);
    group->addWidget(bt_colar, 1, 1);
    group->addWidget(bt_salvar, 1, 2);
    group->addWidget(bt_limpar, 1, 3);
    auto *right = new QVBoxLayout;
    right->addWidget(bt_ok);
    right->addWidget(bt_cancelar);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(gbImg);
    layout->addLayout(right);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border

    connect(bt_carregar, &QPushButton::clicked, this, &Tfr_picture_editor::bt_carregarClick);
    connect(bt_colar, &QPushButton::clicked, this, &Tfr_picture_editor::bt_colarClick);
    connect(bt_salvar, &QPushButton::clicked, this, &Tfr_picture_editor::bt_salvarClick);
    connect(bt_limpar, &QPushButton::clicked, this, &Tfr_picture_editor::bt_limparClick);
    connect(bt_ok, &QPushButton::clicked, this, &Tfr_picture_editor::bt_okClick);
    connect(bt_cancelar, &QPushButton::clicked, this, &Tfr_picture_editor::bt_cancelarClick);

    timercolar = new QTimer(this);
    timercolar->setObjectName(QStringLiteral("timercolar"));
    timercolar->setInterval(1000);
    connect(timercolar, &QTimer::timeout, this, &Tfr_picture_editor::timercolarTimer);
    timercolar->start();
}

const QImage &Tfr_picture_editor::picture() const
{
    return img->picture();
}

QString Tfr_picture_editor::pastedPicturePath() const
{
    return m_services.paths.tempDir() + QStringLiteral("tmpbtbrecdigi.jpg");
}

bool Tfr_picture_editor::loadInto(const QString &path)
{
    const QImage picture = richtext::loadPicture(path);
    if (picture.isNull()) {
        return false;
    }
    img->setPicture(picture);
    m_pasted = false;
    return true;
}

void Tfr_picture_editor::prepare(const QString &path)
{
    m_caminhoImagem = m_caminhoEscolhido = path;
    m_aceito = false;
    if (!QFileInfo::exists(path) || !loadInto(path)) {
        const QString placeholder = platform::toQString(
            m_services.paths.at(store::files::recipePictures) / store::files::placeholderPicture);
        m_caminhoImagem = m_caminhoEscolhido = placeholder;
        if (!loadInto(placeholder)) {
            img->setPicture({});
        }
    }
    bt_salvar->setEnabled(true);
    bt_limpar->setEnabled(true);
}

void Tfr_picture_editor::editar_imagem(const QString &path)
{
    prepare(path);
    exec();
}

void Tfr_picture_editor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    timercolarTimer();
}

void Tfr_picture_editor::timercolarTimer()
{
    if (isVisible()) {
        bt_colar->setEnabled(clipboardHasPicture());
    }
}

void Tfr_picture_editor::bt_carregarClick()
{
    platform::Dialogs::FileRequest request;
    request.title = QStringLiteral("Escolher Imagem");
    request.filter = loadFilter;
    const std::optional<QString> chosen = m_services.dialogs.chooseOpenFile(request);
    if (!chosen) {
        return;
    }
    if (!loadInto(*chosen)) {
        m_services.dialogs.showMessage(QStringLiteral("Não foi possível ler a imagem ") + *chosen
                                           + QStringLiteral(": o arquivo não existe ou não é uma "
                                                            "imagem que o programa conheça."),
                                       platform::Dialogs::Icon::Error);
        return;
    }
    m_caminhoImagem = *chosen;
    bt_limpar->setEnabled(true);
    bt_salvar->setEnabled(true);
}

void Tfr_picture_editor::bt_colarClick()
{
    if (!clipboardHasPicture()) {
        return;
    }
    const QImage pasted =
        qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    if (pasted.isNull()) {
        m_services.dialogs.showMessage(
            QStringLiteral("PASTE IMAGE ERROR :: Não foi possível colar a imagem da receita"),
            platform::Dialogs::Icon::Error);
        return;
    }
    img->setPicture(pasted.convertToFormat(QImage::Format_RGB32));
    m_pasted = true;
    if (const text::Status saved = m_f.saveBitmapAsJpeg(img->picture(), pastedPicturePath());
        saved) {
        m_caminhoImagem = pastedPicturePath();
    } else {
        m_services.dialogs.showMessage(
            platform::withReason(
                QStringLiteral("PASTE IMAGE ERROR :: Não foi possível colar a imagem da receita"),
                saved),
            platform::Dialogs::Icon::Error);
    }
}

void Tfr_picture_editor::bt_salvarClick()
{
    platform::Dialogs::FileRequest request;
    request.filter = saveFilter;
    request.confirmOverwrite = true;
    std::optional<QString> chosen = m_services.dialogs.chooseSaveFile(request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    if (m_f.getFileExtension(*chosen)
        == QString::fromLatin1(text::noExtension.data(),
                               static_cast<qsizetype>(text::noExtension.size()))) {
        *chosen += QStringLiteral(".bmp");
    }
    // The picture keeps its own format whatever the name says: bitmap data for a pasted
    // picture, the loaded file's bytes otherwise.
    std::string bytes;
    std::string error;
    // A picture saved over one of the notebook's files would change a recipe behind the
    // writer's back.
    if (const text::Status outside =
            notebook::outputOutsideNotebook(platform::toPath(*chosen), m_services.paths.dataDir());
        !outside) {
        error = outside.message();
    } else if (m_pasted || !QFileInfo::exists(m_caminhoImagem)) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!img->picture().save(&buffer, "BMP")) {
            error = "a imagem não pôde ser convertida";
        }
        bytes = data.toStdString();
    } else {
        text::Status read;
        if (auto content =
                text::readFile(platform::toPath(m_caminhoImagem), read, text::readBound::picture)) {
            bytes = std::move(*content);
        } else {
            error = read.message();
        }
    }
    if (const text::Status written =
            error.empty() ? text::atomicWrite(platform::toPath(*chosen), bytes) : text::Status();
        !written) {
        error = written.message();
    }
    if (!error.empty()) {
        m_services.dialogs.showMessage(QString::fromStdString(error),
                                       platform::Dialogs::Icon::Error);
    }
}

void Tfr_picture_editor::bt_limparClick()
{
    m_caminhoImagem = platform::toQString(m_services.paths.at(store::files::recipePictures)
                                          / store::files::placeholderPicture);
    img->setPicture({});
    m_pasted = false;
    bt_limpar->setEnabled(false);
    bt_salvar->setEnabled(false);
}

void Tfr_picture_editor::bt_okClick()
{
    m_aceito = true;
    m_caminhoEscolhido = m_caminhoImagem;
    accept();
}

void Tfr_picture_editor::bt_cancelarClick()
{
    m_aceito = false;
    m_caminhoEscolhido = m_caminhoImagem;
    reject();
}

} // namespace writer
