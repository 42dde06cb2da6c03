// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SystemRandomSource.h"

#include <sodium.h>

#include <stdexcept>

namespace quillock {

SystemRandomSource::SystemRandomSource() {
    // Safe to call any number of times, from any thread; it only does work the first time.
    if (::sodium_init() < 0)
        throw std::runtime_error("the system's random generator cannot be initialised");
}

std::uint32_t SystemRandomSource::Uniform(std::uint32_t bound) {
    return ::randombytes_uniform(bound);
}

SystemRandomSource& SystemRandomSource::Shared() {
    static SystemRandomSource source;
    return source;
}

}  // namespace quillock
