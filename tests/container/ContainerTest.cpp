#include "container/Container.h"
#include "container/ContainerReader.h"
#include "support/NamedCase.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace std::string_literals;
using container::AddResult;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

using testsupport::PrintTo;

std::string entry(const std::string &name, const std::string &content)
{
    return container::entryHeader(name, content.size()) + content;
}

// --- Adding

TEST(ContainerAdd, MatchesTheDocumentedLayoutAndCreatesTheContainer)
{
    TempDir dir;
    writeBytes(dir / "hello.txt", "hello");
    ASSERT_EQ(container::addFile("a.txt", dir / "hello.txt", dir / "c.bin"), AddResult::Added);
    EXPECT_EQ(readBytes(dir / "c.bin"), "[FILEID]=a.txt;5;hello");
    EXPECT_EQ(readBytes(dir / "c.bin").size(), 22u);
}

TEST(ContainerAdd, AppendsBehindExistingBytesInCallOrder)
{
    TempDir dir;
    writeBytes(dir / "c.bkr", "BKR;1.0\r\n");
    writeBytes(dir / "one", "1");
    writeBytes(dir / "empty", "");
    ASSERT_EQ(container::addFile("one", dir / "one", dir / "c.bkr"), AddResult::Added);
    ASSERT_EQ(container::addFile("e", dir / "empty", dir / "c.bkr"), AddResult::Added);
    EXPECT_EQ(readBytes(dir / "c.bkr"), "BKR;1.0\r\n[FILEID]=one;1;1[FILEID]=e;0;");
}

TEST(ContainerAdd, RefusesReservedAndOverlongNamesWithoutTouchingAnything)
{
    TempDir dir;
    writeBytes(dir / "src", "x");
    for (const std::string &name : {"a;b"s, "x[FILEID]y"s, "[FILEID]"s, std::string(1024, 'n')}) {
        SCOPED_TRACE(name.substr(0, 20));
        EXPECT_NE(container::addFile(name, dir / "src", dir / "c.bin"), AddResult::Added);
        EXPECT_FALSE(std::filesystem::exists(dir / "c.bin"));
    }
    // "[FILEID" without "]" is no reserved text.
    EXPECT_EQ(container::addFile("[FILEID", dir / "src", dir / "c.bin"), AddResult::Added);
}

TEST(ContainerAdd, UnreadableSourceLeavesNoContainer)
{
    TempDir dir;
    const container::AddOutcome added = container::addFile("a", dir / "missing", dir / "c.bin");
    EXPECT_EQ(added.result, AddResult::SourceUnreadable);
    EXPECT_EQ(added.status.kind(), text::Status::Kind::NotFound);
    EXPECT_NE(added.status.message().find("missing"), std::string::npos) << added.status.message();
    EXPECT_FALSE(std::filesystem::exists(dir / "c.bin"));
}

TEST(ContainerAdd, FailedWriteTakesBackThePartialEntry)
{
    TempDir dir;
    writeBytes(dir / "c.bin", "BKR;1.0\r\n");
    writeBytes(dir / "big", std::string(4096, 'z'));
    // A file size limit makes the write fail halfway, as a full disk would.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const container::AddOutcome added = container::addFile("big", dir / "big", dir / "c.bin");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(added.result, AddResult::WriteFailed);
    // The system's reason reaches the caller.
    EXPECT_EQ(added.status.kind(), text::Status::Kind::TooLarge);
    EXPECT_FALSE(added.status.reason().empty());
    EXPECT_EQ(readBytes(dir / "c.bin"), "BKR;1.0\r\n");
}

// --- Finding an entry: the one-entry rule, on crafted bytes

struct FindCase
{
    const char *name;
    std::string bytes;
    std::string wanted;
    std::optional<std::string> content; // nothing: no such entry
};

const std::string longName(1024, 'x');

