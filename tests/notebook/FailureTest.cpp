// What a full disk, a program stopped halfway and a second program at work do to the
// notebook: none of them may lose or mangle the user's recipes.

#include "BackupRecorder.h"
#include "notebook/BackupRestore.h"
#include "notebook/RecipeSave.h"
#include "notebook/SearchIndex.h"
#include "platform/InstallPaths.h"
#include "store/TReceitas.h"
#include "store/TStringTokenizer.h"
#include "support/FileTree.h"
#include "support/QtPath.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "text/Files.h"
#include "text/Lines.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using notebook::BackupRestore;
using testsupport::readBytes;
using testsupport::writeBytes;
using Outcome = BackupRestore::Outcome;

namespace {

using testsupport::qtPath;

// Every file and folder below a root, by relative path, with a file's bytes; folders are
// listed too, so that a working folder left behind shows.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path &root)
{
    return testsupport::fileTree(root, testsupport::Folders::List);
}

// A small file system of its own, so that writes meet a real full disk. Mounting takes
// root, which CI has; elsewhere the tests that need it skip.
class SmallDisk
{
public:
    static std::unique_ptr<SmallDisk> mount(const fs::path &at, std::size_t bytes)
    {
        fs::create_directories(at);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("panelume-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str())
            != 0) {
            return nullptr;
        }
        return std::unique_ptr<SmallDisk>(new SmallDisk(at));
    }

    ~SmallDisk() { ::umount2(m_root.c_str(), MNT_DETACH); }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    const fs::path &root() const { return m_root; }
    fs::path operator/(std::string_view name) const { return m_root / name; }

    std::uint64_t freeBytes() const
    {
        struct statvfs st
        {
        };
        return ::statvfs(m_root.c_str(), &st) == 0 ? std::uint64_t{st.f_bavail} * st.f_frsize : 0;
    }

    // Takes all free space but `bytes` with a filler file.
    void leaveFree(std::uint64_t bytes)
    {
        const fs::path filler = m_root / "filler";
        ::unlink(filler.c_str());
        const std::uint64_t available = freeBytes();
        if (available <= bytes) {
            return;
        }
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(available - bytes)), 0);
        ::close(fd);
        ASSERT_LE(freeBytes(), bytes);
    }

private:
    explicit SmallDisk(fs::path root) : m_root(std::move(root)) {}
    fs::path m_root;
};

constexpr std::uint64_t page = 4096;

// A notebook of `recipes` recipes: each with a document, every fifth with a picture of
// its own (a few pages), the rest with the placeholder.
void layOutNotebook(const fs::path &install, int recipes)
{
    std::string index;
    for (int k = 0; k < recipes; ++k) {
        const std::string n = std::to_string(k);
        const std::string picture = k % 5 == 0 ? "img_" + n + ".jpg" : "semilustracao.jpg";
        index += "[recName];Receita " + n + ";\r\n[catName];Doces;\r\n[OBJ];[IMAGE];" + picture
                 + ";2;10;120;90;\r\n[OBJ];[RICHTEXT];rt_" + n + ";0;100;pagewidth;textheight;\r\n";
        writeBytes(install / "dados/rdg/rtf" / ("rt_" + n + ".rtf"),
                   "{\\rtf1\\ansi Receita n\\'famero " + n + ".\\par}");
        if (k % 5 == 0) {
            writeBytes(install / "dados/rdg/img" / picture,
                       std::string(9000 + k, char('a' + k % 26)));
        }
    }
    testsupport::makeInstallation(install, index);
    writeBytes(install / "dados/rdg/img/semilustracao.jpg", std::string(1500, 'p'));
    writeBytes(install / "dados/rdg/search.rdg", "receita 0;0;\r\nreceita 1;1;\r\n");
    writeBytes(install / "dados/cfg/pertencea.rdg", "Maria\r\n");
}

class FullDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        disk = SmallDisk::mount(dir / "disk", 4u << 20);
        if (!disk) {
            GTEST_SKIP() << "a small file system of its own needs root (mount: "
                         << std::strerror(errno) << ")";
        }
        fs::create_directories(*disk / "tmp");
    }

    // The free space, from none upwards a page at a time, until `attempt` succeeds; at every
    // smaller size it must have failed without changing anything under `watched` and told
    // the user so (where the operation speaks to the user: `dialogs` given).
    template <typename Attempt>
    void fillUntilItSucceeds(const fs::path &watched, platform::ScriptedDialogs *dialogs,
                             Attempt attempt)
    {
        for (std::uint64_t free = 0; free <= (2u << 20); free += page) {
            SCOPED_TRACE("free bytes: " + std::to_string(free));
            disk->leaveFree(free);
            const Snapshot before = snapshot(watched);
            if (attempt()) {
                EXPECT_GT(free, 0u) << "succeeded on a full disk";
                return;
            }
            ASSERT_EQ(snapshot(watched), before);
            if (dialogs != nullptr) {
                EXPECT_FALSE(dialogs->messages().isEmpty()) << "failed without a word";
                dialogs->clear();
            }
        }
        FAIL() << "never succeeded";
    }

    testsupport::TempDir dir;
    std::unique_ptr<SmallDisk> disk;
};

