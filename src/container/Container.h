#pragma once

// The binary container: a plain sequence of entries, each "[FILEID]=" name ";" size ";"
// and the content's bytes, possibly behind any other bytes (a first line, a program).
// Names and contents are bytes as the files hold them.

#include "text/Status.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace container {

namespace fs = std::filesystem;

inline constexpr std::string_view marker = "[FILEID]=";
// The reader's working buffers held 1024 name bytes and 11 size bytes, each with room for
// a terminator; writers never produce more, readers take longer fields for no entry.
inline constexpr std::size_t maxNameLength = 1023;
inline constexpr std::size_t maxSizeDigits = 10;
// The most markers a reader lists. A backup holds two entries a recipe, so this is room for
// half a million recipes, while a crafted file of empty entries (13 bytes each) cannot
// make the list of entries take many times the file's size: at most about 100 MB.
inline constexpr std::size_t maxEntries = 1'000'000;

// A name holding "[FILEID]" or ";" would break the layout; such names are refused.
bool isReservedName(std::string_view name);

// The header that introduces an entry of that name and size.
std::string entryHeader(std::string_view name, std::size_t size);

enum class AddResult {
    Added,
    ReservedName,     // nothing read or written
    NameTooLong,      // longer than maxNameLength; nothing read or written
    SourceUnreadable, // container untouched
    TooLarge,         // the content does not fit a 32-bit signed size; container untouched
    WriteFailed,      // container cannot be opened or written; it keeps its former bytes
};

// What became of an entry, with why it was not added.
struct [[nodiscard]] AddOutcome
{
    AddResult result = AddResult::Added;
    text::Status status; // the failure and its reason; ok when added
    bool added() const { return result == AddResult::Added; }
    bool operator==(AddResult other) const { return result == other; }
};

// Appends entries to one container, keeping it open between them. The container is
// created when missing (an ordinary file, mode from the umask) and never truncated.
class ContainerWriter
{
public:
    ContainerWriter() = default;
    ~ContainerWriter();
    ContainerWriter(const ContainerWriter &) = delete;
    ContainerWriter &operator=(const ContainerWriter &) = delete;

    text::Status open(const fs::path &containerPath);
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // Appends the whole source file as an entry of that name.
    AddOutcome addFile(std::string_view name, const fs::path &source);
    // Appends bytes held in memory as an entry of that name.
    AddOutcome addBytes(std::string_view name, std::string_view content);

    // Bytes appended since the writer was opened.
    std::uint64_t bytesWritten() const { return m_written; }
    // Starts writing what was appended so far to the disk without waiting for it, so that a
    // large container about to be flushed has little left to write by then.
    void startWriteback();

private:
    int m_fd = -1;
    fs::path m_path;
    std::uint64_t m_written = 0;
    std::string m_buffer; // reused between entries
};

// Opens the container, appends one entry and closes it again.
AddOutcome addFile(std::string_view name, const fs::path &source, const fs::path &containerPath);

// Writes the content of the first entry of that name to `output` atomically. A failure, and
// no output file, when the container cannot be read or holds no such entry.
text::Status extractFile(std::string_view name, const fs::path &containerPath,
                         const fs::path &output);

} // namespace container