const FindCase findCases[] = {
    {"nominal_single", entry("a.txt", "hello"), "a.txt", "hello"},
    {"nominal_behind_first_line", "BKR;1.0\r\n" + entry("index.rdg", "idx"), "index.rdg", "idx"},
    {"nominal_second_of_two", entry("a", "1") + entry("b", "22"), "b", "22"},
    {"nominal_duplicate_first_wins", entry("a", "first") + entry("a", "second"), "a", "first"},
    {"nominal_empty_content", entry("e", ""), "e", ""},
    {"nominal_marker_behind_bracket", entry("a", "ends[") + entry("b", "B"), "b", "B"},
    {"nominal_marker_behind_brackets", "[[[" + entry("b", "B"), "b", "B"},
    {"nominal_content_may_hold_separators", entry("a", ";0;\0;"s), "a", ";0;\0;"s},
    {"nominal_pseudo_entry_in_content", entry("a", "[FILEID]=b;3;xyz") + entry("b", "real"), "b",
     "xyz"},
    // A pseudo-entry's name runs to the next ";", here the real entry's: the scan resumes
    // behind it and never meets the real "b".
    {"nominal_pseudo_name_swallows_next_header", entry("a", "[FILEID]=zz") + entry("b", "B"), "b",
     std::nullopt},
    {"nominal_program_bytes_before", "prog[FILEID]=\0const;data"s + entry("pnlm_rtf1", "{\\rtf1}"),
     "pnlm_rtf1", "{\\rtf1}"},
    {"robust_case_differs", entry("A.txt", "x"), "a.txt", std::nullopt},
    {"robust_prefix_of_name", entry("a.txt", "x"), "a.tx", std::nullopt},
    {"robust_zero_byte_ends_name", "[FILEID]=b\0junk;1;x"s, "b", "x"},
    {"robust_empty_container", "", "a", std::nullopt},
    {"robust_truncated_marker", "[FILEID", "a", std::nullopt},
    {"robust_marker_without_separator", "[FILEID]=a", "a", std::nullopt},
    {"robust_truncated_size_field", "[FILEID]=a;5", "a", std::nullopt},
    {"robust_truncated_content", "[FILEID]=a;5;hel", "a", std::nullopt},
    {"robust_size_past_end_by_one", "[FILEID]=a;6;hello", "a", std::nullopt},
    {"robust_size_no_number", "[FILEID]=a;5x;hello", "a", std::nullopt},
    {"robust_size_negative", "[FILEID]=a;-1;hello", "a", std::nullopt},
    {"robust_size_empty", "[FILEID]=a;;hello", "a", std::nullopt},
    {"robust_size_too_long", "[FILEID]=a;00000000005;hello", "a", std::nullopt},
    {"robust_size_beyond_32_bits", "[FILEID]=a;4294967301;hello", "a", std::nullopt},
    {"robust_broken_first_hides_later", "[FILEID]=a;x;" + entry("a", "later"), "a", std::nullopt},
    {"robust_overlong_name_is_no_entry", "[FILEID]=" + longName + ";1;x", longName, std::nullopt},
    {"robust_overlong_name_then_entry", "[FILEID]=" + std::string(1100, 'n') + entry("b", "B"), "b",
     "B"},
    {"nominal_longest_name", entry(std::string(1023, 'y'), "L"), std::string(1023, 'y'), "L"},
};

void PrintTo(const FindCase &c, std::ostream *os)
{
    *os << c.name;
}

