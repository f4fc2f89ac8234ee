#include "viewer/kernel/Tkernel.h"

#include "notebook/NotebookLock.h"
#include "richtext/Jpeg.h"
#include "viewer/kernel/KernelDriver.h"
#include "viewer/kernel/NotebookSurface.h"
#include "viewer/loading/LoadingWindow.h"

#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"
#include "support/TestServices.h"

#include "text/Cp1252.h"
#include "text/Files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using notebook::PageView;
using testsupport::readBytes;
using testsupport::writeBytes;
using viewer::Side;
using viewer::Slot;
namespace codes = viewer::codes;

// The notebook window as the kernel sees it, recording what it was asked.
class FakeNotebook : public viewer::NotebookSurface
{
public:
    bool notebookVisible() const override { return visible; }
    void showNotebook() override { visible = true; }
    void hideNotebook() override { visible = false; }
    QPoint notebookPosition() const override { return position; }
    void moveNotebook(const QPoint &topLeft) override { position = topLeft; }
    void resizeNotebook(const QSize &s) override { size = s; }
    void layOut() override { ++layouts; }
    void render(const PageView &view) override { views.push_back(view); }
    void fillRecipes() override { ++fills; }
    std::optional<std::string> selectedRecipe() const override { return selected; }
    std::string searchPick() const override { return pick; }
    std::string ownerNameEntered() const override { return owner; }
    void unlockOwnerName() override { unlocked = true; }
    void clearIndexLists() override { ++listClears; }
    void setDeskButtonVisible(bool v) override { deskButton = v; }
    bool pageTextVisible(Side) const override { return textVisible; }
    void printPageText(Side side, const QString &title) override
    {
        printed.push_back((side == Side::Left ? "L " : "R ") + title);
    }
    bool resourcesVisible() const override { return false; }
    void printResource(const QString &title) override { printed.push_back(title); }
    void setExportSide(Side side) override { exportSideSet = side; }
    Side exportSide() const override { return exportSideSet.value_or(Side::Left); }
    void popUpExportMenu() override {}
    PageText pageText(Side) const override { return {}; }
    QPixmap titlePicture() const override { return {}; }

    int page() const { return views.empty() ? -99 : views.back().page; }

    bool visible = false;
    QPoint position{500, 40};
    QSize size{792, 504};
    int layouts = 0;
    std::vector<PageView> views;
    int fills = 0;
    std::optional<std::string> selected;
    std::string pick;
    std::string owner;
    bool unlocked = false;
    int listClears = 0;
    bool deskButton = false;
    bool textVisible = true;
    QStringList printed;
    std::optional<Side> exportSideSet;
};

class RecordingLaterWindows : public viewer::LaterWindows
{
public:
    void exportRecipe(notebook::ExportKind kind, unsigned recipe, Side side) override
    {
        exports.push_back({kind, recipe, side});
    }
    void showRecipeZoom(unsigned recipe, Side) override { zooms.push_back(recipe); }
    struct Made
    {
        notebook::ExportKind kind;
        unsigned recipe;
        Side side;
    };
    std::vector<Made> exports;
    std::vector<unsigned> zooms;
};

// Asks the hook before answering from the script: a tick nested in a modal question.
class HookedDialogs : public testsupport::CheckedDialogs
{
public:
    Answer ask(const QString &question, Buttons buttons, Icon icon) override
    {
        if (whileOpen) {
            std::exchange(whileOpen, nullptr)();
        }
        return platform::ScriptedDialogs::ask(question, buttons, icon);
    }
    Answer askTitled(const QString &title, const QString &question, Buttons buttons,
                     Icon icon) override
    {
        if (whileOpen) {
            std::exchange(whileOpen, nullptr)();
        }
        return platform::ScriptedDialogs::askTitled(title, question, buttons, icon);
    }
    std::function<void()> whileOpen;
};

