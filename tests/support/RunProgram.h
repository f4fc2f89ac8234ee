#pragma once

// Runs a program of the build with arguments and captures what it printed.

#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `program` is a name under the build's bin folder.
ProgramResult runProgram(const std::string &program, const std::vector<std::string> &args);

} // namespace testsupport
