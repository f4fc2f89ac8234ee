/*
 * Changes a small notebook in a temporary folder and checks what is left on disk. A change takes
 * the lock in begin, lets the caller edit the index lines and add or schedule files, and then
 * either publishes everything in commit or puts the added files away again when it fails or is
 * destroyed. Other tests cover what surrounds a change: the batch queue between a producer and a
 * consumer thread, the search index that must keep matching the recipes, and the cleanup of files
 * no recipe names.
 */
#include "notebook/NotebookChange.h"

#include "notebook/HandOff.h"

#include "notebook/NotebookLock.h"
#include "notebook/OrphanFiles.h"
#include "notebook/SearchIndex.h"
#include "support/NotebookBuilder.h"
#include "support/TempDir.h"
#include "text/Cp1252.h"
#include "text/Lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using notebook::NotebookChange;
using notebook::NotebookLock;
using testsupport::readBytes;
using testsupport::writeBytes;
using namespace std::chrono_literals;

namespace {

// Makes the index text of one recipe. It comes to four lines, one per item set here, which is why
// tests elsewhere cut a two-recipe index with resize(4) to keep just the first.
std::string block(const std::string &name, const std::string &category, const std::string &document)
{
    return testsupport::NotebookBuilder()
        .recipe(name)
        .category(category)
        .picture("semilustracao.jpg", 2, 10)
        .document(document)
        .text();
}

// A throwaway installation with two recipes, their documents and the shared picture. Every test
// makes its own, so what one leaves on disk cannot reach another.
struct Notebook
{
    explicit Notebook(const std::string &index = block("Bolo", "Doces", "bolo")
                                                 + block("Caldo", "Sopas", "caldo"))
    {
        // The given index may name documents that are not written here; bolo.rtf and caldo.rtf are
        // written whatever the index says.
        testsupport::makeInstallation(dir.path(), index);
        writeBytes(rtf / "bolo.rtf", "{\\rtf1 fuba e ovos}");
        writeBytes(rtf / "caldo.rtf", "{\\rtf1 couve}");
        writeBytes(dir / "dados/rdg/img/semilustracao.jpg", "placeholder");
    }
    std::string index() const { return readBytes(dir / "dados/rdg/index.rdg"); }

