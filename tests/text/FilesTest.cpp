#include "text/Files.h"
#include "text/Random.h"

#include "support/TempDir.h"

#include <cstring>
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
    struct stat st
    {
    };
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
    std::string error;
    const bool written = text::writeFileAtomic(target, "new", &error,
                                               [](const std::filesystem::path &) { return false; });

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("disco cheio"), std::string::npos) << error;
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

// Files that are not what a notebook's name promises: each read must come back at once,
// refused, without reading what a device or a FIFO would give.
TEST(ReadFile, RefusesWhatIsNoRegularFileWithoutBlocking)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "fifo", dir / "link_to_fifo");
    std::filesystem::create_symlink("/dev/zero", dir / "link_to_zero");
    for (const char *name : {"fifo", "link_to_fifo", "link_to_zero"}) {
        std::string error;
        text::FileBuffer buffer;
        EXPECT_FALSE(text::readFile(dir / name, &error)) << name;
        EXPECT_NE(error.find("não é um arquivo comum"), std::string::npos) << error;
        EXPECT_FALSE(buffer.read(dir / name)) << name;
    }
    std::string error;
    EXPECT_FALSE(text::readFile("/dev/null", &error));
    EXPECT_NE(error.find("/dev/null"), std::string::npos) << error;
}

TEST(ReadFile, ReadsAtMostItsBound)
{
    TempDir dir;
    writeBytes(dir / "four", "1234");
    std::filesystem::create_symlink(dir / "four", dir / "link");
    EXPECT_EQ(text::readFile(dir / "four", nullptr, 4), "1234");
    EXPECT_EQ(text::readFile(dir / "link", nullptr, 4), "1234"); // a link to a file is read
    std::string error;
    EXPECT_FALSE(text::readFile(dir / "four", &error, 3));
    EXPECT_NE(error.find("grande demais"), std::string::npos) << error;
    // A file the system reports as empty is read to its end all the same.
    const std::optional<std::string> status = text::readFile("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Umask:"), std::string::npos);
    EXPECT_FALSE(text::readFile("/proc/self/status", nullptr, 8));
}

TEST(FileStamp, ChangesWhenTheFileIsReplaced)
{
    TempDir dir;
    const auto file = dir / "escritor_msg.var";
    EXPECT_FALSE(text::fileStamp(file));
    writeBytes(file, "RELOAD ALL\r\n");
    const std::optional<text::FileStamp> first = text::fileStamp(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(text::fileStamp(file), first);
    ASSERT_TRUE(text::writeFileAtomic(file, "RELOAD ALL\r\n"));
    EXPECT_NE(text::fileStamp(file), first); // same bytes, new file
}

TEST(AtomicWrite, WorksForTheLongestLegalNames)
{
    TempDir dir;
    // 255 bytes, the file system's limit, in two-byte letters cut nowhere in between.
    const std::string ascii(text::maxNameBytes, 'a');
    std::string accented = "b";
    while (accented.size() + 2 <= text::maxNameBytes) {
        accented += "ã";
    }
    for (const std::string &name : {ascii, accented, std::string(241, 'c')}) {
        std::string error;
        ASSERT_TRUE(text::writeFileAtomic(dir / name, "x", &error)) << error;
        EXPECT_EQ(readBytes(dir / name), "x");
        const std::string prefix = text::temporaryPrefix(dir / name);
        EXPECT_LE(prefix.size() + 10, text::maxNameBytes);
        EXPECT_EQ(text::cp1252Name(prefix).find('?'), std::string::npos) << "cut a character";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
    // A name beyond the limit fails in Portuguese.
    std::string error;
    EXPECT_FALSE(text::writeFileAtomic(dir / std::string(256, 'd'), "x", &error));
    EXPECT_NE(error.find("nome de arquivo longo demais"), std::string::npos) << error;
}

TEST(AppendLines, AppendsWithCrLfAndRefusesAMissingFile)
{
    TempDir dir;
    const auto target = dir / "index.rdg";
    writeBytes(target, "a\nb");
    ASSERT_TRUE(text::appendLines({"c", ""}, target));
    EXPECT_EQ(readBytes(target), "a\r\nb\r\nc\r\n\r\n");
    EXPECT_EQ(text::appendLines({"c"}, dir / "missing").kind(), text::Status::Kind::NotFound);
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
    EXPECT_EQ(
        text::listFiles(dir.path(), "*.*"),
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
    text::Random random;
    random.setSeed(42);
    const auto first = random.below(1000);
    random.setSeed(42);
    EXPECT_EQ(random.below(1000), first);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LT(random.below(7), 7u);
        EXPECT_GE(random.next(), 0);
    }
    EXPECT_EQ(random.below(0), 0u);
}

TEST(Random, ReseedingWithinOneSecondRepeatsTheDraw)
{
    std::int64_t now = 1'700'000'000;
    text::Random random([&now] { return now; });
    random.randomize();
    const auto first = random.next();
    random.randomize();
    EXPECT_EQ(random.next(), first);
    ++now;
    random.randomize();
    EXPECT_NE(random.next(), first);
}

TEST(FileErrors, CommonCausesAreSaidInPortuguese)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(text::readFile(dir / "ausente.rdg", &error));
    EXPECT_NE(error.find("ausente.rdg: arquivo ou pasta inexistente"), std::string::npos) << error;
    EXPECT_EQ(text::systemReason(EACCES), "permissão negada");
    EXPECT_EQ(text::systemReason(ENOSPC), "disco cheio");
    EXPECT_EQ(text::systemReason(EBADF), std::strerror(EBADF)); // the rest in the system's words
}

TEST(Publish, ReplacesTheTargetOnlyWithACompleteCopyAndLeavesTheSource)
{
    TempDir dir;
    writeBytes(dir / "fonte.bkr", "novo");
    writeBytes(dir / "alvo.bkr", "antigo");
    std::string error;
    EXPECT_EQ(text::publishBeside(dir / "fonte.bkr", dir / "alvo.bkr", &error),
              text::PublishResult::Published)
        << error;
    EXPECT_EQ(readBytes(dir / "alvo.bkr"), "novo");
    EXPECT_FALSE(std::filesystem::exists(dir / "fonte.bkr")) << "moved on the same file system";
    EXPECT_EQ(text::publishBeside(dir / "ausente.bkr", dir / "alvo.bkr", &error),
              text::PublishResult::CopyFailed);
    EXPECT_EQ(readBytes(dir / "alvo.bkr"), "novo");
    // Only the target: no temporary file left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
