// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/PasswordGenerator.h"
#include "store/SettingKey.h"

namespace quillock {

// The generator's last choice as the "Generator" section of the shared settings keeps it, so
// that the dialog and `quillock-cli generate` start from what either was last used with.
class GeneratorSettings {
  public:
    // The text stored for a key, empty when there is none.
    using Lookup = std::function<std::string(const SettingKey&)>;

    // The options the stored entries give. An entry that is missing or not a number reads as its
    // default, a length outside 0 to 256 as the default length, and a choice of no group at all
    // as the default groups. The contained text is always empty.
    static PasswordGenerator::Options Read(const Lookup& stored);
    // The entries that keep `options`, by key, as Read takes them back.
    static std::vector<std::pair<SettingKey, std::string>> Entries(
        const PasswordGenerator::Options& options);
};

}  // namespace quillock
