#include "notebook/StagingFolder.h"

#include "notebook/NotebookChange.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using notebook::StagingFolder;
using testsupport::writeBytes;

namespace {

struct Notebook
{
    Notebook() { testsupport::makeInstallation(dir.path(), ""); }
    fs::path recipes() const { return dir / "dados/rdg"; }
    // A staging folder as a killed import leaves it: made, filled, held by nobody.
    fs::path leftBehind(const std::string &name, std::size_t bytes) const
    {
        const fs::path folder = recipes() / name;
        fs::create_directory(folder);
        writeBytes(folder / "documentos", std::string(bytes, 'x'));
        writeBytes(folder / "1.jpg", "jpeg");
        return folder;
    }
    std::vector<fs::path> abandoned() const
    {
        std::vector<fs::path> names;
        for (const StagingFolder::Abandoned &a : StagingFolder::abandoned(dir.path())) {
            names.push_back(a.folder);
        }
        return names;
    }
    testsupport::TempDir dir;
};

// Holds a folder's lock as another process's import would: a descriptor of its own.
struct HeldElsewhere
{
    explicit HeldElsewhere(const fs::path &folder)
        : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldElsewhere() { ::close(fd); }
    int fd;
};

TEST(StagingFolder, OnlyFoldersNobodyHoldsAreAbandonedAndRemoved)
{
    Notebook nb;
    const fs::path dead = nb.leftBehind(".importacao-morta", 3000);
    const fs::path held = nb.leftBehind(".importacao-viva", 10);
    const HeldElsewhere live(held);
    // Neither a folder of another name nor a link of the staging name is ours; the link's
    // target outside the notebook must survive.
    fs::create_directory(nb.recipes() / "outra");
    testsupport::TempDir outside;
    writeBytes(outside / "precioso.txt", "x");
    fs::create_directory_symlink(outside.path(), nb.recipes() / ".importacao-link");

    const std::vector<StagingFolder::Abandoned> found = StagingFolder::abandoned(nb.dir.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].folder, fs::path("dados/rdg/.importacao-morta"));
    EXPECT_EQ(found[0].bytes, 3004u);
    EXPECT_TRUE(fs::exists(dead)) << "looking removes nothing";

    std::vector<StagingFolder::Abandoned> removed;
    ASSERT_TRUE(StagingFolder::removeAbandoned(nb.dir.path(), removed));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(held / "documentos"));
    EXPECT_TRUE(fs::exists(nb.recipes() / "outra"));
    EXPECT_TRUE(fs::exists(outside / "precioso.txt"));
}

TEST(StagingFolder, AFolderInUseIsKeptUntilItsOwnerEndsAndThenGoesWithIt)
{
    Notebook nb;
    fs::path made;
    {
        StagingFolder staging;
        ASSERT_TRUE(staging.create(nb.dir.path()));
        made = staging.path();
        EXPECT_EQ(made.parent_path(), nb.recipes());
        EXPECT_TRUE(made.filename().string().starts_with(".importacao-"));
        writeBytes(made / "documentos", "staged");
        EXPECT_TRUE(nb.abandoned().empty());
        // A change of the notebook meanwhile (another program's) leaves it alone.
        notebook::NotebookChange change(nb.dir.path());
        ASSERT_TRUE(change.begin());
        change.abandon();
        EXPECT_TRUE(fs::exists(made / "documentos"));
        // Looking at a held folder must not break the owner's hold.
        EXPECT_TRUE(nb.abandoned().empty());
    }
    EXPECT_FALSE(fs::exists(made));
}

TEST(StagingFolder, TheNextChangeRemovesWhatAKilledImportLeft)
{
    Notebook nb;
    const fs::path dead = nb.leftBehind(".importacao-abc123", 100);
    notebook::NotebookChange change(nb.dir.path());
    ASSERT_TRUE(change.begin());
    EXPECT_FALSE(fs::exists(dead));
    change.abandon();
}

} // namespace