std::string indexOf(int recipes)
{
    std::string index;
    for (int i = 0; i < recipes; ++i) {
        const std::string n = std::to_string(i);
        index += "[recName];Receita " + n + ";\r\n[catName];Cat" + std::to_string(i % 3)
                 + ";\r\n[OBJ];[RICHTEXT];doc" + n + ";0;100;pagewidth;textheight;\r\n";
    }
    return index;
}

struct Viewer
{
    explicit Viewer(int recipes)
    {
        testsupport::makeInstallation(dir.path(), indexOf(recipes));
        for (int i = 0; i < recipes; ++i) {
            writeDocument(i);
        }
        kernel.attachNotebook(notebook);
        kernel.setLaterWindows(later);
        kernel.start(nullptr, nullptr);
    }
    void writeDocument(int i) const
    {
        writeBytes(dir / ("dados/rdg/rtf/doc" + std::to_string(i) + ".rtf"),
                   "{\\rtf1 texto " + std::to_string(i) + "}");
    }
    // Ticks until the slots are empty, as the driver does after each post.
    void settle()
    {
        do {
            kernel.tick();
        } while (kernel.slot(Slot::Notebook) != 0 || kernel.slot(Slot::Desk) != 0);
    }
    std::filesystem::path reloadFile() const { return dir / "dados/cfg/escritor_msg.var"; }

    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    HookedDialogs dialogs;
    platform::Services services{dialogs, ts.desktop, ts.paths, ts.messages, ts.random};
    viewer::Tkernel kernel{services};
    FakeNotebook notebook;
    RecordingLaterWindows later;
};

TEST(Tkernel, FirstTickLaysOutAndOpensTheNotebookAtTheFirstPages)
{
    Viewer v(8);
    EXPECT_TRUE(std::filesystem::exists(v.dir / "dados/rdg/search.rdg"));
    EXPECT_EQ(v.kernel.searchIndex().lineCount(), 8u);
    bool loadingDone = false;
    v.kernel.setLoadingDone([&] { loadingDone = true; });
    v.kernel.setScreenSize(QSize(1024, 768));
    v.kernel.tick();
    EXPECT_EQ(v.notebook.layouts, 1);
    EXPECT_EQ(v.notebook.size, QSize(1000, 700));
    EXPECT_TRUE(v.notebook.visible);
    EXPECT_EQ(v.notebook.page(), 0);
    EXPECT_TRUE(loadingDone);
    v.kernel.tick();
    EXPECT_EQ(v.notebook.layouts, 1);
    EXPECT_EQ(v.notebook.views.size(), 1u); // an idle tick renders nothing
    EXPECT_EQ(v.ts.messages.exitRequests, 0);
}

TEST(Tkernel, TheLastOfTwoPostsBetweenTicksWins)
{
    Viewer v(8);
    v.kernel.tick();
    v.kernel.post(Slot::Notebook, codes::tenPagesRight);
    v.kernel.post(Slot::Notebook, codes::pageRight);
    v.kernel.tick();
    EXPECT_EQ(v.notebook.page(), 1);
    EXPECT_EQ(v.kernel.slot(Slot::Notebook), 0);
}

TEST(Tkernel, SlotsRunCoverDeskThenNotebookFirstAndSecond)
{
    Viewer v(8);
    v.kernel.tick();
    v.kernel.post(Slot::NotebookSecond, codes::pageRight);
    v.kernel.post(Slot::Notebook, codes::goToIndex);
    v.kernel.post(Slot::Desk, codes::deskGoToIndex);
    v.kernel.post(Slot::Cover, 77); // unknown: taken and cleared without effect
    const std::size_t before = v.notebook.views.size();
    v.kernel.tick();
    ASSERT_EQ(v.notebook.views.size(), before + 3);
    EXPECT_EQ(v.notebook.views[before].page, 1);     // desk
    EXPECT_EQ(v.notebook.views[before + 1].page, 1); // notebook, first slot
    EXPECT_EQ(v.notebook.views[before + 2].page, 2); // notebook, second slot
    for (Slot s : {Slot::Cover, Slot::Desk, Slot::Notebook, Slot::NotebookSecond}) {
        EXPECT_EQ(v.kernel.slot(s), 0);
    }
}