    // Must stay declared above rtf: members are initialised in declaration order, and the path of
    // rtf is computed from dir.
    testsupport::TempDir dir;
    fs::path rtf = dir / "dados/rdg/rtf";
};

TEST(NotebookChange, AnotherProgramsChangeIsWaitedForAFiniteTimeThenRefusedInWords)
{
    Notebook nb;
    NotebookLock other(nb.dir.path());
    ASSERT_TRUE(other.acquire(NotebookLock::Kind::Exclusive));

    NotebookChange change(nb.dir.path());
    const auto started = std::chrono::steady_clock::now();
    const text::Status refused = change.begin(200ms);
    ASSERT_FALSE(refused);
    // Measured with the steady clock, so an adjustment of the system time cannot shorten or
    // stretch the wait. This proves that begin used up its 200 ms instead of giving up at the
    // first refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_NE(refused.message().find("alterado por outro programa"), std::string::npos)
        << refused.message();

    // Backups share the lock with each other, never with a change.
    other.release();
    NotebookLock backupA(nb.dir.path());
    NotebookLock backupB(nb.dir.path());
    ASSERT_TRUE(backupA.acquire(NotebookLock::Kind::Shared, 0ms));
    EXPECT_TRUE(backupB.acquire(NotebookLock::Kind::Shared, 0ms));
    // Two shared holders keep the exclusive lock of a change out. The refusal does not use the
    // object up: the same change begins successfully below once both have let go.
    EXPECT_FALSE(change.begin(50ms));
    backupA.release();
    backupB.release();
    EXPECT_TRUE(change.begin(50ms));
}

TEST(NotebookChange, FilesAreNamedAgainstTheDiskAndGoAgainWhenTheChangeIsNotPublished)
{
    Notebook nb;
    // Numbers 1 and 2 are taken by files the index never mentions, one of them differing in letter
    // case. The next free name is therefore 3: numbering looks at the folder, not at the recipes,
    // and ignores case, since both spellings are one file on Windows.
    writeBytes(nb.rtf / "rt_pudim1.rtf", "an orphan of an older version");
    writeBytes(nb.rtf / "RT_PUDIM2.RTF", "another, in capitals");
    const std::string before = nb.index();
    {
        // The inner scope matters: its end runs the destructor, which must delete the added file
        // and free the lock before the next change in this test can begin.
        NotebookChange change(nb.dir.path());
        ASSERT_TRUE(change.begin());
        std::string name;
        ASSERT_TRUE(change.addFile(nb.rtf, "rt_pudim", ".rtf", "texto", name));
        EXPECT_EQ(name, "rt_pudim3.rtf");
        // The file is already readable under its final name before any commit, so an abandoned
        // change has something to delete.
        EXPECT_EQ(readBytes(nb.rtf / name), "texto");
        change.lines().push_back("[recName];Pudim;");
        // Destroyed unpublished: as if the program stopped halfway.
    }
    EXPECT_FALSE(fs::exists(nb.rtf / "rt_pudim3.rtf"));
    EXPECT_EQ(nb.index(), before);
    // The reload message is written for a published change only; an abandoned one must not make
    // the viewer reload.
    EXPECT_FALSE(fs::exists(nb.dir / "dados/cfg/escritor_msg.var"));

    // A failed publication leaves the notebook as it was too.
    NotebookChange change(nb.dir.path());
    ASSERT_TRUE(change.begin());
    // The check is asked about each target, and answering false makes that step fail. Refusing
    // just index.rdg breaks the commit at the point where the new index would become visible.
    change.setCommitCheckForTesting(
        [](const fs::path &target) { return target.filename() != "index.rdg"; });
    std::string name;
    ASSERT_TRUE(change.addFile(nb.rtf, "rt_pudim", ".rtf", "texto", name));
    // Scheduled, not done at once: bolo.rtf has to survive the failed commit, because the old
    // index still names it.
    change.removeAfterPublish(nb.rtf / "bolo.rtf");
    change.lines().clear();
    EXPECT_FALSE(change.commit());
    EXPECT_FALSE(fs::exists(nb.rtf / name));
    EXPECT_TRUE(fs::exists(nb.rtf / "bolo.rtf"));
    EXPECT_EQ(nb.index(), before);
}

TEST(NotebookChange, FilesWrittenBehindArePublishedWholeOrGoAgainButNeverAStrangersFile)
{
    Notebook nb;
    const std::string before = nb.index();
    {
        NotebookChange change(nb.dir.path());
        ASSERT_TRUE(change.begin());
        // Sized beforehand and filled by index, so each name has its own string to be written
        // into. With an empty folder the numbers run from 1 to 300, one above the loop index.
        std::vector<std::string> names(300);
        for (std::size_t i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(change.addFileFlushedAtCommit(nb.rtf, "rt_lote", ".rtf",
                                                      std::string(5000, 'a' + i % 26), names[i]));
        }
        EXPECT_EQ(names.front(), "rt_lote1.rtf");
        EXPECT_EQ(names.back(), "rt_lote300.rtf");
        change.lines().push_back("[recName];Lote;");
        ASSERT_TRUE(change.commit());
        // The last file was made with i = 299, and 299 % 26 is 13, so it must hold 5000 times the
        // letter 'n'. A letter that varies by file would show contents swapped between neighbours.
        EXPECT_EQ(readBytes(nb.rtf / "rt_lote300.rtf"), std::string(5000, 'a' + 299 % 26));
    }
    ASSERT_NE(nb.index(), before);

    // A file that turns up under a chosen name after the folder was read (a program not
    // taking the lock) stops the change: the notebook stays as it was, that file too.
    const std::string published = nb.index();
    NotebookChange change(nb.dir.path());
    ASSERT_TRUE(change.begin());
    std::string first;
    std::string second;
    ASSERT_TRUE(change.addFileFlushedAtCommit(nb.rtf, "rt_torta", ".rtf", "nossa", first));
    // Placed between the two additions on purpose. The second one still picks rt_quiche1.rtf from
    // what was read earlier and succeeds, so the clash comes to light only in commit.
    writeBytes(nb.rtf / "rt_quiche1.rtf", "de outro programa");
    ASSERT_TRUE(change.addFileFlushedAtCommit(nb.rtf, "rt_quiche", ".rtf", "nossa", second));
    change.lines().push_back("[recName];Torta;");
    const text::Status refused = change.commit();
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("rt_quiche1.rtf"), std::string::npos) << refused.message();
    // Rolling back takes away the change's own rt_torta1.rtf but leaves the other program's file,
    // though it bears a name this change had chosen. Deleting by name alone would destroy it.
    EXPECT_FALSE(fs::exists(nb.rtf / first));
    EXPECT_EQ(readBytes(nb.rtf / "rt_quiche1.rtf"), "de outro programa");
    EXPECT_EQ(nb.index(), published);
}