TEST_F(FullDisk, WriterSaveEditAndDeleteChangeNothingUntilTheyFit)
{
    // The new picture comes from outside the notebook's disk.
    const fs::path photo = dir / "foto.jpg";
    writeBytes(photo, std::string(7000, 'f'));
    const struct
    {
        const char *name;
        int recipesAfter;
        fs::path lastPicture; // whose bytes the last recipe's picture then holds
        std::function<bool(notebook::RecipeSave &)> run;
    } operations[] = {
        {"insert with a new picture", 41, photo,
         [&](notebook::RecipeSave &save) {
             notebook::RecipeDraft d;
             d.name = "Pudim de Leite";
             d.categories = {"Doces"};
             d.initialPicture = save.placeholderPath();
             d.picture = photo;
             d.pictureWidth = d.pictureHeight = d.pictureControlHeight = 120;
             QTextDocument text;
             text.setPlainText(QStringLiteral("Leite condensado, ovos e açúcar.\n").repeated(40));
             const auto outcome = save.save(d, text);
             return outcome.result == notebook::SaveOutcome::Result::Saved;
         }},
        {"edit keeping the picture", 40, *disk / "home/dados/rdg/img/img_5.jpg",
         [&](notebook::RecipeSave &save) {
             notebook::RecipeDraft d;
             d.mode = notebook::RecipeDraft::Mode::Editing;
             d.edited = *save.identityOf("Receita 5");
             d.name = "Receita 5";
             d.categories = {"Bolos", "Doces"};
             d.picture = d.initialPicture = dir / "disk/home/dados/rdg/img/img_5.jpg";
             QTextDocument text;
             text.setPlainText(QStringLiteral("Outro texto."));
             return save.save(d, text).result == notebook::SaveOutcome::Result::Saved;
         }},
        {"delete", 39, *disk / "home/dados/rdg/img/semilustracao.jpg",
         [&](notebook::RecipeSave &save) {
             return save.remove({"Receita 10", {}}, notebook::RecipeSave::Confirm::Yes).result
                    == notebook::DeleteOutcome::Result::Deleted;
         }},
    };
    const fs::path home = *disk / "home";
    for (const auto &op : operations) {
        SCOPED_TRACE(op.name);
        disk->leaveFree(4u << 20);
        fs::remove_all(home);
        layOutNotebook(home, 40);
        testsupport::TestServices ts(home, qtPath(*disk / "tmp"));
        store::TReceitas recipes(home, ts.messages);
        ASSERT_TRUE(recipes.load().ok());
        notebook::RecipeSave save(ts.services(), recipes);
        fillUntilItSucceeds(home, &ts.dialogs, [&] { return op.run(save); });
        EXPECT_EQ(recipes.getCount(), static_cast<unsigned>(op.recipesAfter));
        // Saved whole: with its own picture, never quietly without it.
        const store::TReceita &last = recipes.getRecipe(static_cast<int>(recipes.getCount()) - 1);
        ASSERT_EQ(last.countImages(), 1);
        const std::string picture(store::fieldView(last.getImage(0), 2));
        EXPECT_EQ(readBytes(home / "dados/rdg/img" / picture), readBytes(op.lastPicture));
        EXPECT_TRUE(fs::is_empty(*disk / "tmp"));
    }
}

