#pragma once

// Reads a container once and lists all its entries in one scan, so that many entries can be
// taken out without reading the container again for each.

#include "container/Container.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace container {

// One marker the scan met, with the name it introduces.
struct Entry
{
    std::string name;         // up to the first zero byte, as names are compared
    std::size_t headerOffset; // offset of the marker
    std::size_t offset;       // offset of the content; meaningful when complete
    std::size_t size;         // content bytes; meaningful when complete
    // False when the size field is missing, too long, no number or runs past the end:
    // the entry then answers as missing, and a later one of the same name does not
    // stand in for it.
    bool complete;
};

// The entries of a container's bytes in the order a reader scanning for one name would meet
// them: from offset 0, every marker starts an entry; a name runs up to the next ";" (at
// most maxNameLength bytes, else the marker introduces nothing and the scan goes on right
// behind it); the scan goes on right behind that ";", through the size field and the
// content, so markers inside a content are met as entries of their own. At most maxEntries
// are listed; `tooMany`, when given, tells whether more markers followed.
std::vector<Entry> scanEntries(std::string_view bytes, bool *tooMany = nullptr);

// The first entry of that name in what scanEntries answers, as the one-entry reader finds
// it; nullptr when there is none, or when that first one is incomplete.
const Entry *findEntry(const std::vector<Entry> &entries, std::string_view name);

class ContainerReader
{
public:
    ContainerReader() = default;
    ~ContainerReader();
    ContainerReader(const ContainerReader &) = delete;
    ContainerReader &operator=(const ContainerReader &) = delete;

    // Lists the entries of a container file in one pass, reading it through a small window,
    // and keeps the file open to read contents from. False when it cannot be read or holds
    // more than maxEntries markers (then it lists nothing).
    text::Status open(const fs::path &containerPath);
    // Takes bytes already in memory; fails as open does.
    text::Status setBytes(std::string bytes);

    const std::vector<Entry> &entries() const { return m_entries; }
    // The first entry of that name, or nullptr (see findEntry).
    const Entry *find(std::string_view name) const;
    // The content of an entry, valid until the next call; nothing when it can no longer be
    // read (the file shrank since it was listed).
    std::optional<std::string_view> content(const Entry &entry);

private:
    void indexNames();
    void closeFile();

    int m_fd = -1;
    std::string m_bytes;  // the container, when given in memory
    std::string m_buffer; // the last content read from the file
    std::vector<Entry> m_entries;
    // Name -> index of its first entry; the names are those of m_entries, which does not
    // change while they are looked up.
    std::unordered_map<std::string_view, std::size_t> m_first;
};

} // namespace container
