#include "viewer/desk/Desk.h"

#include "funclib/SettingsFiles.h"
#include "funclib/TFuncLib.h"
#include "platform/CoverSetting.h"
#include "platform/Dialogs.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "store/NotebookFiles.h"
#include "text/Cp1252.h"
#include "text/Random.h"
#include "text/Strings.h"

#include <QFileInfo>
#include <QPainter>

#include <charconv>

namespace viewer {

namespace {

constexpr std::string_view colorFile = store::files::deskColorName;
constexpr std::string_view backgroundFile = store::files::deskBackgroundName;
constexpr std::string_view modeFile = store::files::deskModeName;
constexpr std::string_view coverFile = store::files::deskCoverName;
constexpr std::string_view showFile = store::files::deskShownName;

QString fromSetting(const std::string &value)
{
    return QString::fromStdString(text::cp1252ToUtf8(value));
}

std::string toSetting(const QString &value)
{
    return text::utf8ToCp1252(value.toStdString());
}

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

Desk::Desk(const funclib::TFuncLib &lib) : m_lib(lib) {}

QString Desk::settingsFile(std::string_view name) const
{
    return platform::toQString(m_lib.services().paths.at(store::files::settingsDir) / name);
}

QImage Desk::loadPicture(const QString &path) const
{
    QImage picture;
    if (!m_lib.loadPictureIntoBitmap(path, picture)) {
        return {};
    }
    return picture;
}

Desk::Restored Desk::restore() const
{
    Restored restored;
    restored.hide = text::trim(funclib::SettingsFiles::readValue(0, settingsFile(showFile))) == "0";

    const QString background =
        fromSetting(funclib::SettingsFiles::readValue(0, settingsFile(backgroundFile)));
    if (isFile(background)) {
        restored.backgroundPath = background;
        restored.background = loadPicture(background);
        const std::string mode =
            text::trim(funclib::SettingsFiles::readValue(0, settingsFile(modeFile)));
        int k = 0;
        const auto [end, error] = std::from_chars(mode.data(), mode.data() + mode.size(), k);
        if (mode.empty() || error != std::errc() || end != mode.data() + mode.size()) {
            return restored;
        }
        restored.mode =
            k == 2 || k == 3 || k == 4 ? static_cast<BackgroundMode>(k) : BackgroundMode::None;
    }
    const std::optional<platform::ColorValue> color =
        platform::textToColor(funclib::SettingsFiles::readValue(0, settingsFile(colorFile)));
    if (!color) {
        return restored;
    }
    restored.color = platform::colorOfValue(*color);

    restored.restoreCover = true;
    if (const std::optional<QString> cover = platform::chosenCoverPath(m_lib.services().paths)) {
        restored.cover = loadPicture(*cover);
    }
    if (restored.cover.isNull()) {
        restored.cover = randomCover();
        restored.coverFailed = restored.cover.isNull();
    }
    return restored;
}

QString Desk::backgroundPath() const
{
    return fromSetting(funclib::SettingsFiles::readValue(0, settingsFile(backgroundFile)));
}

QImage Desk::loadBackground() const
{
    const QString path = backgroundPath();
    return isFile(path) ? loadPicture(path) : QImage();
}

void Desk::store(std::string_view value, std::string_view name, const QString &what) const
{
    const QString path = settingsFile(name);
    if (const text::Status written = funclib::SettingsFiles::writeValue(value, path); !written) {
        // The desk goes on as chosen; the user learns that the next start will not show it.
        const QString message = QStringLiteral("Não foi possível gravar %1 em %2.").arg(what, path);
        m_lib.services().dialogs.showMessage(platform::withReason(message, written),
                                             platform::Dialogs::Icon::Error);
    }
}

void Desk::storeMode(BackgroundMode mode) const
{
    store(std::to_string(static_cast<int>(mode)), modeFile,
          QStringLiteral("o modo da imagem de fundo"));
}

void Desk::storeBackgroundPath(const QString &path) const
{
    store(toSetting(path), backgroundFile, QStringLiteral("a imagem de fundo"));
}

void Desk::storeColor(const QColor &color) const
{
    store(platform::colorToText(platform::colorValueOf(color)), colorFile,
          QStringLiteral("a cor da mesa"));
}

void Desk::storeCoverPath(const QString &path) const
{
    store(toSetting(path), coverFile, QStringLiteral("a capa do caderno"));
}

QColor Desk::randomColor() const
{
    return platform::colorOfValue(static_cast<platform::ColorValue>(m_lib.randomNumber()));
}

QColor Desk::colorByCover(const QImage &cover, const QColor &current) const
{
    text::Random &random = m_lib.services().random;
    const auto x = static_cast<int>(random.below(350));
    random.randomize();
    const auto y = static_cast<int>(random.below(500));
    if (cover.isNull() || !cover.valid(x, y)) {
        return current;
    }
    return QColor(cover.pixel(x, y));
}

QImage Desk::randomCover() const
{
    text::Random &random = m_lib.services().random;
    const QString dir = platform::toQString(m_lib.services().paths.at(store::files::coverGallery));
    random.randomize();
    const QString drawn = random.below(10) > 4 ? QStringLiteral("*.jpg") : QStringLiteral("*.bmp");
    const QString other =
        drawn == QLatin1String("*.jpg") ? QStringLiteral("*.bmp") : QStringLiteral("*.jpg");
    for (const QString &mask : {drawn, other}) {
        const std::optional<QString> name = platform::randomFileOf(dir, mask, random);
        if (name) {
            QImage cover = loadPicture(dir + QLatin1Char('/') + *name);
            if (!cover.isNull()) {
                return cover;
            }
        }
    }
    return {};
}

QImage Desk::plainCover()
{
    QImage cover(375, 493, QImage::Format_RGB32);
    cover.fill(QColor(0, 0, 0)); // the corner colour is cut away around the notebook
    QPainter painter(&cover);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 40, 30));
    painter.drawRoundedRect(QRectF(8, 8, 359, 477), 14, 14);
    painter.setBrush(QColor(90, 28, 20));
    painter.drawRect(QRectF(8, 8, 28, 477));
    painter.setPen(QPen(QColor(230, 200, 140), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(70, 150, 260, 120), 8, 8);
    painter.setFont(QFont(QStringLiteral("Comic Sans MS"), 26, QFont::Bold, true));
    painter.drawText(QRectF(70, 150, 260, 120), Qt::AlignCenter, QStringLiteral("Receitas"));
    return cover;
}

QImage Desk::tiled(const QImage &tile, QSize box)
{
    const QSize size(std::max(box.width() - 5, 1), std::max(box.height() - 5, 1));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (tile.isNull() || tile.width() <= 0 || tile.height() <= 0) {
        return picture;
    }
    const int columns = box.width() / tile.width();
    const int rows = box.height() / tile.height();
    QPainter painter(&picture);
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            painter.drawImage(i * tile.width(), j * tile.height(), tile);
        }
    }
    return picture;
}

QPoint Desk::centred(QSize picture, QSize screen)
{
    return {(screen.width() - picture.width()) / 2, (screen.height() - picture.height()) / 2};
}

} // namespace viewer