TEST(Tkernel, ClosingFromTheFirstPagesEndsTheProgramWithoutACover)
{
    Viewer v(8);
    v.kernel.tick();
    v.kernel.post(Slot::Notebook, codes::pageLeft);
    v.kernel.tick();
    EXPECT_EQ(v.notebook.views.back().kind, PageView::Kind::Closing);
    EXPECT_EQ(v.kernel.slot(Slot::Notebook), codes::closeNotebook); // posted by the rendering
    EXPECT_EQ(v.ts.messages.exitRequests, 0);
    v.kernel.tick();
    EXPECT_FALSE(v.notebook.visible);
    EXPECT_GE(v.ts.messages.exitRequests, 1);

    Viewer w(2);
    w.kernel.tick();
    w.kernel.post(Slot::Desk, codes::endProgram);
    w.kernel.tick();
    EXPECT_EQ(w.ts.messages.exitRequests, 1);
}

TEST(Tkernel, ReloadMessageReloadsRecipesSearchIndexAndPages)
{
    // Pair 6 of 12 recipes; three are deleted and the writer asks for a reload.
    Viewer v(12);
    v.kernel.tick();
    v.notebook.selected = text::utf8ToCp1252("Receita 8");
    v.kernel.post(Slot::Notebook, codes::openSelectedRecipe);
    v.kernel.tick();
    ASSERT_EQ(v.notebook.page(), 6);

    // Lower case is no reload message: nothing happens and the file stays.
    const std::size_t before = v.notebook.views.size();
    writeBytes(v.reloadFile(), "reload all\r\n");
    v.kernel.tick();
    EXPECT_EQ(readBytes(v.reloadFile()), "reload all\r\n");
    EXPECT_EQ(v.notebook.listClears, 0);
    EXPECT_EQ(v.notebook.views.size(), before);

    writeBytes(v.dir / "dados/rdg/index.rdg", indexOf(9));
    writeBytes(v.reloadFile(), "  RELOAD ALL\r\n");
    v.kernel.tick();
    EXPECT_EQ(readBytes(v.reloadFile()), "\r\n");
    EXPECT_EQ(v.kernel.recipes().getCount(), 9u);
    EXPECT_EQ(v.kernel.searchIndex().lineCount(), 9u);
    EXPECT_EQ(v.notebook.listClears, 1);
    ASSERT_EQ(v.notebook.views.size(), before + 1);
    const PageView &view = v.notebook.views.back();
    EXPECT_EQ(view.page, 6);
    EXPECT_EQ(view.left, 8u);
    EXPECT_FALSE(view.showRight);
    v.kernel.tick(); // consumed once
    EXPECT_EQ(v.notebook.views.size(), before + 1);
}

// A notebook the user cannot write: the message cannot be emptied. It is acted on once and
// the failure said once, and a later message is acted on again.
TEST(Tkernel, AMessageThatCannotBeEmptiedIsActedOnOnceAndSaidOnce)
{
    Viewer v(4);
    v.kernel.tick();
    bool writable = false;
    v.kernel.setCommitCheckForTesting(
        [&writable](const std::filesystem::path &) { return writable; });
    writeBytes(v.reloadFile(), "RELOAD ALL\r\n");
    writeBytes(v.dir / "dados/rdg/index.rdg", indexOf(3));
    const std::size_t before = v.notebook.views.size();
    for (int i = 0; i < 5; ++i) {
        v.kernel.tick();
    }
    EXPECT_EQ(readBytes(v.reloadFile()), "RELOAD ALL\r\n");
    EXPECT_EQ(v.kernel.recipes().getCount(), 3u);
    EXPECT_EQ(v.notebook.listClears, 1);
    EXPECT_EQ(v.notebook.views.size(), before + 1);
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    EXPECT_TRUE(v.dialogs.lastMessage().contains(QStringLiteral("disco cheio")))
        << v.dialogs.lastMessage().toStdString();

    // The writer's next message (a new file) is acted on, without a second complaint.
    writeBytes(v.dir / "dados/cfg/novo", "RELOAD ALL\r\n");
    writeBytes(v.dir / "dados/rdg/index.rdg", indexOf(2));
    std::filesystem::rename(v.dir / "dados/cfg/novo", v.reloadFile());
    v.kernel.tick();
    v.kernel.tick();
    EXPECT_EQ(v.kernel.recipes().getCount(), 2u);
    EXPECT_EQ(v.notebook.listClears, 2);
    EXPECT_EQ(v.dialogs.messages().size(), 1);

    // Once it can be written again, a message is emptied as usual.
    writable = true;
    writeBytes(v.dir / "dados/cfg/novo", "RELOAD ALL\r\n");
    std::filesystem::rename(v.dir / "dados/cfg/novo", v.reloadFile());
    v.kernel.tick();
    EXPECT_EQ(readBytes(v.reloadFile()), "\r\n");
    EXPECT_EQ(v.notebook.listClears, 3);
}