TEST(HandOff, EveryItemArrivesInOrderDrainWaitsForTheWorkAndACancelStopsTheProducer)
{
    notebook::HandOff<int> handOff(/*maxWeight=*/64, /*batch=*/8);
    // A plain vector, filled by the consumer and read here only after drain or join has returned;
    // those calls are what orders the two threads. Reading it at another moment would be a data
    // race.
    std::vector<int> seen;
    // Atomic because this thread sets it while the consumer runs. The items start at 0, so -1
    // matches none of them and the first phase never stops early.
    std::atomic<int> stopAfter{-1};
    std::thread consumer([&] {
        std::deque<int> batch;
        while (handOff.take(batch)) {
            for (const int item : batch) {
                seen.push_back(item);
                if (item == stopAfter.load()) {
                    handOff.cancel();
                    // Leaves without calling processed, so the batch in hand is never reported as
                    // done. The later drain must return all the same, on the strength of the
                    // cancel.
                    return;
                }
            }
            handOff.processed(batch);
        }
    });
    // More than the queue holds, one at a time: the producer waits for room, and a drain
    // hands over a last batch smaller than the consumer waits for.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(handOff.push(i, 1));
    }
    ASSERT_TRUE(handOff.push(1000, 1));
    handOff.drain();
    ASSERT_EQ(seen.size(), 1001u);
    for (int i = 0; i < 1001; ++i) {
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
    }

    // The consumer stops at an item: pushing fails from then on and a drain does not hang.
    stopAfter = 1500;
    bool refused = false;
    // Which push fails first depends on timing, so none is named. At weight 1 the queue holds at
    // most 64 items, and with nobody taking them the producer is refused long before the limit of
    // 5000.
    for (int i = 1001; i < 5000 && !refused; ++i) {
        refused = !handOff.push(i, 1);
    }
    EXPECT_TRUE(refused);
    handOff.drain();
    consumer.join();
    // Items queued behind 1500, even in the same batch, are not looked at. The join comes first so
    // that seen is no longer being written.
    EXPECT_EQ(seen.back(), 1500);
}

