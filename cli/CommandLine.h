// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ArgumentParser.h"

namespace quillock::cli {

// quillock-cli as a whole: picks the command, parses its arguments, runs it, and turns every
// failure into a message on standard error and an exit status (see CliError.h).
class CommandLine {
  public:
    CommandLine(std::FILE* in, std::FILE* out, std::FILE* err) : m_in(in), m_out(out), m_err(err) {}

    // `args` are the arguments after the program name. Returns the exit status; every failure,
    // running out of memory included, ends as a message and a status rather than an exception.
    int Run(const std::vector<std::string>& args) noexcept;

    // What each command takes, for tests and fuzzing of the argument parser.
    static std::vector<CommandSyntax> Syntaxes();

  private:
    int RunCommand(const std::vector<std::string>& args);
    int Fail(int status, std::string_view message) noexcept;

    std::FILE* m_in;
    std::FILE* m_out;
    std::FILE* m_err;
};

}  // namespace quillock::cli
