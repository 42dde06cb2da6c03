// quillock-cli: the command-line companion to Quillock's password files.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return quillock::cli::CommandLine(stdin, stdout, stderr).Run(args);
}