class ContainerFind : public ::testing::TestWithParam<FindCase>
{
};
INSTANTIATE_TEST_SUITE_P(Container, ContainerFind, ::testing::ValuesIn(findCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(ContainerFind, ReaderAndExtractionAgree)
{
    const FindCase &c = GetParam();
    container::ContainerReader reader;
    ASSERT_TRUE(reader.setBytes(c.bytes));
    const container::Entry *found = reader.find(c.wanted);
    ASSERT_EQ(found != nullptr, c.content.has_value());
    if (found != nullptr) {
        EXPECT_EQ(reader.content(*found), c.content);
    }

    TempDir dir;
    writeBytes(dir / "c.bin", c.bytes);
    writeBytes(dir / "out", "sentinel");
    const text::Status extracted = container::extractFile(c.wanted, dir / "c.bin", dir / "out");
    EXPECT_EQ(extracted.ok(), c.content.has_value()) << extracted.message();
    EXPECT_EQ(readBytes(dir / "out"), c.content.value_or("sentinel"));
}

TEST(ContainerFind, MissingContainerIsNoEntryAndCreatesNoOutput)
{
    TempDir dir;
    EXPECT_FALSE(container::extractFile("a", dir / "none.bin", dir / "out"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(ContainerFind, AFifoOrAFolderIsRefusedWithoutWaiting)
{
    // A backup named on the command line may be anything; a FIFO must not hang the reader
    // waiting for a writer that never comes.
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.bkr").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "pasta.bkr");
    for (const char *name : {"fifo.bkr", "pasta.bkr"}) {
        SCOPED_TRACE(name);
        container::ContainerReader reader;
        const text::Status opened = reader.open(dir / name);
        EXPECT_EQ(opened.kind(), text::Status::Kind::NotRegularFile);
        EXPECT_NE(opened.message().find(name), std::string::npos) << opened.message();
    }
}

// --- Listing in one pass

TEST(ContainerList, ListsEveryEntryWithContentOffsetsInOrder)
{
    const std::string head = "BKR;1.0\r\n";
    const std::string bytes =
        head + entry("index.rdg", "abc") + entry("x.jpg", "[FILEID]=p;1;q") + entry("x.jpg", "");
    const std::vector<container::Entry> entries = container::scanEntries(bytes);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "index.rdg");
    EXPECT_EQ(entries[0].offset, head.size() + 9 + 9 + 1 + 1 + 1);
    EXPECT_EQ(bytes.substr(entries[0].offset, entries[0].size), "abc");
    EXPECT_EQ(entries[1].name, "x.jpg");
    EXPECT_EQ(entries[2].name, "p"); // the pseudo-entry inside x.jpg's content
    EXPECT_EQ(bytes.substr(entries[2].offset, entries[2].size), "q");
    EXPECT_EQ(entries[3].name, "x.jpg");
    EXPECT_EQ(entries[3].size, 0u);
    for (const auto &e : entries) {
        EXPECT_TRUE(e.complete);
    }
    EXPECT_EQ(container::findEntry(entries, "x.jpg"), &entries[1]);
}

TEST(ContainerList, ManyEntriesRoundTrip)
{
    TempDir dir;
    container::ContainerWriter writer;
    ASSERT_TRUE(writer.open(dir / "c.bin"));
    for (int i = 0; i < 300; ++i) {
        const std::string content(static_cast<std::size_t>(i * 7), static_cast<char>(i));
        ASSERT_EQ(writer.addBytes("f" + std::to_string(i), content), AddResult::Added);
    }
    writer.close();
    container::ContainerReader reader;
    ASSERT_TRUE(reader.open(dir / "c.bin"));
    ASSERT_EQ(reader.entries().size(), 300u);
    for (int i = 0; i < 300; ++i) {
        const container::Entry *e = reader.find("f" + std::to_string(i));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(reader.content(*e).value_or("?"),
                  std::string(static_cast<std::size_t>(i * 7), static_cast<char>(i)));
    }
}

TEST(ContainerList, FileReaderAgreesWithInMemoryScanAcrossItsWindow)
{
    // The file is read through a window of a few megabytes: put markers, names and sizes
    // across its edges and compare with the scan of the same bytes held in memory.
    constexpr std::size_t window = 4u << 20;
    std::string bytes(window - 4, 'a');
    bytes += entry("straddle", std::string(100, 'b'));
    std::mt19937 random(7);
    while (bytes.size() < 2 * window - 600) {
        std::string noise(1 + random() % 5000, '\0');
        for (char &c : noise) {
            c = "[;F0x\0"[random() % 6];
        }
        bytes += noise;
        bytes += random() % 3 == 0 ? "[FILEID]=p;3;" : "";
        bytes += entry("e" + std::to_string(bytes.size()), noise.substr(0, random() % 300));
    }
    bytes.resize(2 * window - 600, 'c');
    bytes += entry(std::string(1023, 'n'), "long");
    bytes += std::string(3 * window, 'd');
    bytes += entry("last", "end");

    TempDir dir;
    writeBytes(dir / "c.bin", bytes);
    container::ContainerReader reader;
    ASSERT_TRUE(reader.open(dir / "c.bin"));
    const std::vector<container::Entry> expected = container::scanEntries(bytes);
    ASSERT_EQ(reader.entries().size(), expected.size());
    ASSERT_GT(expected.size(), 100u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const container::Entry &a = reader.entries()[i];
        const container::Entry &b = expected[i];
        ASSERT_EQ(a.name, b.name) << i;
        ASSERT_EQ(a.headerOffset, b.headerOffset) << i;
        ASSERT_EQ(a.complete, b.complete) << i;
        if (b.complete) {
            ASSERT_EQ(a.offset, b.offset) << i;
            ASSERT_EQ(reader.content(a), bytes.substr(b.offset, b.size)) << i;
        }
    }
    for (const char *name : {"straddle", "last"}) {
        ASSERT_NE(reader.find(name), nullptr) << name;
    }
    EXPECT_EQ(reader.content(*reader.find(std::string(1023, 'n'))), "long");
    EXPECT_EQ(reader.content(*reader.find("last")), "end");
}

TEST(ContainerList, EntryTableIsBoundedAndMoreMarkersAreRefused)
{
    // Empty entries are 13 bytes each; listed without a bound, a file of them takes many
    // times its own size in memory. Up to the maximum they are listed; one more refuses the
    // whole container, on every path that reads one.
    const std::string empty = "[FILEID]=a;0;";
    std::string bytes = "BKR;1.0\r\n";
    bytes.reserve(bytes.size() + (container::maxEntries + 1) * empty.size());
    for (std::size_t i = 0; i < container::maxEntries; ++i) {
        bytes += empty;
    }
    TempDir dir;
    writeBytes(dir / "full.bin", bytes);
    container::ContainerReader reader;
    ASSERT_TRUE(reader.open(dir / "full.bin"));
    EXPECT_EQ(reader.entries().size(), container::maxEntries);
    ASSERT_NE(reader.find("a"), nullptr);

    bytes += empty;
    writeBytes(dir / "over.bin", bytes);
    const std::string expected =
        (dir / "over.bin").string()
        + ": mais de 1000000 entradas; o arquivo está danificado ou não é um backup nem uma "
          "receita exportada";
    const text::Status opened = reader.open(dir / "over.bin");
    EXPECT_EQ(opened.kind(), text::Status::Kind::Damaged);
    EXPECT_EQ(opened.message(), expected);
    EXPECT_TRUE(reader.entries().empty());
    EXPECT_EQ(reader.find("a"), nullptr);

    // In memory alike (extraction and the commands are tested with pnlm's).
    EXPECT_EQ(reader.setBytes(bytes).kind(), text::Status::Kind::Damaged);
    EXPECT_TRUE(reader.entries().empty());
}

} // namespace
