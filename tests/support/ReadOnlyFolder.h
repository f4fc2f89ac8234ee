#pragma once

// Folders that refuse to be written, for tests of what the user is told when a write fails:
// a small tmpfs of the test's own, remounted read-only (root writes through permissions, so
// for root only a read-only file system refuses), or a folder without write permission for
// other users. Either may be impossible on a machine (no right to mount): the test skips.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

class ReadOnlyFolder
{
public:
    // Creates the folder `at` (mounting a tmpfs of `bytes` there for root); fill it, then
    // lock() it.
    explicit ReadOnlyFolder(std::filesystem::path at, std::size_t bytes = 1u << 20)
        : m_path(std::move(at))
    {
        std::filesystem::create_directories(m_path);
        if (::geteuid() == 0) {
            const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
            m_mounted = ::mount("panelume-test", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                                options.c_str())
                        == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        } else {
            ::chmod(m_path.c_str(), 0755);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // A tmpfs of its own was mounted (root only): full-disk tests can fill it.
    bool mounted() const { return m_mounted; }
    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

    // From now on nothing in the folder can be created, replaced or removed; false when this
    // machine cannot arrange it (root without the right to mount).
    bool lock()
    {
        if (m_mounted) {
            return ::mount(nullptr, m_path.c_str(), nullptr,
                           MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
                   == 0;
        }
        return ::geteuid() != 0 && ::chmod(m_path.c_str(), 0555) == 0;
    }

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
};

} // namespace testsupport
