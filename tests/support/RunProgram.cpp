#include "support/RunProgram.h"

#include "support/TempDir.h"

#include <cstdlib>
#include <sys/wait.h>

namespace testsupport {

namespace {

std::string quoted(const std::string &arg)
{
    std::string out = "'";
    for (char c : arg) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

} // namespace

ProgramResult runProgram(const std::string &program, const std::vector<std::string> &args)
{
    TempDir dir;
    std::string command = quoted(std::string(PANELUME_BIN_DIR) + "/" + program);
    for (const auto &arg : args) {
        command += " " + quoted(arg);
    }
    command += " >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string())
               + " </dev/null";
    const int status = std::system(command.c_str());
    ProgramResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readBytes(dir / "out");
    result.err = readBytes(dir / "err");
    return result;
}

} // namespace testsupport
