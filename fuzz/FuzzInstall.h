#pragma once

// A private installation folder for one fuzzing process, made once and reused by every
// input, so an input costs one file write and no folder creation.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

inline const std::filesystem::path &installDir()
{
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path()
                                  / ("panelume-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d / "dados/rdg/img");
        std::filesystem::create_directories(d / "dados/rdg/rtf");
        std::filesystem::create_directories(d / "dados/cfg");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(installDir(), ec);
        });
        return d;
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path &path, std::string_view bytes)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

} // namespace fuzz
