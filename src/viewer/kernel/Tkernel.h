#pragma once

// The viewer's kernel: it owns the recipe collection, the page state and the search index
// for the whole run, and on each tick carries out the commands the windows posted, in a
// fixed order (cover, desk, notebook first then second slot), then looks for the writer's
// reload message (or a recipe index replaced without one). A plain class: the driver calls
// tick(), tests call it by hand.

#include "funclib/TFuncLib.h"
#include "notebook/PageModel.h"
#include "notebook/SearchIndex.h"
#include "platform/Services.h"
#include "store/TReceitas.h"
#include "text/Files.h"
#include "viewer/kernel/Commands.h"
#include "viewer/kernel/LaterWindows.h"

#include <QSize>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace viewer {

class NotebookSurface;

class Tkernel
{
public:
    static const QString printJobTitle;         // recipes
    static const QString resourcePrintJobTitle; // resources

    // The services must outlive the kernel.
    explicit Tkernel(const platform::Services &services);

    // Loads the recipe index, moving the loading window's bar and pictures (either may be
    // null), then the search index, built when it is missing. A failure is shown and the
    // viewer goes on with what it could read.
    void start(store::SplashImage *image, store::ProgressBar *bar);

    // The windows. Until the notebook is attached a tick does nothing; without later
    // windows their commands do nothing.
    void attachNotebook(NotebookSurface &notebook) { m_notebook = &notebook; }
    void setLaterWindows(LaterWindows &windows) { m_later = &windows; }
    void setScreenSize(const QSize &size) { m_screen = size; }
    // Called once the first window replaced the loading window.
    void setLoadingDone(std::function<void()> done) { m_loadingDone = std::move(done); }
    // Called after every rendering of the pages (a diagnostic log of the end-to-end tests).
    void setRenderObserver(std::function<void(const notebook::PageView &)> observer)
    {
        m_renderObserver = std::move(observer);
    }
    // Called after every post, so the driver runs a tick at once.
    void setPostHook(std::function<void()> hook) { m_postHook = std::move(hook); }

    // A poster overwrites the slot; the command runs on the next tick.
    void post(Slot slot, int code);
    int slot(Slot slot) const { return m_slots[static_cast<int>(slot)]; }

    void tick();

    // Tests break the emptying of the reload message as a notebook the user cannot write
    // breaks it.
    void setCommitCheckForTesting(text::CommitCheck check) { m_commitCheck = std::move(check); }

    const store::TReceitas &recipes() const { return m_recipes; }
    LaterWindows &laterWindows() { return *m_later; }
    const notebook::PageModel &pages() const { return m_pages; }
    notebook::SearchIndex &searchIndex() { return m_search; }
    const notebook::SearchIndex &searchIndex() const { return m_search; }

private:
    void layOut();
    void execute(Slot slot, int code);
    void executeCover(int code);
    void executeDesk(int code);
    void executeNotebook(int code);
    void checkReload();
    void reloadIfIndexReplaced();
    void reloadRecipes();

    // The actions of the command tables.
    void mostrarPaginas();
    void abrirCaderno();
    void fecharCaderno();
    void alternarMesa();
    void abrirNaReceita(const std::string &name);
    void printRecipe(Side side);
    void zoomRecipe(Side side);
    void exportRecipe(notebook::ExportKind kind, Side side);
    void endProgram();
    void showFailure(const text::Status &status);

    platform::Services m_services;
    funclib::TFuncLib m_funcLib;
    store::TReceitas m_recipes;
    notebook::PageModel m_pages;
    notebook::SearchIndex m_search;
    NotebookSurface *m_notebook = nullptr;
    LaterWindows m_noLaterWindows;
    LaterWindows *m_later = &m_noLaterWindows;
    QSize m_screen;
    std::array<int, slotCount> m_slots{};
    bool m_layoutPending = true;
    std::optional<text::FileStamp> m_handledReload; // the reload message last acted on
    std::optional<text::FileStamp> m_loadedIndex;   // the recipe index as last read
    bool m_reloadFailureShown = false;
    text::CommitCheck m_commitCheck;
    std::function<void()> m_loadingDone;
    std::function<void()> m_postHook;
    std::function<void(const notebook::PageView &)> m_renderObserver;
};

} // namespace viewer
