#pragma once

// What the desk keeps between runs and how it lays out its background, without a window:
// the five one-value settings files, the colour text, the random cover, the tiled picture.

#include "platform/ColorText.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <string_view>

namespace funclib {
class TFuncLib;
}

namespace viewer {

enum class BackgroundMode { None = 0, Centred = 2, Tiled = 3, Stretched = 4 };

class Desk
{
public:
    // The desk's colour before a settings file says otherwise (red 64, green 128, blue 128).
    static constexpr platform::ColorValue designColor = 0x808040;

    explicit Desk(const funclib::TFuncLib &lib);

    // What the first showing restores. Reading stops at the first value that cannot be
    // used (a mode or a colour that is no number or name); what follows keeps its default.
    struct Restored
    {
        QString backgroundPath; // empty: no picture
        QImage background;
        BackgroundMode mode = BackgroundMode::None;
        std::optional<QColor> color;
        QImage cover;              // null: the cover could not be loaded
        bool coverFailed = false;  // the random cover failed: the user is told
        bool restoreCover = false; // false when reading stopped before the cover
        bool hide = false;         // "showmesa.var" holds "0"
    };
    Restored restore() const;

    // The background picture's path as stored now, and the picture when that file exists.
    QString backgroundPath() const;
    QImage loadBackground() const;

    // Each writes its settings file; a failed write is shown, with its reason, through the
    // dialogs of the services.
    void storeMode(BackgroundMode mode) const;
    void storeBackgroundPath(const QString &path) const;
    void storeColor(const QColor &color) const;
    void storeCoverPath(const QString &path) const;

    // A random colour from the generator (no blue, little green, as the old desks had).
    QColor randomColor() const;
    // The colour of a pixel drawn at random from the cover; the desk's colour when the
    // drawn pixel lies outside a small cover.
    QColor colorByCover(const QImage &cover, const QColor &current) const;

    // A random picture of the covers gallery ("*.bmp" or "*.jpg" by the draw, the other
    // kind when the gallery has none of the drawn one); null when none can be loaded.
    QImage randomCover() const;
    // The cover shown when the gallery gives none: a plain notebook of our own.
    static QImage plainCover();

    // The tile drawn (c + 1) x (r + 1) times into one picture of the box's size less 5.
    static QImage tiled(const QImage &tile, QSize box);
    // The centred picture's top left inside the desk (negative when it is larger).
    static QPoint centred(QSize picture, QSize screen);

    QString settingsFile(std::string_view name) const;

private:
    void store(std::string_view value, std::string_view name, const QString &what) const;
    QImage loadPicture(const QString &path) const;

    const funclib::TFuncLib &m_lib;
};

} // namespace viewer
