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

    const text::Status written = text::atomicWrite(target, "new\r\n");
    ASSERT_TRUE(written) << written.message();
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
    const text::Status written =
        text::atomicWrite(target, "new", [](const std::filesystem::path &) { return false; });

    EXPECT_EQ(written.kind(), text::Status::Kind::NoSpace);
    EXPECT_NE(written.message().find("disco cheio"), std::string::npos) << written.message();
    EXPECT_EQ(readBytes(target), "old bytes\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicWrite, FailsInAMissingFolder)
{
    TempDir dir;
    const text::Status written = text::atomicWrite(dir / "absent" / "x", "x");
    EXPECT_EQ(written.kind(), text::Status::Kind::NotFound);
    EXPECT_NE(written.message().find("absent"), std::string::npos);
}

TEST(ReadFile, ReportsMissingFilesAndFolders)
{
    TempDir dir;
    text::Status status;
    EXPECT_FALSE(text::readFile(dir / "missing", status));
    EXPECT_EQ(status.kind(), text::Status::Kind::NotFound);
    EXPECT_FALSE(status.message().empty());
    EXPECT_FALSE(text::readFile(dir.path(), status));
    EXPECT_EQ(status.kind(), text::Status::Kind::NotRegularFile);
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
        text::Status status;
        text::FileBuffer buffer;
        EXPECT_FALSE(text::readFile(dir / name, status)) << name;
        EXPECT_EQ(status.kind(), text::Status::Kind::NotRegularFile) << name;
        EXPECT_NE(status.message().find("não é um arquivo comum"), std::string::npos)
            << status.message();
        EXPECT_EQ(buffer.read(dir / name).kind(), text::Status::Kind::NotRegularFile) << name;
    }
    text::Status status;
    EXPECT_FALSE(text::readFile("/dev/null", status));
    EXPECT_NE(status.message().find("/dev/null"), std::string::npos) << status.message();
}

TEST(ReadFile, ReadsAtMostItsBound)
{
    TempDir dir;
    writeBytes(dir / "four", "1234");
    std::filesystem::create_symlink(dir / "four", dir / "link");
    text::Status status;
    EXPECT_EQ(text::readFile(dir / "four", status, 4), "1234");
    EXPECT_EQ(text::readFile(dir / "link", status, 4), "1234"); // a link to a file is read
    EXPECT_FALSE(text::readFile(dir / "four", status, 3));
    EXPECT_EQ(status.kind(), text::Status::Kind::TooLarge);
    EXPECT_NE(status.message().find("grande demais"), std::string::npos) << status.message();
    // A file the system reports as empty is read to its end all the same.
    const std::optional<std::string> procStatus = text::readFile("/proc/self/status", status);
    ASSERT_TRUE(procStatus) << status.message();
    EXPECT_NE(procStatus->find("Umask:"), std::string::npos);
    EXPECT_FALSE(text::readFile("/proc/self/status", status, 8));
    EXPECT_EQ(status.kind(), text::Status::Kind::TooLarge);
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
    ASSERT_TRUE(text::atomicWrite(file, "RELOAD ALL\r\n"));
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
        const text::Status written = text::atomicWrite(dir / name, "x");
        ASSERT_TRUE(written) << written.message();
        EXPECT_EQ(readBytes(dir / name), "x");
        const std::string prefix = text::temporaryPrefix(dir / name);
        EXPECT_LE(prefix.size() + 10, text::maxNameBytes);
        EXPECT_EQ(text::cp1252Name(prefix).find('?'), std::string::npos) << "cut a character";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
    // A name beyond the limit fails in Portuguese.
    const text::Status tooLong = text::atomicWrite(dir / std::string(256, 'd'), "x");
    EXPECT_FALSE(tooLong);
    EXPECT_NE(tooLong.message().find("nome de arquivo longo demais"), std::string::npos)
        << tooLong.message();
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
    text::Status status;
    EXPECT_FALSE(text::readFile(dir / "ausente.rdg", status));
    EXPECT_NE(status.message().find("ausente.rdg: arquivo ou pasta inexistente"), std::string::npos)
        << status.message();
    EXPECT_EQ(text::systemReason(EACCES), "permissão negada");
    EXPECT_EQ(text::systemReason(ENOSPC), "disco cheio");
    EXPECT_EQ(text::systemReason(EBADF), std::strerror(EBADF)); // the rest in the system's words
}

} // namespace
