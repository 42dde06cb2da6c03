// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/GeneratorSettings.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace quillock {
namespace {

using Group = PasswordGenerator::Group;

// The one table that Read and Entries both walk, so every group is written and read back under the
// same key.
constexpr std::array<std::pair<const SettingKey*, Group>, PasswordGenerator::kGroupCount>
    kGroupKeys{{
        {&kGeneratorLowerCaseSetting, Group::LowerCase},
        {&kGeneratorUpperCaseSetting, Group::UpperCase},
        {&kGeneratorDigitsSetting, Group::Digits},
        {&kGeneratorSpecialSetting, Group::Special},
        {&kGeneratorSpaceSetting, Group::Space},
    }};

// Trims spaces and tabs, then accepts only a whole decimal int: " 16 " gives 16, while "16px",
// "+5", an empty text or a value beyond int's range give nothing.
std::optional<int> Number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// Relies on every key's default text being a number, as that result is dereferenced unchecked.
int NumberOr(const GeneratorSettings::Lookup& stored, const SettingKey& key) {
    if (const std::optional<int> number = Number(stored(key)))
        return *number;
    return *Number(key.defaultValue);
}

}  // namespace

PasswordGenerator::Options GeneratorSettings::Read(const Lookup& stored) {
    const PasswordGenerator::Options defaults;
    PasswordGenerator::Options options;
    // Any nonzero number selects a group, so "2" or "-1" count as on.
    for (const auto& [key, group] : kGroupKeys)
        options.Select(group, NumberOr(stored, *key) != 0);
    // A stored choice of no group at all is replaced as a whole by the default groups.
    if (options.GroupCount() == 0) {
        for (const auto& [key, group] : kGroupKeys)
            options.Select(group, defaults.Selects(group));
    }
    const int length = NumberOr(stored, kGeneratorLengthSetting);
    // Example: a stored "-3" or a value above kMaxLength gives the default length; "0" is kept.
    options.length =
        length >= 0 && length <= PasswordGenerator::kMaxLength ? length : defaults.length;
    return options;
}

std::vector<std::pair<SettingKey, std::string>> GeneratorSettings::Entries(
    const PasswordGenerator::Options& options) {
    std::vector<std::pair<SettingKey, std::string>> entries;
    // Writes "1" or "0", which Read takes back through its nonzero test.
    for (const auto& [key, group] : kGroupKeys)
        entries.emplace_back(*key, options.Selects(group) ? "1" : "0");
    entries.emplace_back(kGeneratorLengthSetting, std::to_string(options.length));
    return entries;
}

}  // namespace quillock
