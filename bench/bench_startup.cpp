// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of Quillock to its first shown window, as a whole process, set against an empty
// Qt main window started the same way in the same run. Both run on the offscreen platform with
// their settings in a scratch directory, and quit as soon as the window is shown (Quillock
// because QUILLOCK_EXIT_WHEN_SHOWN is set). Each iteration starts both programs, one after the
// other, so a change in the machine's load falls on both.
// Counters: quillock_ms and minimal_ms are mean milliseconds per start; ratio is their quotient;
// x_minimal_median (with _min and _max) is the median over the iterations of Quillock's start over
// the empty window's start in the same iteration; x_minimal_cpu_* the same for the processor time
// each used.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "ScratchDir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// This process's environment with the platform, the quit-when-shown switch and the settings
// directories set for the measured programs.
class ChildEnvironment {
  public:
    explicit ChildEnvironment(const quillock::bench::ScratchDir& scratch) {
        const std::vector<std::string> overrides{
            "QT_QPA_PLATFORM=offscreen",
            "QUILLOCK_EXIT_WHEN_SHOWN=1",
            "XDG_CONFIG_HOME=" + scratch.File("config"),
            "XDG_DATA_HOME=" + scratch.File("data"),
        };
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry(*e);
            bool replaced = false;
            for (const std::string& o : overrides)
                replaced =
                    replaced || entry.substr(0, o.find('=') + 1) == o.substr(0, o.find('=') + 1);
            if (!replaced)
                m_entries.emplace_back(entry);
        }
        m_entries.insert(m_entries.end(), overrides.begin(), overrides.end());
        for (std::string& entry : m_entries)
            m_pointers.push_back(entry.data());
        m_pointers.push_back(nullptr);
    }
    char** Get() { return m_pointers.data(); }

  private:
    std::vector<std::string> m_entries;
    std::vector<char*> m_pointers;
};

// Starts `program`, output thrown away, and waits for it to end. Returns the exit status;
// -1 when it did not exit normally or ran past the deadline (it is killed then). `cpuSeconds`
// gets the processor time the program used (user and system): on a machine busy with other
// work it tells far more steadily than the clock what the start itself costs.
int RunToEnd(const char* program, char** environment, double* cpuSeconds = nullptr) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environment);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::system_error(spawned, std::generic_category(), std::string("spawn ") + program);

    // A program that does not quit by itself would hang the run; a start never takes this long.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (cpuSeconds != nullptr) {
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        *cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program measured: the one built beside this benchmark, or the one QUILLOCK_BENCH_APP names
// (to set two builds side by side).
const char* AppPath() {
    const char* other = std::getenv("QUILLOCK_BENCH_APP");
    return other != nullptr && *other != '\0' ? other : QUILLOCK_APP_PATH;
}

void BM_StartupToShownWindow(benchmark::State& state) {
    quillock::bench::ScratchDir scratch("quillock-bench-startup");
    fs::create_directories(scratch.File("config"));
    fs::create_directories(scratch.File("data"));
    ChildEnvironment environment(scratch);
    // One start of each before the clock: the first start writes the settings and the data
    // files, and brings both programs and their libraries into the page cache.
    if (RunToEnd(AppPath(), environment.Get()) != 0 ||
        RunToEnd(MINIMAL_WINDOW_PATH, environment.Get()) != 0) {
        state.SkipWithError("a program did not start and quit by itself");
        return;
    }
    double quillock = 0, minimal = 0;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    for (auto _ : state) {
        double minimalCpu = 0;
        double quillockCpu = 0;
        const auto minimalStart = Clock::now();
        const int minimalStatus = RunToEnd(MINIMAL_WINDOW_PATH, environment.Get(), &minimalCpu);
        const double minimalElapsed = Seconds(Clock::now() - minimalStart);
        minimal += minimalElapsed;

        const auto start = Clock::now();
        const int status = RunToEnd(AppPath(), environment.Get(), &quillockCpu);
        const double elapsed = Seconds(Clock::now() - start);
        quillock += elapsed;
        ratios.push_back(elapsed / minimalElapsed);
        if (minimalCpu > 0)
            cpuRatios.push_back(quillockCpu / minimalCpu);
        state.SetIterationTime(elapsed);
        if (status != 0 || minimalStatus != 0) {
            state.SkipWithError("a program did not start and quit by itself");
            break;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["quillock_ms"] = quillock / n * 1e3;
    state.counters["minimal_ms"] = minimal / n * 1e3;
    state.counters["ratio"] = minimal > 0 ? quillock / minimal : 0;
    const auto report = [&state](const std::string& name, std::vector<double>& values) {
        if (values.empty())
            return;
        std::sort(values.begin(), values.end());
        state.counters[name + "_median"] = values[values.size() / 2];
        state.counters[name + "_min"] = values.front();
        state.counters[name + "_max"] = values.back();
    };
    report("x_minimal", ratios);
    report("x_minimal_cpu", cpuRatios);
}
// Fifteen interleaved starts of each give a median that one slow start cannot move.
BENCHMARK(BM_StartupToShownWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
