// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LowerCase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quillock {
namespace {

struct LowerCaseRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint32_t step;
};

constexpr LowerCaseRun kRuns[] = {
#include "store/LowerCaseTable.inc"
};

}  // namespace

char32_t ToLowerCase(char32_t c) noexcept {
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
    // The last run starting at or before c is the only one that can hold it.
    const auto after =
        std::upper_bound(std::begin(kRuns), std::end(kRuns), c,
                         [](char32_t value, const LowerCaseRun& run) { return value < run.first; });
    if (after == std::begin(kRuns))
        return c;
    const LowerCaseRun& run = *std::prev(after);
    if (c > run.last || (c - run.first) % run.step != 0)
        return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
}

}  // namespace quillock
