// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/PasswordGenerator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "store/CodePage.h"
#include "store/SystemRandomSource.h"

namespace quillock {
namespace {

using Group = PasswordGenerator::Group;

// How often a place goes to a group: one less than the group's size for a group whose
// characters may not repeat the one drawn before them, so that every password the rules allow is
// equally likely (see Generate); the space, which may repeat, weighs one.
std::uint32_t PlaceWeight(Group group) {
    if (group == Group::Space)
        return 1;
    return static_cast<std::uint32_t>(PasswordGenerator::Characters(group).size() - 1);
}

// Draws of a layout that still miss a chosen group are thrown away and drawn again; with the
// system's generator a draw this many times over without success is out of reach even for the
// rarest case (every group in as few places as there are groups), so the fallback that follows
// serves scripted sources in tests, and is there so that Generate always ends.
constexpr int kLayoutAttempts = 10'000;

bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimBlanks(std::string_view text) noexcept {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool PasswordGenerator::Options::Selects(Group group) const noexcept {
    switch (group) {
        case Group::LowerCase:
            return lowerCase;
        case Group::UpperCase:
            return upperCase;
        case Group::Digits:
            return digits;
        case Group::Special:
            return special;
        case Group::Space:
            return space;
    }
    return false;
}

void PasswordGenerator::Options::Select(Group group, bool selected) noexcept {
    switch (group) {
        case Group::LowerCase:
            lowerCase = selected;
            break;
        case Group::UpperCase:
            upperCase = selected;
            break;
        case Group::Digits:
            digits = selected;
            break;
        case Group::Special:
            special = selected;
            break;
        case Group::Space:
            space = selected;
            break;
    }
}

int PasswordGenerator::Options::GroupCount() const noexcept {
    return int{lowerCase} + int{upperCase} + int{digits} + int{special} + int{space};
}

PasswordGenerator::PasswordGenerator() : PasswordGenerator(SystemRandomSource::Shared()) {}

std::string_view PasswordGenerator::Characters(Group group) noexcept {
    switch (group) {
        case Group::LowerCase:
            return kLowerCase;
        case Group::UpperCase:
            return kUpperCase;
        case Group::Digits:
            return kDigits;
        case Group::Special:
            return kSpecial;
        case Group::Space:
            return kSpace;
    }
    return {};
}

int PasswordGenerator::CharacterCount(std::string_view text) noexcept {
    if (!CodePage::IsValidUtf8(text))
        return static_cast<int>(text.size());
    int count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

int PasswordGenerator::MinimumLength(const Options& options) {
    const int minimum = options.GroupCount() + CharacterCount(TrimBlanks(options.contains));
    return minimum == 0 ? 1 : minimum;
}

std::string PasswordGenerator::MinimumLengthLabel(const Options& options) {
    return "Min. Length " + std::to_string(MinimumLength(options));
}

std::string PasswordGenerator::TooShortMessage(int minimum) {
    return "The Minimum Length should be " + std::to_string(minimum) +
           " to include all the criteria.";
}

std::string PasswordGenerator::LengthRangeMessage() {
    return "The total length must be a whole number from 0 to " + std::to_string(kMaxLength) + ".";
}

std::optional<PasswordGenerator::Refusal> PasswordGenerator::Check(const Options& options) {
    if (options.length < 0 || options.length > kMaxLength)
        return Refusal{Refusal::Reason::LengthOutOfRange, LengthRangeMessage()};
    if (options.GroupCount() == 0)
        return Refusal{Refusal::Reason::NoGroup, std::string(kNoGroupMessage)};
    const int minimum = MinimumLength(options);
    if (options.length < minimum)
        return Refusal{Refusal::Reason::BelowMinimum, TooShortMessage(minimum)};
    return std::nullopt;
}

std::string PasswordGenerator::InsertedText(const Options& options) {
    const std::string_view trimmed = TrimBlanks(options.contains);
    if (options.special)
        return std::string(trimmed);
    std::string text;
    text.reserve(trimmed.size());
    for (char c : trimmed) {
        if (c != ' ')
            text += c;
    }
    return text;
}

std::vector<PasswordGenerator::Group> PasswordGenerator::Layout(const Options& options,
                                                                std::size_t places) {
    std::vector<Group> chosen;
    std::uint32_t totalWeight = 0;
    for (int i = 0; i < kGroupCount; ++i) {
        const auto group = static_cast<Group>(i);
        if (options.Selects(group)) {
            chosen.push_back(group);
            totalWeight += PlaceWeight(group);
        }
    }
    const auto drawGroup = [&] {
        std::uint32_t draw = m_random.Uniform(totalWeight);
        for (Group group : chosen) {
            if (draw < PlaceWeight(group))
                return group;
            draw -= PlaceWeight(group);
        }
        return chosen.back();
    };
    const auto missing = [&](const std::vector<Group>& layout) {
        std::vector<Group> absent;
        for (Group group : chosen) {
            if (std::find(layout.begin(), layout.end(), group) == layout.end())
                absent.push_back(group);
        }
        return absent;
    };

    std::vector<Group> layout(places);
    for (int attempt = 0; attempt < kLayoutAttempts; ++attempt) {
        // A draw is given up as soon as the places left cannot hold the groups still missing:
        // it would be thrown away at its end anyway, so the layouts kept are the same.
        std::array<bool, kGroupCount> present{};
        std::size_t stillMissing = chosen.size();
        std::size_t place = 0;
        for (; place < places && stillMissing <= places - place; ++place) {
            layout[place] = drawGroup();
            bool& seen = present[static_cast<std::size_t>(layout[place])];
            if (!seen) {
                seen = true;
                --stillMissing;
            }
        }
        if (place == places && stillMissing == 0)
            return layout;
    }
    for (Group& group : layout)
        group = drawGroup();
    // Each missing group takes a random place from a group that holds more than one; there are
    // such places, since there are at least as many places as chosen groups.
    for (Group group : missing(layout)) {
        std::vector<std::size_t> spare;
        for (std::size_t place = 0; place < places; ++place) {
            if (std::count(layout.begin(), layout.end(), layout[place]) > 1)
                spare.push_back(place);
        }
        layout[spare[m_random.Uniform(static_cast<std::uint32_t>(spare.size()))]] = group;
    }
    return layout;
}

std::string PasswordGenerator::Generate(const Options& options) {
    if (const std::optional<Refusal> refusal = Check(options))
        throw std::invalid_argument(refusal->message);

    const std::string inserted = InsertedText(options);
    // The contained text counts towards the total, so exactly this many characters are drawn.
    // Check guarantees at least one per chosen group.
    const auto places = static_cast<std::size_t>(options.length - CharacterCount(inserted));

    // Which group fills each place is drawn first, every place alike, so no group keeps to
    // certain places; then each place draws a character of its group, any but the one its group
    // drew last. Together that makes every password the rules allow equally likely: a layout
    // with c places for a group of k characters can be filled in k * (k - 1)^(c - 1) ways, and
    // drawing places with weight k - 1 cancels that but for a factor that is the same for every
    // layout holding all chosen groups, the only ones kept.
    const std::vector<Group> layout = Layout(options, places);
    std::array<std::optional<std::size_t>, kGroupCount> last{};
    std::string drawn;
    drawn.reserve(places);
    for (Group group : layout) {
        const std::string_view characters = Characters(group);
        std::optional<std::size_t>& previous = last[static_cast<std::size_t>(group)];
        std::size_t index = 0;
        if (group == Group::Space) {
            index = 0;
        } else if (previous) {
            // Any character of the group but the previous one, all equally likely.
            index = m_random.Uniform(static_cast<std::uint32_t>(characters.size() - 1));
            if (index >= *previous)
                ++index;
        } else {
            index = m_random.Uniform(static_cast<std::uint32_t>(characters.size()));
        }
        previous = index;
        drawn += characters[index];
    }

    const std::size_t at = m_random.Uniform(static_cast<std::uint32_t>(places + 1));
    std::string password;
    password.reserve(drawn.size() + inserted.size());
    password.append(drawn, 0, at);
    password += inserted;
    password.append(drawn, at);
    return password;
}

}  // namespace quillock