// The writer replaces the index, then the search index, then writes its message, all under
// the notebook's lock. One that ends in between leaves a new index and no message: the
// viewer reads it once nothing holds the notebook any more, and only once.
TEST(Tkernel, AnIndexReplacedWithoutItsMessageIsReadOnceNoChangeHoldsTheNotebook)
{
    Viewer v(4);
    v.kernel.tick();
    const std::size_t before = v.notebook.views.size();
    const auto replaceIndex = [&v](int recipes) {
        v.writeDocument(recipes - 1);
        ASSERT_TRUE(text::atomicWrite(v.dir / "dados/rdg/index.rdg", indexOf(recipes)));
    };

    {
        notebook::NotebookLock writer(v.dir.path());
        ASSERT_TRUE(writer.acquire(notebook::NotebookLock::Kind::Exclusive));
        replaceIndex(5);
        v.kernel.tick(); // the change is under way: its message is still to come
        EXPECT_EQ(v.kernel.recipes().getCount(), 4u);
    } // the writer ends without its message

    v.kernel.tick();
    EXPECT_EQ(v.kernel.recipes().getCount(), 5u);
    EXPECT_EQ(v.kernel.searchIndex().lineCount(), 5u);
    EXPECT_EQ(v.notebook.listClears, 1);
    EXPECT_EQ(v.notebook.views.size(), before + 1);
    EXPECT_FALSE(std::filesystem::exists(v.reloadFile()));
    v.kernel.tick();
    EXPECT_EQ(v.notebook.listClears, 1);

    // A change that ends as it should, message last, is read once.
    {
        notebook::NotebookLock writer(v.dir.path());
        ASSERT_TRUE(writer.acquire(notebook::NotebookLock::Kind::Exclusive));
        replaceIndex(6);
        v.kernel.tick();
        ASSERT_TRUE(text::atomicWrite(v.reloadFile(), "RELOAD ALL\r\n"));
    }
    v.kernel.tick();
    v.kernel.tick();
    EXPECT_EQ(v.kernel.recipes().getCount(), 6u);
    EXPECT_EQ(v.notebook.listClears, 2);
    EXPECT_EQ(readBytes(v.reloadFile()), "\r\n");

    // An index taken away is no change to read: the viewer keeps its recipes, says nothing.
    std::filesystem::remove(v.dir / "dados/rdg/index.rdg");
    v.kernel.tick();
    EXPECT_EQ(v.kernel.recipes().getCount(), 6u);
    EXPECT_EQ(v.notebook.listClears, 2);
    EXPECT_TRUE(v.dialogs.messages().isEmpty());
}

