// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "store/RandomSource.h"

namespace quillock {

// The system's cryptographic random generator, through libsodium: every draw is uniform over
// its range, with no modulo bias, and nothing about earlier or later draws can be learnt from it.
class SystemRandomSource final : public RandomSource {
  public:
    // Throws std::runtime_error when libsodium cannot be initialised (no system random source).
    SystemRandomSource();

    std::uint32_t Uniform(std::uint32_t bound) override;

    // One source for the whole program; the generator keeps no state of its own, so sharing it
    // is safe from any thread.
    static SystemRandomSource& Shared();
};

}  // namespace quillock
