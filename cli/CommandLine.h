#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quillock::cli {

// quillock-cli as a whole: picks the command, parses its arguments, runs it, and turns every
// failure into a message on standard error and an exit status (see CliError.h).
class CommandLine {
  public:
    CommandLine(std::FILE* in, std::FILE* out, std::FILE* err) : m_in(in), m_out(out), m_err(err) {}

    // `args` are the arguments after the program name. Returns the exit status.
    int Run(const std::vector<std::string>& args);

  private:
    int Fail(int status, const std::string& message);

    std::FILE* m_in;
    std::FILE* m_out;
    std::FILE* m_err;
};

}  // namespace quillock::cli
