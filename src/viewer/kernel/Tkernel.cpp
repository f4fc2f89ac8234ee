#include "viewer/kernel/Tkernel.h"

#include "funclib/SettingsFiles.h"
#include "notebook/Maker.h"
#include "notebook/NotebookLock.h"
#include "notebook/RecipeExport.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "platform/StoreMessages.h"
#include "store/NotebookFiles.h"
#include "text/Files.h"
#include "text/Strings.h"
#include "viewer/kernel/NotebookSurface.h"

#include <chrono>
#include <utility>

namespace viewer {

namespace {

// The cover sits this far right of the notebook's left edge, at the same top.
constexpr int coverOffset = 241;

} // namespace

const QString Tkernel::printJobTitle = QStringLiteral("Dozozovu Zerazivi 1.0.0");
const QString Tkernel::resourcePrintJobTitle =
    QStringLiteral("Panelume 1.0.0 :: Impressão de Recurso");

Tkernel::Tkernel(const platform::Services &services)
    : m_services(services), m_funcLib(services),
      m_recipes(services.paths.installDir(), services.messages),
      m_search(services.paths.installDir())
{
}

void Tkernel::start(store::SplashImage *image, store::ProgressBar *bar)
{
    m_recipes.setProgressDisplay(image, bar, &m_services.random);
    m_loadedIndex = text::fileStamp(m_recipes.indexPath());
    const text::Status loaded = m_recipes.load();
    // The loading window goes with the first tick; the collection must not keep it.
    m_recipes.setProgressDisplay(nullptr, nullptr, nullptr);
    if (!loaded) {
        showFailure(loaded);
    }
    // Building a missing search index reads every document: the bar goes through it again.
    notebook::SearchIndex::Progress progress;
    if (bar != nullptr) {
        progress = [bar, count = static_cast<int>(m_recipes.getCount())](std::size_t done) {
            if (done == 100) {
                bar->setMaximum(count);
            }
            bar->setPosition(static_cast<int>(done));
        };
    }
    const text::Status indexed = m_search.prepare(progress);
    if (!indexed) {
        showFailure(indexed);
    }
}

void Tkernel::showFailure(const text::Status &status)
{
    m_services.dialogs.showMessage(QString::fromStdString(status.message()),
                                   platform::Dialogs::Icon::Error);
}

void Tkernel::post(Slot slot, int code)
{
    m_slots[static_cast<int>(slot)] = code;
    if (m_postHook) {
        m_postHook();
    }
}

void Tkernel::tick()
{
    if (m_notebook == nullptr) {
        return;
    }
    if (m_layoutPending) {
        m_layoutPending = false;
        layOut();
    }
    for (Slot slot : {Slot::Cover, Slot::Desk, Slot::Notebook, Slot::NotebookSecond}) {
        int &held = m_slots[static_cast<int>(slot)];
        if (held > 0) {
            const int code = held;
            held = 0; // cleared first: a tick nested in this command's dialogs must not rerun it
            execute(slot, code);
        }
    }
    checkReload();
    if (!m_notebook->notebookVisible() && !m_later->coverVisible()) {
        if (m_later->hasCover()) {
            m_later->showCover();
        } else {
            // Nothing would be left on screen.
            endProgram();
        }
        if (m_loadingDone) {
            std::exchange(m_loadingDone, nullptr)();
        }
    }
}

void Tkernel::layOut()
{
    m_later->layOutDesk(m_screen);
    if (m_screen == QSize(1024, 768)) {
        m_later->resizeCover(QSize(450, 650));
        m_notebook->resizeNotebook(QSize(1000, 700));
    }
    m_later->layOutCover();
    m_notebook->layOut();
    if (!m_later->hasCover()) {
        // No cover to open it from: the notebook replaces the loading window itself.
        abrirCaderno();
        if (m_loadingDone) {
            std::exchange(m_loadingDone, nullptr)();
        }
    }
}

void Tkernel::execute(Slot slot, int code)
{
    switch (slot) {
    case Slot::Cover:
        executeCover(code);
        break;
    case Slot::Desk:
        executeDesk(code);
        break;
    case Slot::Notebook:
    case Slot::NotebookSecond:
        executeNotebook(code);
        break;
    }
}

void Tkernel::executeCover(int code)
{
    switch (code) {
    case codes::coverToggleDesk:
        alternarMesa();
        break;
    case codes::coverOpenNotebook:
        abrirCaderno();
        break;
    case codes::coverAbout:
        m_later->showAbout(m_notebook->titlePicture());
        break;
    case codes::endProgram:
        endProgram();
        break;
    default:
        break;
    }
}

void Tkernel::executeDesk(int code)
{
    switch (code) {
    case codes::deskToggleDesk:
        alternarMesa();
        break;
    case codes::deskRandomPage:
        if (!m_notebook->notebookVisible()) {
            abrirCaderno();
        }
        m_pages.randomPage(m_recipes.getCount(), m_services.random);
        mostrarPaginas();
        break;
    case codes::deskGoToIndex:
        if (!m_notebook->notebookVisible()) {
            abrirCaderno();
        }
        m_pages.goToIndex();
        mostrarPaginas();
        break;
    case codes::endProgram:
        endProgram();
        break;
    default:
        break;
    }
}

void Tkernel::executeNotebook(int code)
{
    switch (code) {
    case codes::toggleDesk:
        alternarMesa();
        break;
    case codes::closeNotebook:
        fecharCaderno();
        break;
    case codes::saveOwnerName: {
        const QString path = platform::toQString(m_services.paths.at(store::files::ownerName));
        if (const text::Status written =
                funclib::SettingsFiles::writeValue(m_notebook->ownerNameEntered(), path);
            !written) {
            const QString message =
                QStringLiteral("Não foi possível gravar o nome em %1.").arg(path);
            m_services.dialogs.showMessage(platform::withReason(message, written),
                                           platform::Dialogs::Icon::Error);
        }
        mostrarPaginas();
        break;
    }
    case codes::unlockOwnerName:
        m_notebook->unlockOwnerName();
        break;
    case codes::pageLeft:
        m_pages.turnLeft();
        mostrarPaginas();
        break;
    case codes::pageRight:
        if (m_pages.turnRight()) {
            mostrarPaginas();
        }
        break;
    case codes::openWebAddress:
        m_funcLib.runProgram(funclib::makerWebAddress());
        break;
    case codes::fillRecipes:
        m_notebook->fillRecipes();
        break;
    case codes::openSelectedRecipe:
        if (const auto name = m_notebook->selectedRecipe()) {
            abrirNaReceita(*name);
        }
        break;
    case codes::openSearchPick:
        abrirNaReceita(m_notebook->searchPick());
        break;
    case codes::goToIndex:
        m_pages.goToIndex();
        mostrarPaginas();
        break;
    case codes::printLeft:
        printRecipe(Side::Left);
        break;
    case codes::printRight:
        printRecipe(Side::Right);
        break;
    case codes::printResource:
        if (m_notebook->resourcesVisible()) {
            m_notebook->printResource(resourcePrintJobTitle);
        }
        break;
    case codes::zoomLeft:
        zoomRecipe(Side::Left);
        break;
    case codes::zoomRight:
        zoomRecipe(Side::Right);
        break;
    case codes::exportHtml:
    case codes::exportHtml + 1:
    case codes::exportSelfExecuting:
    case codes::exportSelfExecuting + 1:
    case codes::exportRtf:
    case codes::exportRtf + 1:
    case codes::exportPlainText:
    case codes::exportPlainText + 1:
    case codes::exportJpeg:
    case codes::exportJpeg + 1:
        if (const auto command = notebook::RecipeExport::commandOf(code)) {
            exportRecipe(command->kind, command->rightPage ? Side::Right : Side::Left);
        }
        break;
    case codes::tenPagesLeft:
        m_pages.turnTenLeft();
        mostrarPaginas();
        break;
    case codes::tenPagesRight:
        m_pages.turnTenRight();
        mostrarPaginas();
        break;
    default:
        break;
    }
}

void Tkernel::checkReload()
{
    const std::filesystem::path file = m_services.paths.at(store::files::reloadMessage);
    // One message is acted on once: on a notebook the user cannot write the message stays,
    // and acting on it again at every tick would reload and complain for ever.
    const std::optional<text::FileStamp> stamp = text::fileStamp(file);
    if (!stamp || stamp == m_handledReload) {
        reloadIfIndexReplaced();
        return;
    }
    text::Status ignored; // no message to read is no message
    const std::optional<std::string> content =
        text::readFile(file, ignored, text::readBound::setting);
    if (!content || text::trimView(*content) != store::files::reloadText) {
        reloadIfIndexReplaced();
        return;
    }
    // Consumed before the work, so a tick nested in a message below does not reload again.
    // When it cannot be emptied, its stamp marks it as done instead.
    m_handledReload.reset();
    const text::Status emptying = text::atomicWrite(file, "\r\n", m_commitCheck);
    const bool emptied = emptying.ok();
    if (!emptied) {
        m_handledReload = stamp;
    }
    reloadRecipes();
    // Said once a run: the user can read the notebook, and the next message is acted on all
    // the same.
    if (!emptied && !m_reloadFailureShown) {
        m_reloadFailureShown = true;
        m_services.dialogs.showMessage(
            QStringLiteral("Não foi possível esvaziar o aviso de recarga (%1). As receitas "
                           "foram recarregadas; este aviso não será repetido.")
                .arg(QString::fromStdString(emptying.message())),
            platform::Dialogs::Icon::Warning);
    }
}

void Tkernel::reloadIfIndexReplaced()
{
    // The message is written last, after the index and the search index; a writer that ends
    // in between (killed, crashed, the session closed) leaves a replaced index and no
    // message. The index's own stamp catches that, but only once no change holds the
    // notebook: while one does, its message is still to come and acting now would reload
    // twice. No writer removes the index; reading a missing one would only complain.
    const std::optional<text::FileStamp> index = text::fileStamp(m_recipes.indexPath());
    if (!index || index == m_loadedIndex) {
        return;
    }
    notebook::NotebookLock lock(m_services.paths.installDir());
    if (!lock.acquire(notebook::NotebookLock::Kind::Shared, std::chrono::milliseconds(0))
        && !lock.cannotLock()) {
        return;
    }
    lock.release(); // the search index is rebuilt under the exclusive lock
    reloadRecipes();
}

void Tkernel::reloadRecipes()
{
    m_notebook->clearIndexLists();
    m_recipes.setProgressDisplay(nullptr, nullptr, nullptr);
    // Taken before reading: an index replaced during the read differs from it, so the next
    // tick reads that one too.
    m_loadedIndex = text::fileStamp(m_recipes.indexPath());
    const text::Status loaded = m_recipes.load();
    if (!loaded) {
        showFailure(loaded);
    }
    const text::Status indexed = m_search.build();
    if (!indexed) {
        showFailure(indexed);
    }
    mostrarPaginas();
}

void Tkernel::mostrarPaginas()
{
    const notebook::PageView view = m_pages.render(m_recipes.getCount());
    m_notebook->render(view);
    if (m_renderObserver) {
        m_renderObserver(view);
    }
    if (view.kind == notebook::PageView::Kind::Closing) {
        post(Slot::Notebook, codes::closeNotebook);
    }
}

void Tkernel::abrirCaderno()
{
    if (m_later->hasCover()) {
        m_notebook->moveNotebook(m_later->coverPosition() - QPoint(coverOffset, 0));
        m_later->hideCover();
    }
    m_pages.openNotebook();
    mostrarPaginas();
    m_notebook->showNotebook();
}

void Tkernel::fecharCaderno()
{
    if (m_later->hasCover()) {
        m_later->moveCover(m_notebook->notebookPosition() + QPoint(coverOffset, 0));
    }
    if (m_notebook->notebookVisible()) {
        m_notebook->hideNotebook();
    }
}

void Tkernel::alternarMesa()
{
    const QString file = platform::toQString(m_services.paths.at(store::files::deskShown));
    const bool deskWasVisible = m_later->deskVisible();
    m_later->setCoverDeskButtonVisible(deskWasVisible);
    m_notebook->setDeskButtonVisible(deskWasVisible);
    m_later->setDeskVisible(!deskWasVisible);
    // Only the next start reads it; a failed write costs nothing now.
    (void)funclib::SettingsFiles::writeValue(deskWasVisible ? "0" : "1", file);
}

void Tkernel::abrirNaReceita(const std::string &name)
{
    if (name.empty()) {
        return;
    }
    m_pages.openAtRecipe(m_recipes.indexOfName(name));
    mostrarPaginas();
}

void Tkernel::printRecipe(Side side)
{
    if (!m_notebook->pageTextVisible(side)) {
        return;
    }
    const auto answer =
        m_services.dialogs.askTitled(QStringLiteral("Panelume :: Imprimir Receita"),
                                     QStringLiteral("Confirma impressão desta receita?"));
    // The question may have waited through a reload; the page is asked again.
    if (answer == platform::Dialogs::Answer::Yes && m_notebook->pageTextVisible(side)) {
        m_notebook->printPageText(side, printJobTitle);
    }
}

void Tkernel::zoomRecipe(Side side)
{
    m_notebook->setExportSide(side);
    const unsigned recipe = side == Side::Left ? m_pages.receitaEsq() : m_pages.receitaDir();
    if (recipe < m_recipes.getCount()) {
        m_later->showRecipeZoom(recipe, side);
    }
}

void Tkernel::exportRecipe(notebook::ExportKind kind, Side side)
{
    const unsigned recipe = side == Side::Left ? m_pages.receitaEsq() : m_pages.receitaDir();
    m_later->exportRecipe(kind, recipe, side);
}

void Tkernel::endProgram()
{
    m_services.messages.requestExit();
}

} // namespace viewer
