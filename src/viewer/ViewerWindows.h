#pragma once

// The windows the kernel drives besides the open notebook: the cover, the desk, the about
// window, the recipe, resource and picture zooms, the recipe exports and the book's print
// window. main() builds one and hands it to the kernel.

#include "viewer/about/Tfr_sobre.h"
#include "viewer/cover/Tfr_capa.h"
#include "viewer/desk/Tfr_desktop.h"
#include "viewer/kernel/LaterWindows.h"
#include "viewer/zoom/TfrZoomReceita.h"
#include "viewer/zoom/TfrZoomRecurso.h"

#include "funclib/TFuncLib.h"
#include "platform/Services.h"

namespace viewer {

class NotebookSurface;
class Tkernel;
class Tfr_caderno_aberto;

class ViewerWindows : public LaterWindows
{
public:
    ViewerWindows(const platform::Services &services, Tkernel &kernel,
                  Tfr_caderno_aberto &notebook);

    bool hasCover() const override { return true; }
    bool coverVisible() const override { return m_cover.isVisible(); }
    void showCover() override;
    void hideCover() override { m_cover.hide(); }
    QPoint coverPosition() const override { return m_cover.pos(); }
    void moveCover(const QPoint &topLeft) override { m_cover.move(topLeft); }
    void resizeCover(const QSize &size) override { m_cover.resize(size); }
    void layOutCover() override;
    void setCoverDeskButtonVisible(bool visible) override;

    bool deskVisible() const override { return m_desk.isVisible(); }
    void setDeskVisible(bool visible) override;
    void layOutDesk(const QSize &screen) override;

    void showAbout(const QPixmap &title) override;
    void showRecipeZoom(unsigned recipe, Side side) override;
    void exportRecipe(notebook::ExportKind kind, unsigned recipe, Side side) override;
    void showResourceZoom(const QString &path) override;
    void showPictureZoom(const QImage &picture, bool fullScreen) override;

    // The window that prints the notebook as a book, over the notebook; it closes itself.
    void showBookPrint();

    Tfr_capa &cover() { return m_cover; }
    Tfr_desktop &desk() { return m_desk; }
    TfrZoomReceita &recipeZoom() { return m_recipeZoom; }
    TfrZoomRecurso &resourceZoom() { return m_resourceZoom; }

private:
    const platform::Services &m_services;
    Tkernel &m_kernel;
    NotebookSurface &m_notebook;
    // Owns the picture zooms, which close with it.
    QWidget &m_notebookWindow;
    funclib::TFuncLib m_lib;
    Tfr_capa m_cover;
    Tfr_sobre m_about;
    TfrZoomRecurso m_resourceZoom;
    TfrZoomReceita m_recipeZoom;
    Tfr_desktop m_desk;
    bool m_coverPlaced = false;
};

} // namespace viewer
