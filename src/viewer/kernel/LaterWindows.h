#pragma once

// What the kernel asks of the cover, the desk, the about and recipe zoom windows and the
// export flows. Those windows implement it; this base does nothing, so until a window
// exists its commands are taken and cleared without effect.

#include "notebook/ExportKind.h"
#include "viewer/kernel/Commands.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

namespace viewer {

class LaterWindows
{
public:
    virtual ~LaterWindows() = default;

    // The cover. Without one, the first tick opens the notebook and closing the notebook
    // ends the program.
    virtual bool hasCover() const { return false; }
    virtual bool coverVisible() const { return false; }
    virtual void showCover() {}
    virtual void hideCover() {}
    virtual QPoint coverPosition() const { return {}; }
    virtual void moveCover(const QPoint &) {}
    virtual void resizeCover(const QSize &) {}
    virtual void layOutCover() {}
    virtual void setCoverDeskButtonVisible(bool) {}

    // The desk: laid out over the screen and shown by the first tick.
    virtual bool deskVisible() const { return false; }
    virtual void setDeskVisible(bool) {}
    virtual void layOutDesk(const QSize &) {}

    // The about window, shown modally with the notebook's title picture.
    virtual void showAbout(const QPixmap &) {}
    // The recipe zoom window on recipe `recipe`, shown from that page.
    virtual void showRecipeZoom(unsigned, Side) {}
    // One export of recipe `recipe`, chosen from that page.
    virtual void exportRecipe(notebook::ExportKind, unsigned, Side) {}

    // Opened by the notebook window itself: the resource zoom window, modal, on a rich-text
    // resource; a picture zoom window on a page picture, over the whole screen when asked.
    virtual void showResourceZoom(const QString &) {}
    virtual void showPictureZoom(const QImage &, bool) {}
};

} // namespace viewer
