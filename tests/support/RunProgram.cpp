#include "support/RunProgram.h"

#include "support/TempDir.h"

#include <cstdlib>
#include <sys/wait.h>

namespace testsupport {

namespace {

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on chained concatenations
// at -O3.
void appendQuoted(std::string &command, const std::string &arg)
{
    command += '\'';
    for (char c : arg) {
        if (c == '\'') {
            command += "'\\''";
        } else {
            command += c;
        }
    }
    command += '\'';
}

} // namespace

ProgramResult runProgram(const std::string &program, const std::vector<std::string> &args)
{
    TempDir dir;
    std::string command;
    appendQuoted(command, (std::filesystem::path(PANELUME_BIN_DIR) / program).string());
    for (const auto &arg : args) {
        command += ' ';
        appendQuoted(command, arg);
    }
    command += " >";
    appendQuoted(command, (dir / "out").string());
    command += " 2>";
    appendQuoted(command, (dir / "err").string());
    command += " </dev/null";
    const int status = std::system(command.c_str());
    ProgramResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readBytes(dir / "out");
    result.err = readBytes(dir / "err");
    return result;
}

} // namespace testsupport
