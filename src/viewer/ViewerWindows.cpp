#include "viewer/ViewerWindows.h"

#include "notebook/RecipeExport.h"
#include "viewer/book/BookPrintWindow.h"
#include "viewer/kernel/Tkernel.h"
#include "viewer/notebook/Tfr_caderno_aberto.h"
#include "viewer/zoom/Tfr_zoom.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

namespace viewer {

ViewerWindows::ViewerWindows(const platform::Services &services, Tkernel &kernel,
                             Tfr_caderno_aberto &notebook)
    : m_services(services), m_kernel(kernel), m_notebook(notebook), m_notebookWindow(notebook),
      m_lib(services), m_cover([&kernel](int code) { kernel.post(Slot::Cover, code); }),
      m_about(services.desktop, services.paths), m_resourceZoom(services.dialogs),
      m_recipeZoom(services, [this] { m_notebook.popUpExportMenu(); }),
      m_desk(m_lib, m_cover, [&kernel](int code) { kernel.post(Slot::Desk, code); })
{
    QObject::connect(&notebook, &Tfr_caderno_aberto::bookPrintRequested, &notebook,
                     [this] { showBookPrint(); });
}

void ViewerWindows::showBookPrint()
{
    auto *window = new BookPrintWindow(m_services, m_kernel.recipes(), &m_notebookWindow,
                                       m_cover.coverPicture());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->lv_categorias->setFocus();
}

void ViewerWindows::showCover()
{
    m_cover.show();
    m_cover.raise();
    m_cover.activateWindow();
    m_cover.setFocus();
}

void ViewerWindows::layOutCover()
{
    m_cover.layOutButtons();
    if (!m_coverPlaced) {
        m_coverPlaced = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            m_cover.move(screen->availableGeometry().center() - m_cover.rect().center());
        }
    }
}

void ViewerWindows::setCoverDeskButtonVisible(bool visible)
{
    m_cover.setDeskButtonVisible(visible);
}

void ViewerWindows::setDeskVisible(bool visible)
{
    m_desk.setVisible(visible);
    if (visible) {
        m_desk.lower();
    }
}

void ViewerWindows::layOutDesk(const QSize &screen)
{
    // The first tick shows the desk over the whole screen but a strip for the task bar;
    // its first showing may hide it again at once.
    m_desk.setGeometry(0, 0, screen.width(), std::max(screen.height() - 20, 1));
    setDeskVisible(true);
}

void ViewerWindows::showAbout(const QPixmap &title)
{
    m_about.setLogo(title.toImage());
    m_about.exec();
}

void ViewerWindows::showRecipeZoom(unsigned recipe, Side)
{
    if (recipe >= m_kernel.recipes().getCount()) {
        return;
    }
    m_recipeZoom.showRecipe(m_kernel.recipes().getRecipe(static_cast<int>(recipe)));
}

void ViewerWindows::exportRecipe(notebook::ExportKind kind, unsigned recipe, Side side)
{
    if (recipe >= m_kernel.recipes().getCount()) {
        return;
    }
    const NotebookSurface::PageText page = m_notebook.pageText(side);
    if (page.document == nullptr) {
        return;
    }
    notebook::RecipeExport exporter(m_services);
    (void)exporter.run(
        kind, {m_kernel.recipes().getRecipe(static_cast<int>(recipe)), *page.document, page.width});
}

void ViewerWindows::showResourceZoom(const QString &path)
{
    if (!m_resourceZoom.loadResource(path)) {
        m_services.dialogs.showMessage(QStringLiteral("Não foi possível abrir o recurso\n\n")
                                           + path,
                                       platform::Dialogs::Icon::Error);
        return;
    }
    m_resourceZoom.exec();
}

void ViewerWindows::showPictureZoom(const QImage &picture, bool fullScreen)
{
    // One window per click, owned by the notebook; closing it destroys it.
    auto *zoom = new Tfr_zoom(&m_notebookWindow);
    zoom->showPicture(picture);
    if (fullScreen) {
        zoom->fillScreen();
    }
}

} // namespace viewer
