// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/RandomSource.h"

namespace quillock {

// Builds passwords from chosen character groups, an optional text the password must contain and
// a total length. Shared by the Password Generator dialog and `quillock-cli generate`; the
// dialog shows MinimumLengthLabel beside the length, runs Check before Generate and shows its
// message, and keeps one group selected with kNoGroupMessage.
//
// Every chosen group is present, the password has exactly the length asked for, and no character
// is the same as the one before it from its own group (the space excepted, a group of one).
// Which group takes which place is drawn at random for every place alike, and among the
// passwords these rules allow each is equally likely. The contained text goes in whole at a
// random place. Texts are UTF-8, and lengths count characters.
class PasswordGenerator {
  public:
    enum class Group { LowerCase, UpperCase, Digits, Special, Space };
    static constexpr int kGroupCount = 5;

    static constexpr int kMaxLength = 256;
    static constexpr int kDefaultLength = 8;

    // The characters of each group. The generator draws each character uniformly from its
    // group, so the order does not matter to the result; it is the order the program has always
    // listed them in.
    static constexpr std::string_view kLowerCase = "ijklmnabrstuvwxcdefghopqyz";
    static constexpr std::string_view kUpperCase = "STUVWABQEFGCDKLMNOPHIJRXYZ";
    static constexpr std::string_view kDigits = "0123456789";
    static constexpr std::string_view kSpecial = "!@#$%&*-_=+~";
    static constexpr std::string_view kSpace = " ";

    static constexpr std::string_view kNoGroupMessage = "Atleast one criteria should be selected.";

    // What to build; the defaults are the dialog's values when it opens.
    struct Options {
        bool lowerCase = true;
        bool upperCase = true;
        bool digits = true;
        bool special = false;
        bool space = false;
        // Text the password must contain. Blanks at either end are dropped, and spaces inside
        // it too unless special characters are chosen.
        std::string contains;
        // The length of the whole password, the contained text included: 0 to kMaxLength.
        int length = kDefaultLength;

        bool Selects(Group group) const noexcept;
        void Select(Group group, bool selected) noexcept;
        // How many of the five groups are chosen.
        int GroupCount() const noexcept;
    };

    // Why Check refuses a set of options, with the message to show.
    struct Refusal {
        enum class Reason { LengthOutOfRange, NoGroup, BelowMinimum };
        Reason reason;
        std::string message;
    };

    // The generator draws from `random`, which must outlive it.
    explicit PasswordGenerator(RandomSource& random) noexcept : m_random(random) {}
    // A generator over the system's cryptographic random source.
    PasswordGenerator();

    static std::string_view Characters(Group group) noexcept;

    // The shortest total length that leaves room for every chosen group and the contained text:
    // one per chosen group plus the length of the contained text without blanks at its ends
    // (blanks inside it count); at least 1.
    static int MinimumLength(const Options& options);
    // "Min. Length N", the dialog's label beside the total length.
    static std::string MinimumLengthLabel(const Options& options);
    static std::string TooShortMessage(int minimum);
    static std::string LengthRangeMessage();

    // Why `options` cannot give a password, or nullopt when they can. The length range is
    // checked first, then that a group is chosen, then the minimum length.
    static std::optional<Refusal> Check(const Options& options);

    // A new password of exactly options.length characters holding at least one character of
    // every chosen group. Throws std::invalid_argument with Check's message when Check refuses.
    std::string Generate(const Options& options);

    // The contained text as it goes into the password: blanks at the ends dropped, and spaces
    // inside dropped too unless special characters are chosen.
    static std::string InsertedText(const Options& options);
    // Characters in UTF-8 text. Text that is not valid UTF-8 is taken to be in a single-byte code
    // page, as the companion takes it, and counts by bytes.
    static int CharacterCount(std::string_view text) noexcept;

  private:
    // The group of each of `places` random places: every chosen group at least once, and each
    // place drawn alike (see Generate for the weights).
    std::vector<Group> Layout(const Options& options, std::size_t places);

    RandomSource& m_random;
};

}  // namespace quillock
