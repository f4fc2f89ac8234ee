#include "text/AtomicFile.h"
#include "text/Files.h"

#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::ReadOnlyFolder;
using testsupport::TempDir;
using testsupport::writeBytes;
using Kind = text::Status::Kind;
using Mode = text::AtomicFile::Mode;

std::vector<std::string> namesIn(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

unsigned modeOf(const fs::path &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Each failure must say why, leave the folder as it was (the old target whole, no private
// file beside it) and come back with the kind that tells the cause.
struct FailureCase
{
    const char *name;
    Kind kind;
    const char *reason; // a part of the reason the user reads
    const char *named;  // the file the message names
    bool needsMount;    // a small file system of the test's own
    std::function<text::Status(const fs::path &target)> run;
};

const std::string oldBytes = "old\r\n";

const FailureCase failureCases[] = {
    {"robust_target_exists_when_not_replacing", Kind::Exists, "o arquivo já existe", "settings.var",
     false,
     [](const fs::path &target) {
         text::AtomicFile file(target);
         EXPECT_TRUE(file.create());
         EXPECT_TRUE(file.write("new"));
         return file.publish(Mode::NoReplace);
     }},
    {"robust_commit_refused_as_a_full_disk", Kind::NoSpace, "disco cheio", "settings.var", false,
     [](const fs::path &target) {
         return text::AtomicFile::write(target, "new", [](const fs::path &) { return false; });
     }},
    {"robust_disk_full", Kind::NoSpace, "disco cheio", "settings.var", true,
     [](const fs::path &target) {
         return text::AtomicFile::write(target, std::string(256 * 1024, 'x'));
     }},
    {"robust_cancelled_before_publishing", Kind::Cancelled, "", "", false,
     [](const fs::path &target) {
         text::AtomicFile file(target);
         EXPECT_TRUE(file.create());
         EXPECT_TRUE(file.write("half of the new"));
         return text::Status::failure(Kind::Cancelled, "cancelled"); // dropped unpublished
     }},
    {"robust_adopted_source_is_missing", Kind::NotFound, "arquivo ou pasta inexistente", "missing",
     false,
     [](const fs::path &target) {
         text::AtomicFile file(target);
         return file.adopt(target.parent_path() / "missing");
     }},
};

class AtomicFileFailure : public ::testing::TestWithParam<FailureCase>
{
};
INSTANTIATE_TEST_SUITE_P(Text, AtomicFileFailure, ::testing::ValuesIn(failureCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(AtomicFileFailure, SaysWhyAndLeavesTheFolderAsItWas)
{
    TempDir dir;
    // A tmpfs of 64 KiB; the case skips where mounting is not allowed.
    ReadOnlyFolder small(dir / "small", 64 * 1024);
    if (GetParam().needsMount && !small.mounted()) {
        GTEST_SKIP() << "a small file system of its own needs root";
    }
    const fs::path target = small / "settings.var";
    writeBytes(target, oldBytes);

    const text::Status status = GetParam().run(target);

    EXPECT_EQ(status.kind(), GetParam().kind) << status.message();
    EXPECT_NE(status.message().find(GetParam().reason), std::string::npos) << status.message();
    EXPECT_NE(status.message().find(GetParam().named), std::string::npos) << status.message();
    EXPECT_EQ(readBytes(target), oldBytes);
    EXPECT_EQ(namesIn(small.path()), std::vector<std::string>{"settings.var"});
}

TEST(AtomicFile, AFolderThatCannotBeWrittenIsAPermissionFailure)
{
    TempDir dir;
    ReadOnlyFolder folder(dir / "locked");
    writeBytes(folder / "nome.var", oldBytes);
    if (!folder.lock()) {
        GTEST_SKIP() << "no read-only folder can be made here";
    }
    const text::Status status = text::AtomicFile::write(folder / "nome.var", "new");
    EXPECT_EQ(status.kind(), Kind::Permission) << status.message();
    EXPECT_FALSE(status.reason().empty());
    EXPECT_EQ(status.item(), (folder / "nome.var").string());
    EXPECT_EQ(readBytes(folder / "nome.var"), oldBytes);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"nome.var"});
}

TEST(AtomicFile, PublishesTheWholeFileWithTheModeItReplaces)
{
    TempDir dir;
    const fs::path target = dir / "index.rdg";
    writeBytes(target, oldBytes);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string bytes(3 * 1024 * 1024 + 7, 'r'); // more than one write may take

    text::AtomicFile file(target);
    ASSERT_TRUE(file.create());
    // Private until published: the content is the user's.
    EXPECT_EQ(modeOf(file.temporaryPath()), 0600u);
    ASSERT_TRUE(file.write(bytes.substr(0, 1000)));
    ASSERT_TRUE(file.write(bytes.substr(1000)));
    EXPECT_EQ(readBytes(target), oldBytes) << "nothing shows before publishing";
    ASSERT_TRUE(file.publish(Mode::Replace));

    EXPECT_EQ(readBytes(target), bytes);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"index.rdg"});
}

TEST(AtomicFile, ANewFileGetsTheModeOfAnyNewFile)
{
    TempDir dir;
    ASSERT_TRUE(text::AtomicFile::write(dir / "new.var", "1\r\n"));
    EXPECT_EQ(modeOf(dir / "new.var"), 0666u & ~text::processUmask());
}

TEST(AtomicFile, AdoptsAFinishedFileAndTriesFurtherNamesWhenOneIsTaken)
{
    TempDir dir;
    writeBytes(dir / "img1.jpg", "someone else's");
    writeBytes(dir / "work" / "finished", "picture");

    text::AtomicFile file(dir / "img.jpg");
    ASSERT_TRUE(file.adopt(dir / "work" / "finished"));
    const text::Status taken = file.publishAs(dir / "img1.jpg", Mode::NoReplace);
    EXPECT_EQ(taken.kind(), Kind::Exists);
    ASSERT_TRUE(file.publishAs(dir / "img2.jpg", Mode::NoReplace));

    EXPECT_EQ(readBytes(dir / "img1.jpg"), "someone else's");
    EXPECT_EQ(readBytes(dir / "img2.jpg"), "picture");
    EXPECT_FALSE(fs::exists(dir / "work" / "finished")) << "a linked source's name goes";
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"img1.jpg", "img2.jpg", "work"}));
}