TEST_F(FullDisk, BackupReplacesTheOldBackupOnlyWhenTheNewOneIsWhole)
{
    // The notebook, the temporary folder and the target all on the small disk.
    const fs::path home = *disk / "home";
    layOutNotebook(home, 60);
    const fs::path target = *disk / "copias/receitas.bkr";
    writeBytes(target, "BKR;1.0\r\nthe backup of last week");
    testsupport::TestServices ts(home, qtPath(*disk / "tmp"));
    testsupport::BackupRecorder report;
    fillUntilItSucceeds(disk->root() / "copias", &ts.dialogs, [&] {
        EXPECT_TRUE(fs::is_empty(*disk / "tmp"));
        BackupRestore backup(ts.services(), report);
        const Outcome outcome = backup.backupTo(qtPath(target));
        EXPECT_TRUE(fs::is_empty(*disk / "tmp")) << "temporary backup left behind";
        return outcome == Outcome::Succeeded;
    });
    // The backup that made it holds every file: it restores into an identical store.
    const fs::path elsewhere = dir / "elsewhere";
    testsupport::makeInstallation(elsewhere, "");
    testsupport::TestServices other(elsewhere, qtPath(dir.path()));
    BackupRestore restore(other.services(), report);
    ASSERT_EQ(restore.restoreFrom(qtPath(target)), Outcome::Succeeded);
    EXPECT_EQ(snapshot(elsewhere / "dados/rdg"), snapshot(home / "dados/rdg"));
}

TEST_F(FullDisk, RestoreLeavesTheStoreAsItWasUntilEverythingFits)
{
    const fs::path home = *disk / "home";
    layOutNotebook(home, 60);
    testsupport::TestServices ts(home, qtPath(dir.path()));
    testsupport::BackupRecorder report;
    const fs::path backupFile = dir / "b.bkr";
    {
        BackupRestore backup(ts.services(), report);
        ASSERT_EQ(backup.backupTo(qtPath(backupFile)), Outcome::Succeeded);
    }
    const Snapshot backedUp = snapshot(home / "dados/rdg");
    // The user went on writing after the backup.
    fs::remove_all(home);
    layOutNotebook(home, 45);
    fillUntilItSucceeds(home, &ts.dialogs, [&] {
        BackupRestore restore(ts.services(), report);
        return restore.restoreFrom(qtPath(backupFile)) == Outcome::Succeeded;
    });
    EXPECT_EQ(snapshot(home / "dados/rdg"), backedUp);
}

TEST_F(FullDisk, SearchIndexRebuildKeepsTheFormerIndexUntilTheNewOneFits)
{
    const fs::path home = *disk / "home";
    layOutNotebook(home, 300);
    notebook::SearchIndex index(home);
    ASSERT_TRUE(index.load());
    fillUntilItSucceeds(home, nullptr, [&] {
        if (index.build().ok()) {
            return true;
        }
        EXPECT_EQ(index.search("receita 1").size(), 1u) << "the former lines are gone";
        return false;
    });
    EXPECT_EQ(index.lineCount(), 300u);
    notebook::SearchIndex rebuilt(home);
    ASSERT_TRUE(rebuilt.load());
    EXPECT_EQ(rebuilt.lineCount(), 300u);
    EXPECT_EQ(rebuilt.search("numero 299").size(), 1u);
}

// A restore stopped dead at each of its steps, as by a power cut or a kill: dados/rdg must
// hold the old store or the restored one, whole, whenever it stops.
TEST(InterruptedRestore, EveryStepLeavesTheOldOrTheNewStoreWhole)
{
    testsupport::TempDir dir;
    const fs::path home = dir / "home";
    layOutNotebook(home, 12);
    testsupport::TestServices ts(home, qtPath(dir.path()));
    testsupport::BackupRecorder report;
    const fs::path backupFile = dir / "b.bkr";
    {
        BackupRestore backup(ts.services(), report);
        ASSERT_EQ(backup.backupTo(qtPath(backupFile)), Outcome::Succeeded);
    }
    const Snapshot restored = snapshot(home / "dados/rdg");

    for (const bool canExchange : {true, false}) {
        int stopsSeen = 0;
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE((canExchange ? "exchange, step " : "two renames, step ")
                         + std::to_string(stopAt));
            fs::remove_all(home);
            layOutNotebook(home, 7);
            writeBytes(home / "dados/rdg/img/img_5.jpg", "changed since the backup");
            const Snapshot old = snapshot(home / "dados/rdg");

            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Every file written and every folder moved is a step; at the chosen one the
                // process ends on the spot, a file half written.
                int step = 0;
                BackupRestore restore(ts.services(), report);
                restore.setWriteRestoredForTesting(
                    [&](const fs::path &path, std::string_view bytes) {
                        const bool stop = ++step == stopAt;
                        const std::string_view written =
                            stop ? bytes.substr(0, bytes.size() / 2) : bytes;
                        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                        const bool ok = fd >= 0 && text::writeAll(fd, written);
                        ::close(fd);
                        if (stop) {
                            ::_exit(42);
                        }
                        return ok;
                    });
                restore.setExchangeFoldersForTesting([&](const fs::path &a, const fs::path &b) {
                    if (!canExchange) {
                        return BackupRestore::Exchange::Unsupported;
                    }
                    if (++step == stopAt) {
                        ::_exit(42);
                    }
                    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE)
                                   == 0
                               ? BackupRestore::Exchange::Exchanged
                               : BackupRestore::Exchange::Failed;
                });
                restore.setRenameFolderForTesting([&](const fs::path &from, const fs::path &to) {
                    if (++step == stopAt) {
                        ::_exit(42);
                    }
                    return ::rename(from.c_str(), to.c_str()) == 0;
                });
                ::_exit(restore.restoreFrom(qtPath(backupFile)) == Outcome::Succeeded ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            ASSERT_TRUE(code == 0 || code == 42) << code;
            const Snapshot now =
                fs::is_directory(home / "dados/rdg") ? snapshot(home / "dados/rdg") : Snapshot{};
            if (code == 0) {
                EXPECT_EQ(now, restored);
                break;
            }
            ++stopsSeen;
            if (now.empty() && !canExchange) {
                // Between the two renames the old store is whole under its new name, the
                // one the program tells the user to rename back should the second fail.
                int oldStores = 0;
                for (const auto &item : fs::directory_iterator(home / "dados")) {
                    if (item.path().filename().string().starts_with("rdg_del")) {
                        ++oldStores;
                        EXPECT_EQ(snapshot(item.path()), old);
                    }
                }
                EXPECT_EQ(oldStores, 1);
                continue;
            }
            // With the exchange there is no moment without a whole store.
            EXPECT_TRUE(now == old || now == restored)
                << (now.empty() ? "no store under dados/rdg" : "a store mixed of old and new");
        }
        EXPECT_GT(stopsSeen, 12);
    }
}

