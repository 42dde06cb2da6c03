// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PasswordInput.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "cli/CliError.h"
#include "cli/TerminalText.h"
#include "store/Secrets.h"

namespace quillock::cli {
namespace {

// While echo is off, a signal that ends the program must not leave the terminal silent: the
// handler puts the saved settings back and then lets the signal do what it would have done.
volatile std::sig_atomic_t g_ttyFd = -1;
struct termios g_savedTermios;
constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreTerminalAndReraise(int signal) {
    if (g_ttyFd >= 0)
        tcsetattr(g_ttyFd, TCSANOW, &g_savedTermios);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Turns echo off on a terminal for its lifetime and catches the signals above meanwhile.
class EchoOff {
  public:
    explicit EchoOff(int fd) : m_fd(fd) {
        if (tcgetattr(fd, &g_savedTermios) != 0)
            return;
        struct termios quiet = g_savedTermios;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        g_ttyFd = fd;
        struct sigaction action {};
        action.sa_handler = RestoreTerminalAndReraise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &action, &m_previous[i]);
        m_active = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (g_ttyFd < 0)
            return;
        if (m_active)
            tcsetattr(m_fd, TCSANOW, &g_savedTermios);
        g_ttyFd = -1;
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &m_previous[i], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int m_fd;
    bool m_active = false;
    struct sigaction m_previous[std::size(kRestoringSignals)]{};
};

void StripLineEnd(std::string& line) {
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

[[noreturn]] void InputEnded(const std::string& what) {
    std::string lower = what;
    if (!lower.empty())
        lower[0] = static_cast<char>(std::tolower(lower[0]));
    throw CliError::Failure("standard input ended before the " + lower + " was given");
}

}  // namespace

PasswordInput::PasswordInput(std::FILE* in, std::FILE* prompts)
    : m_in(in), m_prompts(prompts), m_terminal(isatty(fileno(in)) == 1) {}

SecretString PasswordInput::Read(const std::string& what) {
    return m_terminal ? ReadTerminal(what) : ReadLine(what);
}

SecretString PasswordInput::ReadNew(const std::string& what, const std::string& mismatch) {
    SecretString first = Read(what);
    if (!m_terminal)
        return first;
    std::string confirm = "Confirm " + what;
    if (what.size() > 1 && std::isupper(static_cast<unsigned char>(what[0])) &&
        !std::isupper(static_cast<unsigned char>(what[1])))
        confirm[8] = static_cast<char>(std::tolower(static_cast<unsigned char>(confirm[8])));
    const SecretString second = Read(confirm);
    if (!(first == second))
        throw CliError::Failure(mismatch);
    return first;
}

SecretString PasswordInput::ReadLine(const std::string& what) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = getline(&buffer, &capacity, m_in);
    if (length < 0) {
        if (buffer != nullptr)
            explicit_bzero(buffer, capacity);
        std::free(buffer);
        InputEnded(what);
    }
    SecretString line;
    line.mutableStr().reserve(static_cast<std::size_t>(length));
    line.mutableStr().assign(buffer, static_cast<std::size_t>(length));
    explicit_bzero(buffer, capacity);
    std::free(buffer);
    StripLineEnd(line.mutableStr());
    return line;
}

SecretString PasswordInput::ReadTerminal(const std::string& what) {
    // The controlling terminal rather than standard input, as passwd and ssh read it; standard
    // input is that terminal here anyway, and serves when /dev/tty cannot be opened.
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    const bool ownFd = fd >= 0;
    if (!ownFd)
        fd = fileno(m_in);

    std::fputs((TerminalText::Escaped(what) + ": ").c_str(), m_prompts);
    std::fflush(m_prompts);
    // Room for any password typed by hand, so the text never moves and leaves a copy behind.
    SecretString secret;
    std::string& line = secret.mutableStr();
    line.reserve(1024);
    bool ended = false;
    {
        EchoOff echoOff(fd);
        char c;
        for (;;) {
            const ssize_t got = ::read(fd, &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ended = line.empty();
                break;
            }
            if (c == '\n')
                break;
            if (line.size() == line.capacity()) {
                // Moved by hand, so that the old buffer is wiped rather than just freed.
                std::string larger;
                larger.reserve(2 * line.capacity());
                larger.assign(line);
                WipeString(line);
                line.swap(larger);
            }
            line += c;
        }
        WipeBytes(&c, sizeof c);
    }
    // The user's Enter was not echoed; end the prompt's line.
    std::fputc('\n', m_prompts);
    std::fflush(m_prompts);
    if (ownFd)
        close(fd);
    if (ended)
        InputEnded(what);
    StripLineEnd(line);
    return secret;
}

}  // namespace quillock::cli