// The writer's next change lands while the viewer empties the message it read: the
// emptying replaces the writer's new message, yet the change is not missed, since its
// index was published before its message and the viewer reads the index after emptying.
TEST(Tkernel, AChangeWhoseMessageTheEmptyingReplacesIsStillRead)
{
    Viewer v(4);
    v.kernel.tick();
    bool writerRan = false;
    v.kernel.setCommitCheckForTesting([&](const std::filesystem::path &) {
        if (!std::exchange(writerRan, true)) {
            v.writeDocument(5);
            EXPECT_TRUE(text::atomicWrite(v.dir / "dados/rdg/index.rdg", indexOf(6)));
            EXPECT_TRUE(text::atomicWrite(v.reloadFile(), "RELOAD ALL\r\n"));
        }
        return true;
    });
    writeBytes(v.dir / "dados/rdg/index.rdg", indexOf(5));
    v.writeDocument(4);
    writeBytes(v.reloadFile(), "RELOAD ALL\r\n");
    v.kernel.tick();
    ASSERT_TRUE(writerRan);
    EXPECT_EQ(readBytes(v.reloadFile()), "\r\n"); // the second message is gone...
    EXPECT_EQ(v.kernel.recipes().getCount(), 6u); // ...but not its change
    EXPECT_EQ(v.kernel.searchIndex().lineCount(), 6u);
    v.kernel.tick();
    EXPECT_EQ(v.notebook.listClears, 1);
}

TEST(Tkernel, OddReloadFilesAreReadWithoutBlocking)
{
    Viewer v(2);
    v.kernel.tick();
    const std::size_t before = v.notebook.views.size();
    // A FIFO nobody writes to, and a file far beyond what a message can be.
    ASSERT_EQ(::mkfifo(v.reloadFile().c_str(), 0600), 0);
    v.kernel.tick();
    std::filesystem::remove(v.reloadFile());
    writeBytes(v.reloadFile(), "RELOAD ALL\r\n" + std::string(1 << 20, ' '));
    v.kernel.tick();
    EXPECT_EQ(v.notebook.views.size(), before);
    EXPECT_TRUE(v.dialogs.messages().isEmpty());
}

TEST(Tkernel, AReloadUnderAnOpenPrintQuestionIsCarriedOut)
{
    Viewer v(4);
    v.kernel.tick();
    v.kernel.post(Slot::Notebook, codes::pageRight);
    v.kernel.post(Slot::NotebookSecond, codes::pageRight);
    v.kernel.tick();
    ASSERT_EQ(v.notebook.page(), 2);

    // While the question is open the writer adds a recipe and a nested tick reloads.
    v.dialogs.whileOpen = [&v] {
        std::string index = indexOf(5);
        writeBytes(v.dir / "dados/rdg/index.rdg", index);
        v.writeDocument(4);
        writeBytes(v.reloadFile(), "RELOAD ALL\r\n");
        v.kernel.post(Slot::Notebook, codes::printRight);
        v.kernel.tick();
    };
    v.dialogs.answerNext(platform::Dialogs::Answer::No);  // the nested question, answered first
    v.dialogs.answerNext(platform::Dialogs::Answer::Yes); // the outer one
    v.kernel.post(Slot::Notebook, codes::printLeft);
    v.kernel.tick();
    EXPECT_EQ(v.kernel.recipes().getCount(), 5u);
    EXPECT_EQ(v.kernel.searchIndex().lineCount(), 5u);
    EXPECT_EQ(v.notebook.page(), 2);
    // The nested print (right) was asked and refused; the outer one (left) prints.
    ASSERT_EQ(v.dialogs.prompts().size(), 2u);
    EXPECT_EQ(v.dialogs.prompts()[0].text, "Confirma impressão desta receita?");
    EXPECT_EQ(v.notebook.printed, QStringList{"L Dozozovu Zerazivi 1.0.0"});

    v.notebook.textVisible = false; // a hidden page prints nothing and asks nothing
    v.kernel.post(Slot::Notebook, codes::printLeft);
    v.kernel.tick();
    EXPECT_EQ(v.dialogs.prompts().size(), 2u);
}

