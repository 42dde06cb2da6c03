#include "store/PasswordGenerator.h"

#include <array>
#include <stdexcept>

#include "store/CodePage.h"
#include "store/SystemRandomSource.h"

namespace quillock {
namespace {

using Group = PasswordGenerator::Group;

// One turn of the cycle: which group draws, and how many characters in a row.
struct Turn {
    Group group;
    int quota;
};
constexpr std::array<Turn, PasswordGenerator::kGroupCount> kCycle{{
    {Group::LowerCase, 2},
    {Group::Space, 1},
    {Group::Digits, 1},
    {Group::UpperCase, 2},
    {Group::Special, 1},
}};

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

std::string PasswordGenerator::Generate(const Options& options) {
    if (const std::optional<Refusal> refusal = Check(options))
        throw std::invalid_argument(refusal->message);

    const std::string inserted = InsertedText(options);
    // The contained text counts towards the total, so exactly this many characters are drawn.
    // Check guarantees at least one per chosen group.
    const auto positions = static_cast<std::size_t>(options.length - CharacterCount(inserted));

    std::array<int, kGroupCount> quotas{};
    const auto resetQuotas = [&] {
        for (std::size_t turn = 0; turn < kCycle.size(); ++turn)
            quotas[turn] = kCycle[turn].quota;
    };
    resetQuotas();
    std::array<char, kGroupCount> last;
    last.fill(' ');
    std::array<bool, kGroupCount> drawnFrom{};
    std::size_t missing = static_cast<std::size_t>(options.GroupCount());

    std::string drawn;
    drawn.reserve(positions);
    while (drawn.size() < positions) {
        // Once only as many places are left as chosen groups are still missing, those groups
        // take the places in their cycle order, so every chosen group is present however short
        // the password; the cycle runs undisturbed otherwise.
        const bool onlyMissing = positions - drawn.size() <= missing;
        std::size_t turn = 0;
        while (turn < kCycle.size() && (!options.Selects(kCycle[turn].group) || quotas[turn] == 0 ||
                                        (onlyMissing && drawnFrom[turn]))) {
            ++turn;
        }
        if (turn == kCycle.size()) {
            resetQuotas();
            continue;
        }

        const std::string_view characters = Characters(kCycle[turn].group);
        char c;
        if (kCycle[turn].group == Group::Space) {
            // The space turn adds a space or nothing, even odds; either way it is over for this
            // cycle, and when it adds nothing the next turn fills the place.
            --quotas[turn];
            if (!onlyMissing && m_random.Uniform(2) == 0)
                continue;
            c = ' ';
        } else {
            c = characters[m_random.Uniform(static_cast<std::uint32_t>(characters.size()))];
            // No character twice in a row from one group: a repeat is drawn again.
            if (c == last[turn])
                continue;
            last[turn] = c;
            --quotas[turn];
        }
        drawn += c;
        if (!drawnFrom[turn]) {
            drawnFrom[turn] = true;
            --missing;
        }
    }

    const std::size_t at = m_random.Uniform(static_cast<std::uint32_t>(positions + 1));
    std::string password;
    password.reserve(drawn.size() + inserted.size());
    password.append(drawn, 0, at);
    password += inserted;
    password.append(drawn, at);
    return password;
}

}  // namespace quillock
