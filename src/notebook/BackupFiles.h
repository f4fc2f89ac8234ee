#pragma once

// What the backup and the restore share: finding the files the recipe index names, and
// reading the index's object lines.

#include "container/ContainerReader.h"
#include "text/Status.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace notebook::backup {

// The file name of the placeholder picture that stands for every recipe without one.
inline constexpr std::string_view placeholderPicture = "semilustracao.jpg";

// The file dialogs' filter of backup files.
extern const QString backupFilter;

// The advice that ends the message of a failure worth trying again.
extern const QString tryAgainRestart;

// A name taken from the recipe index must name a file inside its folder: a name with a
// folder part, "..", or an absolute path would read or write elsewhere.
bool isBareFileName(std::string_view name);

bool isRegularFile(const std::filesystem::path &path);

// A file of the data folder by its index name, in the letter case the disk has it.
std::optional<std::filesystem::path> existingFile(const std::filesystem::path &dir,
                                                  std::string_view name);

// Whether a file the index names is there to be copied. A file that is not there is the
// index's fault and may be skipped; one that is there but cannot be read (no permission on
// it or its folder, no regular file, an I/O error) must not be taken for missing, or the
// backup would quietly lose it. For an unreadable file, `why` (when given) receives the
// reason.
enum class Presence { Present, Missing, Unreadable };
Presence presenceOf(const std::filesystem::path &dir, std::string_view name,
                    std::filesystem::path &found, text::Status *why = nullptr);

QString nativePath(const std::filesystem::path &path);

// A file the recipe index names: an [OBJ] line's kind ("[RICHTEXT]", "[IMAGE]") and file
// field, with the number of its line (counted from 0) for the progress text.
struct IndexObject
{
    std::size_t line = 0;
    std::string_view kind;
    std::string_view file;
};

// A backup is a first line and then entries, one right behind the other, up to the end of
// the file. A file cut short (an interrupted copy, an unfinished download) ends inside an
// entry; bytes behind the last entry that are no entry are damage too. Either would read
// as if complete and lose recipes, so such a file is refused.
bool isWholeContainer(const std::vector<container::Entry> &entries, std::uint64_t fileSize);

// The [OBJ] lines of the index, in their order; they view into `lines`.
std::vector<IndexObject> indexObjects(const std::vector<std::string> &lines);

} // namespace notebook::backup