TEST(Tkernel, ACommandIsNotRunAgainByATickInsideItsOwnQuestion)
{
    Viewer v(4);
    v.kernel.tick();
    v.kernel.post(Slot::Notebook, codes::pageRight);
    v.kernel.post(Slot::NotebookSecond, codes::pageRight);
    v.kernel.tick();
    ASSERT_EQ(v.notebook.page(), 2);

    // The timer keeps ticking while the print question waits; nothing new is posted.
    int nestedTicks = 0;
    v.dialogs.whileOpen = [&] {
        for (; nestedTicks < 3; ++nestedTicks) {
            v.kernel.tick();
        }
    };
    v.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    v.kernel.post(Slot::Notebook, codes::printLeft);
    v.kernel.tick();
    EXPECT_EQ(nestedTicks, 3);
    EXPECT_EQ(v.dialogs.prompts().size(), 1u);
    EXPECT_EQ(v.notebook.printed, QStringList{"L Dozozovu Zerazivi 1.0.0"});
    EXPECT_EQ(v.kernel.slot(Slot::Notebook), 0);
}

TEST(Tkernel, NotebookCommandsReachTheirActions)
{
    Viewer v(5);
    v.kernel.tick();
    v.notebook.owner = text::utf8ToCp1252("Márcia");
    v.kernel.post(Slot::Notebook, codes::saveOwnerName);
    v.kernel.tick();
    EXPECT_EQ(readBytes(v.dir / "dados/cfg/pertencea.rdg"), text::utf8ToCp1252("Márcia\r\n"));
    v.kernel.post(Slot::Notebook, codes::unlockOwnerName);
    v.kernel.post(Slot::NotebookSecond, codes::fillRecipes);
    v.kernel.tick();
    EXPECT_TRUE(v.notebook.unlocked);
    EXPECT_EQ(v.notebook.fills, 1);

    v.notebook.pick = text::utf8ToCp1252("Receita 3");
    v.kernel.post(Slot::Notebook, codes::openSearchPick);
    v.kernel.tick();
    EXPECT_EQ(v.notebook.page(), 3);
    const std::size_t rendered = v.notebook.views.size();
    v.notebook.pick.clear(); // no pick: the notebook does not move
    v.notebook.selected.reset();
    v.kernel.post(Slot::Notebook, codes::openSearchPick);
    v.kernel.post(Slot::NotebookSecond, codes::openSelectedRecipe);
    v.kernel.tick();
    EXPECT_EQ(v.notebook.views.size(), rendered);

    v.kernel.post(Slot::Notebook, codes::exportSelfExecuting + 1);
    v.kernel.post(Slot::NotebookSecond, codes::zoomLeft);
    v.kernel.tick();
    ASSERT_EQ(v.later.exports.size(), 1u);
    EXPECT_EQ(v.later.exports[0].kind, notebook::ExportKind::Program);
    EXPECT_EQ(v.later.exports[0].recipe, 3u);
    EXPECT_EQ(v.later.exports[0].side, Side::Right);
    EXPECT_EQ(v.later.zooms, std::vector<unsigned>{2u});
    EXPECT_EQ(v.notebook.exportSideSet, Side::Left);

    // The last pair holds recipe 4 alone: no zoom of the empty right page.
    v.kernel.post(Slot::Notebook, codes::tenPagesRight);
    v.kernel.post(Slot::NotebookSecond, codes::zoomRight);
    v.kernel.tick();
    EXPECT_EQ(v.notebook.page(), 4);
    EXPECT_EQ(v.later.zooms.size(), 1u);

    v.kernel.post(Slot::Notebook, codes::openWebAddress);
    v.kernel.tick();
    EXPECT_EQ(v.ts.desktop.opened.size(), 1);

    // Without a desk the desk counts as hidden: toggling shows it and records "1".
    v.kernel.post(Slot::Notebook, codes::toggleDesk);
    v.kernel.tick();
    EXPECT_EQ(readBytes(v.dir / "dados/cfg/showmesa.var"), "1\r\n");
    EXPECT_FALSE(v.notebook.deskButton);
}

