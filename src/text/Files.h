#pragma once

// Whole-file reads, atomic writes and directory listings for the store's files.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

namespace fs = std::filesystem;

// Reads a whole file; on failure answers nothing and puts the reason into *error.
std::optional<std::string> readFile(const fs::path &path, std::string *error = nullptr);

// A whole file held in memory, for content looked at through views (the recipe index). A
// failed read keeps the old content; buffers are not zero-filled and are reused by the next
// reads, so reading the same file again touches no new memory.
class FileBuffer
{
public:
    // Replaces the content with the file's; on failure keeps the old content and puts the
    // reason into *error.
    bool read(const fs::path &path, std::string *error = nullptr);
    std::string_view view() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::unique_ptr<char[]> m_spare;
    std::size_t m_spareCapacity = 0;
};

// Writes `bytes` to a temporary file in the target's folder, flushes it to disk and renames
// it over the target, so the target holds either its old bytes or all of the new ones.
// An existing target keeps its permissions. On failure the target is untouched, the
// temporary file removed, and the reason put into *error.
bool writeFileAtomic(const fs::path &path, std::string_view bytes, std::string *error = nullptr);

// Test hook: when set, called before each atomic write commits; answering false makes the
// write fail as a full disk would (after the temporary file was written).
void setWriteFaultForTesting(std::function<bool(const fs::path &target)> allowCommit);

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
// CR LF line ends. Fails (false, reason in *error) when the file does not exist.
bool appendLinesToFile(const std::vector<std::string> &lines, const fs::path &path,
                       std::string *error = nullptr);

} // namespace text
