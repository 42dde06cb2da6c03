// SPDX-License-Identifier: GPL-3.0-or-later
// The password generator against the system's random generator it draws from: 10,000 passwords
// of the dialog's defaults (8 characters of lower case, upper case and digits) and 1,000 of 256
// characters of every group.
//
// Every iteration first draws, for each password, as many random bytes as the password has
// characters with one call of libsodium's randombytes_buf (the least a password of that length
// costs from the system's generator), then generates the passwords. The counter x_random_bytes
// is the ratio of the fastest of each; us_per_password is the fastest generation time per
// password, which must stay well under a millisecond.

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "store/PasswordGenerator.h"

namespace {

using namespace quillock;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

PasswordGenerator::Options OptionsFor(int length) {
    PasswordGenerator::Options options;  // the dialog's defaults
    if (length != PasswordGenerator::kDefaultLength) {
        options.special = true;
        options.space = true;
        options.length = length;
    }
    return options;
}

// range(0): passwords per iteration; range(1): their length.
void BM_Generate(benchmark::State& state) {
    if (::sodium_init() < 0) {
        state.SkipWithError("libsodium cannot be initialised");
        return;
    }
    const auto count = static_cast<std::size_t>(state.range(0));
    const PasswordGenerator::Options options = OptionsFor(static_cast<int>(state.range(1)));
    PasswordGenerator generator;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(options.length));
    std::size_t generatedBytes = 0;

    double bestRandom = std::numeric_limits<double>::infinity();
    double bestGenerate = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        auto start = Clock::now();
        for (std::size_t i = 0; i < count; ++i) {
            ::randombytes_buf(bytes.data(), bytes.size());
            benchmark::DoNotOptimize(bytes.data());
        }
        const double random = Seconds(Clock::now() - start);

        start = Clock::now();
        for (std::size_t i = 0; i < count; ++i) {
            const std::string password = generator.Generate(options);
            generatedBytes += password.size();
            benchmark::DoNotOptimize(password.data());
        }
        const double generate = Seconds(Clock::now() - start);

        state.SetIterationTime(generate);
        bestRandom = std::min(bestRandom, random);
        bestGenerate = std::min(bestGenerate, generate);
    }
    if (generatedBytes != state.iterations() * count * bytes.size()) {
        state.SkipWithError("a password came out with the wrong length");
        return;
    }
    state.counters["x_random_bytes"] = bestGenerate / bestRandom;
    state.counters["us_per_password"] = bestGenerate / static_cast<double>(count) * 1e6;
    state.counters["random_bytes_us_per_password"] = bestRandom / static_cast<double>(count) * 1e6;
}

BENCHMARK(BM_Generate)
    ->Args({10'000, PasswordGenerator::kDefaultLength})
    ->Args({1'000, PasswordGenerator::kMaxLength})
    ->ArgNames({"passwords", "length"})
    ->UseManualTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
