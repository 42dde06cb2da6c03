// quillock-cli: the command-line companion to Quillock's password files.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool help = argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fputs(
        "usage: quillock-cli COMMAND [ARGS]\n"
        "Work with Quillock password files (.qlk) and templates (.qlt).\n"
        "No commands are available in this build yet.\n",
        help ? stdout : stderr);
    return help ? 0 : 64;
}
