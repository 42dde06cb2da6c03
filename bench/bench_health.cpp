// SPDX-License-Identifier: GPL-3.0-or-later
// The breached-password lookup of the health check against the strength estimate it runs on
// every password anyway: 10,000 passwords, half of them listed, looked up by binary search in an
// ordered list of 1,000,000 SHA-1 hashes on disk, and the same 10,000 rated by zxcvbn.
//
// The counter x_strength is the fastest lookup of all 10,000 over the fastest estimate of all
// 10,000: the lookup must cost at most twice the estimate (x_strength <= 2). x_check is the
// whole health check with the list over the same check without it. The list is written once,
// before the first iteration, and stays in the page cache as a list in regular use would.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "store/BreachedList.h"
#include "store/HealthCheck.h"
#include "store/PasswordStrength.h"
#include "tests/support/BreachedListFile.h"

namespace {

using namespace quillock;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kListLines = 1'000'000;
constexpr std::size_t kPasswords = 10'000;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Passwords of the kinds files hold: words with digits, and random-looking ones. The even ones
// are in the list.
std::string PasswordFor(std::size_t i) {
    static const char* const words[] = {"summer",   "dragon",   "Monkey",  "shadow",
                                        "Sunshine", "football", "letmein", "Trustno"};
    if (i % 3 == 0)
        return std::string(words[i % 8]) + std::to_string(i);
    std::string text;
    std::size_t x = i * 2654435761u + 12345;
    for (int c = 0; c < 14; ++c) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        text += static_cast<char>('!' + (x >> 33) % 94);
    }
    return text;
}

void BM_BreachedLookup(benchmark::State& state) {
    const bench::ScratchDir dir("quillock-bench-health");
    const std::string path = dir.File("pwned.txt");
    std::vector<std::string> passwords;
    {
        std::vector<std::string> lines;
        lines.reserve(kListLines);
        for (std::size_t i = 0; i < kPasswords; ++i) {
            passwords.push_back(PasswordFor(i));
            if (i % 2 == 0)
                lines.push_back(testing_support::BreachedLine(passwords.back(), i + 1));
        }
        for (std::size_t i = lines.size(); i < kListLines; ++i)
            lines.push_back(
                testing_support::BreachedLine("filler-" + std::to_string(i), i % 1000 + 1));
        testing_support::WriteBreachedList(path, std::move(lines));
    }
    const BreachedList list(path);
    std::vector<HealthEntry> entries(passwords.size());
    for (std::size_t i = 0; i < passwords.size(); ++i)
        entries[i].password = SecretString(passwords[i]);

    double bestStrength = std::numeric_limits<double>::infinity();
    double bestLookup = std::numeric_limits<double>::infinity();
    double bestCheck = std::numeric_limits<double>::infinity();
    double bestCheckWithList = std::numeric_limits<double>::infinity();
    std::size_t listed = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const std::string& password : passwords)
            benchmark::DoNotOptimize(PasswordStrength::Estimate(password).bits());
        const double strength = Seconds(Clock::now() - start);

        start = Clock::now();
        listed = 0;
        for (const std::string& password : passwords)
            listed += list.Count(password) > 0 ? 1 : 0;
        const double lookup = Seconds(Clock::now() - start);

        start = Clock::now();
        benchmark::DoNotOptimize(HealthCheck::Run(entries, nullptr).findings.size());
        const double check = Seconds(Clock::now() - start);
        start = Clock::now();
        benchmark::DoNotOptimize(HealthCheck::Run(entries, &list).findings.size());
        const double checkWithList = Seconds(Clock::now() - start);

        state.SetIterationTime(lookup);
        bestStrength = std::min(bestStrength, strength);
        bestLookup = std::min(bestLookup, lookup);
        bestCheck = std::min(bestCheck, check);
        bestCheckWithList = std::min(bestCheckWithList, checkWithList);
    }
    if (listed != (kPasswords + 1) / 2) {
        state.SkipWithError("the lookup did not find exactly the listed passwords");
        return;
    }
    state.counters["x_strength"] = bestLookup / bestStrength;
    state.counters["x_check"] = bestCheckWithList / bestCheck;
    state.counters["us_per_lookup"] = bestLookup / static_cast<double>(kPasswords) * 1e6;
    state.counters["us_per_estimate"] = bestStrength / static_cast<double>(kPasswords) * 1e6;
}

BENCHMARK(BM_BreachedLookup)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
