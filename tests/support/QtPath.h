#pragma once

// A path as Qt takes it, for the many calls of a test that hand a file to the code under test.

#include <QString>

#include <filesystem>

namespace testsupport {

inline QString qtPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

} // namespace testsupport