// The viewer reads the index whenever it likes while the writer saves: every read must
// see a whole index, the one before a save or the one after it.
TEST(TwoPrograms, AReaderNeverSeesAHalfWrittenIndex)
{
    testsupport::TempDir dir;
    const fs::path home = dir / "home";
    constexpr unsigned existing = 400; // an index of some 60 KB, more than one write
    layOutNotebook(home, existing);
    writeBytes(dir / "texto.txt", "Misture tudo.\n");
    constexpr int adds = 12;
    std::atomic<bool> writing{true};
    std::vector<testsupport::ProgramResult> results;
    std::thread writer([&] {
        for (int k = 0; k < adds; ++k) {
            results.push_back(testsupport::runProgram(
                "pnlm", {"--data", home.string(), "add", "Nova " + std::to_string(k), "--category",
                         "Doces", "--text", (dir / "texto.txt").string()}));
        }
        writing = false;
    });

    testsupport::RecordingMessages messages;
    store::TReceitas recipes(home, messages);
    int loads = 0;
    int failures = 0;
    unsigned previous = existing;
    while (writing && failures < 5) {
        ++loads;
        text::Status read;
        const std::optional<std::string> bytes = text::readFile(home / "dados/rdg/index.rdg", read);
        if (!bytes || !bytes->ends_with("\r\n") || text::splitLines(*bytes).size() % 4 != 0) {
            ADD_FAILURE() << "a read saw a cut index of " << (bytes ? bytes->size() : 0)
                          << " bytes";
            ++failures;
        }
        if (!recipes.load().ok()) {
            ADD_FAILURE() << "a load failed";
            ++failures;
            continue;
        }
        const unsigned count = recipes.getCount();
        if (count < previous || count > existing + adds) {
            ADD_FAILURE() << count << " recipes after " << previous;
            ++failures;
        }
        previous = count;
        for (unsigned i = 0; i < count; ++i) {
            const store::TReceita &recipe = recipes.getRecipe(static_cast<int>(i));
            const std::string name = i < existing ? "Receita " + std::to_string(i)
                                                  : "Nova " + std::to_string(i - existing);
            if (recipe.getName() != name || recipe.countCategories() != 1
                || recipe.countImages() != 1 || recipe.countRichTexts() != 1) {
                ADD_FAILURE() << "recipe " << i << " (" << recipe.getName() << ") is not whole";
                ++failures;
                break;
            }
        }
    }
    writer.join();
    ASSERT_EQ(results.size(), static_cast<std::size_t>(adds));
    for (const auto &result : results) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    EXPECT_TRUE(recipes.load().ok());
    EXPECT_EQ(recipes.getCount(), existing + adds);
    EXPECT_GT(loads, adds) << "the reads did not overlap the saves";
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
