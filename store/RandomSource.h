// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace quillock {

// Where the password generator takes its random numbers from. The program draws from the
// system's cryptographic generator (SystemRandomSource); tests can give a scripted source to
// check what the generator builds from known draws.
class RandomSource {
  public:
    virtual ~RandomSource() = default;

    // A number from 0 to bound - 1, every one equally likely. `bound` is at least 1.
    virtual std::uint32_t Uniform(std::uint32_t bound) = 0;
};

}  // namespace quillock
