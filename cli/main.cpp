// SPDX-License-Identifier: GPL-3.0-or-later
// quillock-cli: the command-line companion to Quillock's password files.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/CliError.h"
#include "cli/CommandLine.h"
#include "store/FileLock.h"
#include "store/Secrets.h"

int main(int argc, char** argv) {
    // Deciphered files never end up in a core file.
    quillock::DisableCoreDumps();
    // A window that finds a file locked by this run names it so.
    quillock::FileLock::SetHolderName("quillock-cli");
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return quillock::cli::CommandLine(stdin, stdout, stderr).Run(args);
    } catch (...) {
        // Only the copy of the arguments can fail here, for want of memory.
        std::fputs("quillock-cli: out of memory\n", stderr);
        return quillock::cli::kExitFailure;
    }
}
