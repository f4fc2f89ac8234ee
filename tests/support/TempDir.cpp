#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "panelume-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void writeBytes(const std::filesystem::path &path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void makeInstallation(const std::filesystem::path &root, std::string_view indexBytes)
{
    std::filesystem::create_directories(root / "dados" / "rdg" / "rtf");
    std::filesystem::create_directories(root / "dados" / "rdg" / "img");
    std::filesystem::create_directories(root / "dados" / "cfg");
    writeBytes(root / "dados" / "rdg" / "index.rdg", indexBytes);
}

std::filesystem::path dataPath(std::string_view relative)
{
    return std::filesystem::path(TEST_DATA_DIR) / relative;
}

} // namespace testsupport