TEST(Tkernel, AnOwnerNameThatCannotBeSavedSaysWhy)
{
    Viewer v(2);
    v.kernel.tick();
    testsupport::ReadOnlyFolder cfg(v.dir / "dados/cfg");
    if (!cfg.lock()) {
        GTEST_SKIP() << "no read-only folder can be made here";
    }
    v.notebook.owner = "Ana";
    v.kernel.post(Slot::Notebook, codes::saveOwnerName);
    v.kernel.tick();
    const QString path = QString::fromStdString((v.dir / "dados/cfg/pertencea.rdg").string());
    EXPECT_EQ(v.dialogs.lastMessage(),
              QStringLiteral("Não foi possível gravar o nome em %1: %2")
                  .arg(path, cfg.mounted()
                                 ? QStringLiteral("Sistema de arquivos somente para leitura.")
                                 : QStringLiteral("Permissão negada.")));
}

TEST(Tkernel, AMissingIndexShowsAMessageAndAnEmptyNotebook)
{
    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    viewer::Tkernel kernel{ts.services()};
    FakeNotebook notebook;
    kernel.attachNotebook(notebook);
    kernel.start(nullptr, nullptr);
    ASSERT_EQ(ts.dialogs.messages().size(), 2); // recipe index, then search index
    EXPECT_TRUE(ts.dialogs.messages()[0].contains("index.rdg"));
    kernel.tick();
    kernel.post(Slot::Notebook, codes::tenPagesRight);
    kernel.tick();
    EXPECT_EQ(notebook.views.back().end, PageView::EndOfNotebook::OnLeftHalf);
}

TEST(KernelDriver, APostAndTheWritersMessageRunTicksAndAnIdleKernelWaits)
{
    Viewer v(3);
    viewer::KernelDriver driver(v.kernel, v.dir / "dados/cfg");
    driver.start();
    QElapsedTimer clock;
    clock.start();
    while (!v.notebook.visible && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_TRUE(v.notebook.visible);

    v.kernel.post(Slot::Notebook, codes::goToIndex);
    clock.restart();
    while (v.notebook.page() != 1 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(v.notebook.page(), 1);

    // The writer renames its message into place.
    writeBytes(v.dir / "dados/cfg/msg.tmp", "RELOAD ALL\r\n");
    std::filesystem::rename(v.dir / "dados/cfg/msg.tmp", v.reloadFile());
    clock.restart();
    while (v.notebook.listClears == 0 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(v.notebook.listClears, 1);
    EXPECT_EQ(readBytes(v.reloadFile()), "\r\n");
}

} // namespace

// The loading window's bar is drawn at most once a screen frame while a large notebook
// loads, yet ends full, and a load that starts over shows from its start at once.
TEST(LoadingWindow, TheBarEndsFullAndStartsOverAtOnce)
{
    testsupport::TempDir dir;
    testsupport::TestServices ts(dir.path());
    viewer::LoadingWindow loading(ts.services());
    const auto *bar = loading.findChild<QProgressBar *>(QStringLiteral("progress"));
    ASSERT_NE(bar, nullptr);
    loading.setMaximum(100000);
    for (int position = 1; position <= 100000; ++position) {
        loading.setPosition(position);
    }
    EXPECT_EQ(bar->value(), 100000);
    EXPECT_EQ(loading.position(), 100000);
    loading.setPosition(100);
    EXPECT_EQ(bar->value(), 100);
}

// Asked for a new picture many times in a moment, the window decodes the first only.
TEST(LoadingWindow, ChangesItsPictureAtMostFourTimesASecond)
{
    testsupport::TempDir dir;
    testsupport::TestServices ts(dir.path());
    viewer::LoadingWindow loading(ts.services());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(richtext::writeJpeg(picture, platform::toQString(dir / "a.jpg")));
    for (int i = 0; i < 50; ++i) {
        loading.showPicture(dir / "a.jpg");
    }
    EXPECT_EQ(loading.picturesShown(), 1);
}