TEST(AtomicFile, AnAdoptedFileReplacesTheTargetWhole)
{
    TempDir dir;
    writeBytes(dir / "alvo.bkr", oldBytes);
    ASSERT_EQ(::chmod((dir / "alvo.bkr").c_str(), 0640), 0);
    writeBytes(dir / "fonte.bkr", "new");

    text::AtomicFile file(dir / "alvo.bkr");
    ASSERT_TRUE(file.adopt(dir / "fonte.bkr"));
    EXPECT_EQ(readBytes(dir / "alvo.bkr"), oldBytes) << "nothing shows before publishing";
    ASSERT_TRUE(file.publish(Mode::Replace));

    EXPECT_EQ(readBytes(dir / "alvo.bkr"), "new");
    EXPECT_EQ(modeOf(dir / "alvo.bkr"), 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"alvo.bkr"});
}

// The reason reads as a sentence of its own after any message of the programs'.
TEST(Status, TheReasonFollowsTheProgramsOwnMessage)
{
    const text::Status denied = text::Status::fromErrno(EACCES, "Não foi possível gravar", "/x");
    EXPECT_EQ(denied.kind(), Kind::Permission);
    EXPECT_EQ(denied.message(), "Não foi possível gravar /x: permissão negada");
    EXPECT_EQ(denied.withReason("Não foi possível gravar o nome em /x"),
              "Não foi possível gravar o nome em /x: Permissão negada.");
    EXPECT_EQ(denied.withReason("Não foi possível gravar o nome em /x."),
              "Não foi possível gravar o nome em /x: Permissão negada.");
    EXPECT_EQ(denied.withReason("Falha na exportação!"), "Falha na exportação! Permissão negada.");
    EXPECT_EQ(text::Status::fromErrno(EISDIR, "", "/x").reasonSentence(), "É uma pasta.");
    EXPECT_EQ(text::Status::fromErrno(ENOSPC, "", "/x").kind(), Kind::NoSpace);
    EXPECT_EQ(text::Status().withReason("Pronto."), "Pronto.") << "no reason, nothing added";
}

} // namespace
