// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

#include "store/SecretString.h"

namespace quillock::cli {

// Reads passwords one after another: from the terminal without echo when standard input is a
// terminal, otherwise a line at a time from standard input, so scripts and tests can pipe them
// in (the master password first, then whatever the command asks for next).
class PasswordInput {
  public:
    // `in` is standard input; prompts go to `prompts` and only when reading from the terminal.
    PasswordInput(std::FILE* in, std::FILE* prompts);

    // One password. `what` names it in the prompt ("Master password") and in the error thrown
    // (CliError) when the input ends before it. The text is wiped when it is no longer needed.
    SecretString Read(const std::string& what);
    // A new secret, typed blind: on a terminal it is asked for twice ("Confirm ..." the second
    // time), and two different entries fail with `mismatch` (CliError). From a pipe it is read
    // once, since a script gives the same line twice anyway.
    SecretString ReadNew(const std::string& what, const std::string& mismatch);

    bool FromTerminal() const noexcept { return m_terminal; }

  private:
    SecretString ReadTerminal(const std::string& what);
    SecretString ReadLine(const std::string& what);

    std::FILE* m_in;
    std::FILE* m_prompts;
    bool m_terminal;
};

}  // namespace quillock::cli
