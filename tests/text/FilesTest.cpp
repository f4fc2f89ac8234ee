#include "text/Files.h"
#include "text/Random.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

TEST(AtomicWrite, ReplacesTheFileAndKeepsItsMode)
{
    TempDir dir;
    const auto target = dir / "index.rdg";
    writeBytes(target, "old\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    std::string error;
    ASSERT_TRUE(text::writeFileAtomic(target, "new\r\n", &error)) << error;
    EXPECT_EQ(readBytes(target), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicWrite, AFailedCommitLeavesTheOldFileUnchanged)
{
    TempDir dir;
    const auto target = dir / "index.rdg";
    writeBytes(target, "old bytes\r\n");
    text::setWriteFaultForTesting([](const std::filesystem::path &) { return false; });
    std::string error;
    const bool written = text::writeFileAtomic(target, "new", &error);
    text::setWriteFaultForTesting(nullptr);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(target), "old bytes\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicWrite, FailsInAMissingFolder)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(text::writeFileAtomic(dir / "absent" / "x", "x", &error));
    EXPECT_NE(error.find("absent"), std::string::npos);
}

TEST(ReadFile, ReportsMissingFilesAndFolders)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(text::readFile(dir / "missing", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(text::readFile(dir.path()));
}

TEST(AppendLines, AppendsWithCrLfAndRefusesAMissingFile)
{
    TempDir dir;
    const auto target = dir / "index.rdg";
    writeBytes(target, "a\nb");
    ASSERT_TRUE(text::appendLinesToFile({"c", ""}, target));
    EXPECT_EQ(readBytes(target), "a\r\nb\r\nc\r\n\r\n");
    EXPECT_FALSE(text::appendLinesToFile({"c"}, dir / "missing"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(Listing, MatchesMasksCaseInsensitivelyAndListsDotEntries)
{
    TempDir dir;
    writeBytes(dir / "b.jpg", "x");
    writeBytes(dir / "A.JPG", "x");
    writeBytes(dir / "c.bmp", "x");
    writeBytes(dir / ".hidden.jpg", "x");
    std::filesystem::create_directories(dir / "sub");

    EXPECT_EQ(text::listFiles(dir.path(), "*.jpg"),
              (std::vector<std::string>{".hidden.jpg", "A.JPG", "b.jpg"}));
    EXPECT_EQ(text::listFiles(dir.path(), "*.*"),
              (std::vector<std::string>{".", "..", ".hidden.jpg", "A.JPG", "b.jpg", "c.bmp", "sub"}));
    EXPECT_TRUE(text::listFiles(dir.path(), "*.gif").empty());
    EXPECT_TRUE(text::listFiles(dir / "missing", "*.*").empty());
    EXPECT_TRUE(text::matchesMask("bolo.JPG", "*.jpg"));
    EXPECT_TRUE(text::matchesMask("ab", "a?"));
    EXPECT_FALSE(text::matchesMask("abc", "a?"));
}

TEST(Resolve, AcceptsANameInAnotherLetterCase)
{
    TempDir dir;
    writeBytes(dir / "Bolo.JPG", "x");
    EXPECT_EQ(text::resolveIn(dir.path(), "bolo.jpg"), dir / "Bolo.JPG");
    EXPECT_TRUE(text::existsIn(dir.path(), "BOLO.jpg"));
    EXPECT_FALSE(text::existsIn(dir.path(), "pudim.jpg"));
    EXPECT_EQ(text::resolveIn(dir.path(), "pudim.jpg"), dir / "pudim.jpg");
}

TEST(Random, TheSameSeedDrawsTheSameValuesAndStaysInRange)
{
    text::setRandomSeed(42);
    const auto first = text::randomBelow(1000);
    text::setRandomSeed(42);
    EXPECT_EQ(text::randomBelow(1000), first);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LT(text::randomBelow(7), 7u);
        EXPECT_GE(text::nextRandom(), 0);
    }
    EXPECT_EQ(text::randomBelow(0), 0u);
}

} // namespace