// Freed where it was made: an item the consumer is done with is destroyed on the
// producer's thread, at its next push or drain, or with the hand-off.
TEST(HandOff, ProcessedItemsAreDestroyedOnTheProducersThread)
{
    static std::mutex mutex; // a failure must show as a failure, not as a race
    struct Probe
    {
        // Points outside the hand-off because the record has to outlive the probe that writes to
        // it. A moved-from unique_ptr is null, so each probe adds exactly one entry however often
        // it is passed on.
        std::vector<std::thread::id> *destroyedOn;
        ~Probe()
        {
            std::lock_guard lock(mutex);
            destroyedOn->push_back(std::this_thread::get_id());
        }
    };
    // Declared outside the block below, so that probes freed as late as the hand-off's own
    // destructor still have a list to write to.
    std::vector<std::thread::id> destroyedOn;
    {
        notebook::HandOff<std::unique_ptr<Probe>> handOff(/*maxWeight=*/8, /*batch=*/2);
        std::thread consumer([&] {
            std::deque<std::unique_ptr<Probe>> batch;
            while (handOff.take(batch)) {
                handOff.processed(batch);
            }
        });
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(handOff.push(std::unique_ptr<Probe>(new Probe{&destroyedOn})));
        }
        handOff.drain();
        // Makes take return false once nothing is left, which ends the consumer's loop. Without it
        // the join would wait forever.
        handOff.close();
        consumer.join();
    }
    // The count is checked first: a probe that leaked would add no entry and so go unnoticed by
    // the thread check.
    ASSERT_EQ(destroyedOn.size(), 50u);
    for (const std::thread::id &id : destroyedOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(NotebookChange, CommitPublishesOnceThenRemovesThenTellsTheViewer)
{
    Notebook nb;
    NotebookChange change(nb.dir.path());
    ASSERT_TRUE(change.begin());
    ASSERT_EQ(NotebookChange::recipeCount(change.lines()), 2);
    change.lines().resize(4); // Caldo goes
    change.removeAfterPublish(nb.rtf / "caldo.rtf");
    // A file that is already missing must not make the commit fail, since the wanted result is
    // reached anyway.
    change.removeAfterPublish(nb.rtf / "never-there.rtf");
    ASSERT_TRUE(change.commit());
    EXPECT_TRUE(change.reloadMessageWritten());
    EXPECT_EQ(nb.index(), block("Bolo", "Doces", "bolo"));
    EXPECT_FALSE(fs::exists(nb.rtf / "caldo.rtf"));
    EXPECT_EQ(readBytes(nb.dir / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");
    // The lock is free again.
    NotebookChange next(nb.dir.path());
    EXPECT_TRUE(next.begin(0ms));
}

// One lookup. The expected number is the recipe's position counted from 0 over the name lines, not
// a line number; 0 is a valid answer, hence -1 for none.
struct FindCase
{
    const char *name;
    const char *recipe;
    const char *document;
    int expected; // -1: none
};
constexpr FindCase findCases[] = {
    {"nominal_by_name", "Caldo", "", 1},
    {"nominal_by_name_and_document", "Caldo", "caldo", 1},
    {"nominal_second_of_a_shared_name", "Bolo", "bolo2", 2},
    {"robust_same_name_other_document", "Caldo", "caldo9", -1},
    {"robust_name_is_exact", "caldo", "", -1},
    {"robust_name_with_blanks", " Caldo", "", -1},
};
class FindRecipe : public ::testing::TestWithParam<FindCase>
{
};
INSTANTIATE_TEST_SUITE_P(NotebookChange, FindRecipe, ::testing::ValuesIn(findCases),
                         [](const auto &info) { return std::string(info.param.name); });
TEST_P(FindRecipe, NamesARecipeByNameAndDocumentNeverByPlace)
{
    const std::vector<std::string> lines = {"[recName];Bolo;",
                                            "[OBJ];[RICHTEXT];bolo;0;0;pagewidth;textheight;",
                                            "[recName];Caldo;",
                                            "[catName];Sopas;",
                                            "[OBJ];[RICHTEXT];caldo;0;0;pagewidth;textheight;",
                                            "[recName];Bolo;",
                                            "[OBJ];[RICHTEXT];bolo2;0;0;pagewidth;textheight;"};
    // For "Bolo" with "bolo2", recipe 0 has the name but the document bolo, recipe 1 has another
    // name, and recipe 2 fits both, giving 2. An empty document asks by name alone, while a
    // document that does not fit finds nothing, even if the name exists.
    const std::optional<int> found =
        NotebookChange::findRecipe(lines, GetParam().recipe, GetParam().document);
    EXPECT_EQ(found.value_or(-1), GetParam().expected);
}

// The search index a change leaves must be the one a whole build would make, whatever the
// change did.
struct UpdateCase
{
    const char *name;
    std::string before;
    std::string after;
};
const UpdateCase updateCases[] = {
    {"nominal_add", block("Bolo", "Doces", "bolo"),
     block("Bolo", "Doces", "bolo") + block("Caldo", "Sopas", "caldo")},
    {"nominal_delete_first", block("Bolo", "Doces", "bolo") + block("Caldo", "Sopas", "caldo"),
     block("Caldo", "Sopas", "caldo")},
    {"nominal_edit_moves_to_end", block("Bolo", "Doces", "bolo") + block("Caldo", "Sopas", "caldo"),
     block("Caldo", "Sopas", "caldo") + block("Bolo", "Bolos", "caldo")},
    {"robust_twin_blocks", block("Bolo", "Doces", "bolo") + block("Bolo", "Doces", "bolo"),
     block("Bolo", "Doces", "bolo") + block("Caldo", "Sopas", "caldo")
         + block("Bolo", "Doces", "bolo")},
    {"robust_lines_before_the_first_recipe",
     "[catName];Solta;\r\n" + block("Bolo", "Doces", "bolo"),
     "[catName];Solta;\r\n" + block("Bolo", "Doces", "bolo") + block("Caldo", "Sopas", "caldo")},
    {"robust_recipe_without_category", "[recName];Nada;\r\n" + block("Bolo", "Doces", "bolo"),
     "[recName];Nada;\r\n" + block("Caldo", "Sopas", "caldo")},
    {"robust_missing_document", block("Bolo", "Doces", "bolo"),
     block("Bolo", "Doces", "bolo") + block("Sumido", "Sopas", "sumido")},
    {"robust_everything_goes", block("Bolo", "Doces", "bolo"), ""},
};
class SearchUpdate : public ::testing::TestWithParam<UpdateCase>
{
};
INSTANTIATE_TEST_SUITE_P(NotebookChange, SearchUpdate, ::testing::ValuesIn(updateCases),
                         [](const auto &info) { return std::string(info.param.name); });
TEST_P(SearchUpdate, LeavesTheIndexAWholeBuildWouldMake)
{
    Notebook nb(GetParam().before);
    notebook::SearchIndex search(nb.dir.path());
    // There has to be a search index before the change, because commit does not create one that
    // was never built.
    ASSERT_TRUE(search.build());

    NotebookChange change(nb.dir.path());
    ASSERT_TRUE(change.begin());
    change.lines() = text::splitLines(GetParam().after);
    ASSERT_TRUE(change.commit());
    // Read now, since the build below overwrites the same file; that second build supplies the
    // expected bytes.
    const std::string updated = readBytes(search.path());

    ASSERT_TRUE(search.build());
    EXPECT_EQ(updated, readBytes(search.path()));
}

TEST(NotebookChange, ASearchIndexNotMadeFromTheIndexIsBuiltWholeAndANeverBuiltOneStaysAbsent)
{
    Notebook nb;
    notebook::SearchIndex search(nb.dir.path());
    {
        NotebookChange change(nb.dir.path());
        ASSERT_TRUE(change.begin());
        // Drops Caldo from the index, so the change further down starts from Bolo alone and adds
        // Caldo anew.
        change.lines().resize(4);
        ASSERT_TRUE(change.commit());
    }
    EXPECT_FALSE(fs::exists(search.path())) << "the first search builds it";

    // Rows that match no recipe. Updating just the difference would keep them, so the whole file
    // has to be made again.
    writeBytes(search.path(), "Stale;Line;\r\nAnother;Line;\r\nThird;\r\n");
    NotebookChange change(nb.dir.path());
    ASSERT_TRUE(change.begin());
    change.lines().push_back("[recName];Caldo;");
    change.lines().push_back("[catName];Sopas;");
    ASSERT_TRUE(change.commit());
    // A row holds the name, the category, both again in small letters with the category first, and
    // then the document's text. Caldo was added without a document line, so its row ends after
    // four fields although caldo.rtf is on disk.
    EXPECT_EQ(readBytes(search.path()),
              "Bolo;Doces;doces;bolo;fuba e ovos;\r\nCaldo;Sopas;sopas;caldo;\r\n");
}

TEST(OrphanFiles, ListsWhatNoRecipeNamesAndRemovesItButNeverThePlaceholder)
{
    // Caldo's picture and document are named in other letter case than the files have, and the
    // document without its extension. Both must still count as named, or the cleanup would delete
    // files in use.
    Notebook nb(block("Bolo", "Doces", "bolo")
                + "[recName];Caldo;\r\n[OBJ];[IMAGE];Caldo.JPG;0;0;real;real;\r\n"
                  "[OBJ];[RICHTEXT];CALDO;0;0;pagewidth;textheight;\r\n");
    writeBytes(nb.dir / "dados/rdg/img/caldo.jpg", "named in other letter case");
    writeBytes(nb.dir / "dados/rdg/img/img_velho1.jpg", "left by a delete");
    writeBytes(nb.rtf / "rt_bolo1.rtf", "left by an edit");
    // A folder that no recipe names either; it must not turn up among the orphan files.
    fs::create_directories(nb.rtf / "pasta");

    const notebook::OrphanFiles orphans(nb.dir.path());
    std::vector<fs::path> found;
    ASSERT_TRUE(orphans.find(found));
    // Paths are relative to the installation, pictures ahead of documents. The outer parentheses
    // keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(found, (std::vector<fs::path>{"dados/rdg/img/img_velho1.jpg",
                                            "dados/rdg/rtf/rt_bolo1.rtf"}));

    std::vector<fs::path> said;
    std::vector<fs::path> removed;
    // The callback hears of each removed file in the same order as the returned list, so a caller
    // can report progress as it goes.
    ASSERT_TRUE(orphans.remove(removed, [&](const fs::path &p) { said.push_back(p); }));
    EXPECT_EQ(removed, found);
    EXPECT_EQ(said, found);
    EXPECT_FALSE(fs::exists(nb.rtf / "rt_bolo1.rtf"));
    EXPECT_TRUE(fs::exists(nb.dir / "dados/rdg/img/semilustracao.jpg"));
    EXPECT_TRUE(fs::exists(nb.dir / "dados/rdg/img/caldo.jpg"));
    EXPECT_TRUE(fs::exists(nb.rtf / "caldo.rtf"));
    // The vector still holds the two old paths, so an empty result also shows that find replaces
    // its content instead of appending.
    ASSERT_TRUE(orphans.find(found));
    EXPECT_TRUE(found.empty());
}

} // namespace
