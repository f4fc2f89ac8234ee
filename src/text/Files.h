#pragma once

// Whole-file reads, atomic writes and directory listings for the store's files.

#include "text/AtomicFile.h"
#include "text/Status.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

namespace fs = std::filesystem;

// The system's reason for an error number, in Portuguese for the common causes (missing
// file, no permission, full disk, ...) and in the system's words for the rest.
std::string systemReason(int err);
// "<what> <path>: <reason>", the text the user sees of a failed file operation.
std::string describeError(std::string_view what, const fs::path &path, int err);

// How much of a file a reader takes in at most, by the kind of file. A notebook may hold a
// link to /dev/zero or a file of hundreds of megabytes where a setting of one line belongs;
// each read is bounded by what its kind can sensibly hold.
namespace readBound {
inline constexpr std::size_t setting = 4 * 1024;          // a one-value settings file
inline constexpr std::size_t document = 64 * 1024 * 1024; // a recipe document (RTF)
inline constexpr std::size_t picture = 256 * 1024 * 1024; // a picture file
inline constexpr std::size_t any = std::size_t{1} << 30;  // the indexes, programs, ...
} // namespace readBound

// Reads a whole file; on failure answers nothing and puts the kind and the reason into
// `status`. Only a regular file is read (a link to one is followed): a FIFO, a device or a
// folder is refused without blocking and without reading from it, and so is a file larger
// than `maxBytes`.
[[nodiscard]] std::optional<std::string> readFile(const fs::path &path, Status &status,
                                                  std::size_t maxBytes = readBound::any);

// What tells one version of a file from the next: replacing it by a rename gives a new
// inode, writing into it a new modification time or size.
struct FileStamp
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long modifiedNs = 0;
    long long size = 0;
    bool operator==(const FileStamp &) const = default;
};
// The stamp of the file at `path` (a link followed); nothing when it cannot be looked at.
std::optional<FileStamp> fileStamp(const fs::path &path);

// A whole file held in memory, for content looked at through views (the recipe index). A
// failed read keeps the old content; buffers are not zero-filled and are reused by the next
// reads, so reading the same file again touches no new memory.
class FileBuffer
{
public:
    // Replaces the content with the file's; on failure keeps the old content and says why.
    Status read(const fs::path &path, std::size_t maxBytes = readBound::any);
    std::string_view view() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::unique_ptr<char[]> m_spare;
    std::size_t m_spareCapacity = 0;
};

// Writes `bytes` to a temporary file in the target's folder, flushes it to disk and renames
// it over the target, so the target holds either its old bytes or all of the new ones
// (AtomicFile::write). An existing target keeps its permissions; a new one gets those of any
// new file. On failure the target is untouched and the temporary file removed.
Status atomicWrite(const fs::path &path, std::string_view bytes, const CommitCheck &check = {});

// --- The plumbing under the atomic write, for writers of larger files (backups, exports).

// Writes all bytes, going on after interruptions; false with errno set on failure.
[[nodiscard]] bool writeAll(int fd, std::string_view bytes);
// Flushes a folder's entries (a rename, a new name) to disk; best effort.
void syncFolder(const fs::path &folder);
// Flushes everything of the file system that holds `folder`; false when it failed.
[[nodiscard]] bool flushFileSystem(const fs::path &folder);
// Copies the rest of `from` to `to`, in the kernel where it can; false with errno set.
[[nodiscard]] bool copyContent(int from, int to);
// Removes a folder with everything in it; true when it is gone.
bool removeTree(const fs::path &root);
// Ten random letters and digits, for private file names.
std::string randomSuffix();
// The longest name a folder entry may have on the file systems the notebook lives on.
inline constexpr std::size_t maxNameBytes = 255;
// The start of a hidden temporary name beside `target`: "." + the target's name + ".tmp",
// the target's name cut (at a character's boundary) so that the prefix and a random
// suffix stay within maxNameBytes whatever the target's name.
std::string temporaryPrefix(const fs::path &target);
// The process's file mode creation mask, read without changing it.
unsigned processUmask();

// Removes a file when it goes out of scope, unless released.
class RemoveOnExit
{
public:
    explicit RemoveOnExit(fs::path path = {}) : m_path(std::move(path)) {}
    ~RemoveOnExit();
    RemoveOnExit(const RemoveOnExit &) = delete;
    RemoveOnExit &operator=(const RemoveOnExit &) = delete;
    void reset(fs::path path) { m_path = std::move(path); }
    void release() { m_path.clear(); }

private:
    fs::path m_path;
};

// The name of a file as the disk knows it: store names are Windows-1252, disk names UTF-8.
fs::path diskName(std::string_view cp1252Name);
std::string cp1252Name(const fs::path &diskPath);

// `dir/name`, where name is a Windows-1252 name of the store. Notebooks written on a
// case-insensitive file system may name a file in another letter case than the disk has,
// so when the exact name is missing a case-insensitive match in the same folder is taken.
// Answers the exact path when neither exists.
fs::path resolveIn(const fs::path &dir, std::string_view cp1252Name);
bool existsIn(const fs::path &dir, std::string_view cp1252Name);

// Whether a name matches a mask with * and ?, letters compared case-insensitively; "*.*"
// and "*" match every name, as on the system the notebooks come from.
bool matchesMask(std::string_view name, std::string_view mask);

// Names (without folder, Windows-1252) of the entries of `dir` matching `mask`, folders and
// hidden entries included; "." and ".." as well when the mask matches them. Sorted by name,
// so that listings do not depend on the file system. Empty when the folder is missing.
std::vector<std::string> listFiles(const fs::path &dir, std::string_view mask);

} // namespace text

namespace text {

// Reads the text file at `path`, appends the lines and writes it back atomically with
// CR LF line ends. Fails when the file does not exist.
Status appendLines(const std::vector<std::string> &lines, const fs::path &path,
                   const CommitCheck &check = {});

} // namespace text
