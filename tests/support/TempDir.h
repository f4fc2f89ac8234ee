#pragma once

// A fresh folder under the system's temporary directory, removed with everything in it
// when the test ends.

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Writes bytes to a file, creating its folders.
void writeBytes(const std::filesystem::path &path, std::string_view bytes);
std::string readBytes(const std::filesystem::path &path);

// An installation folder holding dados/rdg/{rtf,img} and the given recipe index.
void makeInstallation(const std::filesystem::path &root, std::string_view indexBytes);

// A fixture file below tests/data.
std::filesystem::path dataPath(std::string_view relative);

} // namespace testsupport
