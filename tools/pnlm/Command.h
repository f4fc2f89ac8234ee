#pragma once

// The subcommands of pnlm. Each takes the installation directory and its own arguments,
// writes UTF-8 to standard output and answers the exit code.

#include "platform/Services.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pnlm {

struct Context
{
    std::filesystem::path installDir;
    std::vector<std::string> args; // after the subcommand's name
    const platform::Services &services;
    // Every data folder the notebook may be in: a file named on the command line goes into
    // none of them, even for a command that never opens the notebook.
    std::vector<std::filesystem::path> dataFolders = {};
};

using CommandFunction = int (*)(const Context &);

struct Command
{
    const char *name;
    const char *usage; // arguments, for the help text
    const char *summary;
    CommandFunction run;
};

// Prints "pnlm: " and the message to standard error; answers 2 (usage error) or 1.
int fail(const std::string &message, int code = 1);

// 0 when `target` lies outside every data folder of the context; otherwise the refusal is
// printed and 1 answered.
int refuseInsideNotebook(const Context &context, const std::filesystem::path &target);

// The exit code when whoever read the standard output stopped before the end (a pipe into
// `head`): the command stopped there, as it stops when interrupted.
inline constexpr int exitOutputClosed = 3;

} // namespace pnlm
