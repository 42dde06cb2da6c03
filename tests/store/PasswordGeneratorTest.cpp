#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/PasswordGenerator.h"
#include "store/PasswordStrength.h"
#include "store/SystemRandomSource.h"

namespace quillock {
namespace {

using Options = PasswordGenerator::Options;
using Group = PasswordGenerator::Group;
using Reason = PasswordGenerator::Refusal::Reason;

constexpr std::array<Group, PasswordGenerator::kGroupCount> kGroups{
    Group::LowerCase, Group::UpperCase, Group::Digits, Group::Special, Group::Space};

Options Make(std::string groups, int length, std::string contains = "") {
    // Groups by letter: l lower, u upper, d digits, x special, s space.
    Options o;
    o.lowerCase = groups.find('l') != std::string::npos;
    o.upperCase = groups.find('u') != std::string::npos;
    o.digits = groups.find('d') != std::string::npos;
    o.special = groups.find('x') != std::string::npos;
    o.space = groups.find('s') != std::string::npos;
    o.length = length;
    o.contains = std::move(contains);
    return o;
}

// The group letter of a drawn character.
char ClassOf(char c) {
    const std::pair<Group, char> letters[] = {{Group::LowerCase, 'l'},
                                              {Group::UpperCase, 'u'},
                                              {Group::Digits, 'd'},
                                              {Group::Special, 'x'},
                                              {Group::Space, 's'}};
    for (const auto& [group, letter] : letters) {
        if (PasswordGenerator::Characters(group).find(c) != std::string_view::npos)
            return letter;
    }
    return '?';
}

std::string Classes(const std::string& password) {
    std::string classes;
    for (char c : password)
        classes += ClassOf(c);
    return classes;
}

// Draws in a known order: each draw is the next number of a counter, within the bound; the space
// turn's even-odds draw gives `spaceChoice` instead.
class ScriptedRandom : public RandomSource {
  public:
    explicit ScriptedRandom(std::uint32_t spaceChoice) : m_spaceChoice(spaceChoice) {}
    std::uint32_t Uniform(std::uint32_t bound) override {
        draws.push_back(bound);
        if (bound == 2)
            return m_spaceChoice;
        return m_next++ % bound;
    }
    std::vector<std::uint32_t> draws;

  private:
    std::uint32_t m_spaceChoice;
    std::uint32_t m_next = 0;
};

TEST(PasswordGenerator, MinimumLengthCountsGroupsAndTheTrimmedText) {
    struct Case {
        Options options;
        int minimum;
    };
    const Case cases[] = {
        {Options{}, 3},                         // the dialog as it opens
        {Make("lud", 8, "ab"), 5},              // two letters typed
        {Make("lud", 8, "  ab\t "), 5},         // blanks at the ends are not counted
        {Make("lud", 8, " a b "), 6},           // a blank inside is
        {Make("", 8), 1},                       // never below one
        {Make("", 8, "xy"), 2},                 //
        {Make("ludxs", 8), 5},                  //
        {Make("l", 8, "\xC3\xA4\xC3\xB6"), 3},  // UTF-8 counts characters, not bytes
        {Make("l", 8, "\xE4\xF6"), 3},          // code-page bytes count one each
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PasswordGenerator::MinimumLength(c.options), c.minimum) << c.options.contains;
        EXPECT_EQ(PasswordGenerator::MinimumLengthLabel(c.options),
                  "Min. Length " + std::to_string(c.minimum));
    }
}

TEST(PasswordGenerator, CheckRefusesWhatCannotBeBuilt) {
    struct Case {
        Options options;
        std::optional<Reason> reason;
        std::string message;
    };
    const std::string range = "The total length must be a whole number from 0 to 256.";
    const Case cases[] = {
        {Make("lud", 8), std::nullopt, ""},
        {Make("lud", 3), std::nullopt, ""},
        {Make("lud", 256), std::nullopt, ""},
        {Make("lud", 2), Reason::BelowMinimum,
         "The Minimum Length should be 3 to include all the criteria."},
        {Make("lud", 0), Reason::BelowMinimum,
         "The Minimum Length should be 3 to include all the criteria."},
        {Make("l", 3, " a b "), Reason::BelowMinimum,
         "The Minimum Length should be 4 to include all the criteria."},
        {Make("", 8), Reason::NoGroup, "Atleast one criteria should be selected."},
        {Make("lud", 257), Reason::LengthOutOfRange, range},
        {Make("lud", -1), Reason::LengthOutOfRange, range},
        {Make("", 300), Reason::LengthOutOfRange, range},
        {Make("l", 256, std::string(256, 'a')), Reason::BelowMinimum,
         "The Minimum Length should be 257 to include all the criteria."},
    };
    for (const Case& c : cases) {
        const auto refusal = PasswordGenerator::Check(c.options);
        ASSERT_EQ(refusal.has_value(), c.reason.has_value()) << c.options.length;
        if (!refusal)
            continue;
        EXPECT_EQ(refusal->reason, *c.reason);
        EXPECT_EQ(refusal->message, c.message);
        // Generate refuses the same way and draws nothing.
        ScriptedRandom random(1);
        try {
            PasswordGenerator(random).Generate(c.options);
            ADD_FAILURE() << "generated despite: " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_TRUE(random.draws.empty());
    }
}

TEST(PasswordGenerator, InsertedTextIsTrimmedAndKeepsSpacesOnlyWithSpecialCharacters) {
    struct Case {
        Options options;
        std::string inserted;
    };
    const Case cases[] = {
        {Make("l", 8, "  a b  c "), "abc"},
        {Make("lx", 8, "  a b  c "), "a b  c"},
        {Make("s", 8, "a b"), "ab"},
        {Make("l", 8, "\t\r\nx\ty\n"), "x\ty"},
        {Make("l", 8, "   "), ""},
        {Make("x", 8, "\xC3\xA4 \xC3\xB6"), "\xC3\xA4 \xC3\xB6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordGenerator::InsertedText(c.options), c.inserted) << c.options.contains;
}

// With the draws known, the random characters follow the cycle lower, lower, space, digit,
// upper, upper, special; groups not chosen drop out, a space turn that adds nothing gives its
// place to the next turn, and a short password still gets every chosen group.
TEST(PasswordGenerator, CharactersFollowTheCycle) {
    struct Case {
        std::string groups;
        int length;
        std::uint32_t spaceChoice;
        std::string classes;
    };
    const Case cases[] = {
        {"lud", 8, 1, "llduulld"},
        {"ludx", 14, 1, "llduuxllduuxll"},
        {"ludxs", 16, 1, "llsduuxllsduuxll"},
        // No space turn adds one, so the last place must.
        {"ludxs", 16, 0, "llduuxllduuxllds"},
        {"d", 5, 1, "ddddd"},
        {"xs", 6, 1, "sxsxsx"},
        {"s", 3, 1, "sss"},
        {"u", 4, 1, "uuuu"},   //
        {"lud", 3, 1, "ldu"},  // at the minimum each group takes one place, in cycle order
        {"lud", 4, 1, "lldu"},
        {"ludxs", 5, 0, "lsdux"},
        {"ludxs", 6, 0, "llsdux"},
    };
    for (const Case& c : cases) {
        ScriptedRandom random(c.spaceChoice);
        const std::string password = PasswordGenerator(random).Generate(Make(c.groups, c.length));
        EXPECT_EQ(Classes(password), c.classes) << c.groups << " " << c.length;
    }
}

TEST(PasswordGenerator, ContainedTextGoesInWholeAtTheDrawnPlace) {
    ScriptedRandom random(1);
    // Nine random places, so the place is drawn from 0 to 9.
    const std::string password = PasswordGenerator(random).Generate(Make("l", 12, " X-Y "));
    ASSERT_EQ(password.size(), 12u);
    const std::size_t at = password.find("X-Y");
    EXPECT_EQ(at, 9u) << password;
    EXPECT_EQ(random.draws.back(), 10u);
    std::string rest = password;
    rest.erase(at, 3);
    EXPECT_EQ(Classes(rest), std::string(9, 'l')) << password;
}

// Checks what every password must be, over many passwords from the system's generator.
void ExpectSound(const Options& options, const std::string& password) {
    const std::string inserted = PasswordGenerator::InsertedText(options);
    ASSERT_EQ(PasswordGenerator::CharacterCount(password), options.length) << password;
    std::string drawn = password;
    if (!inserted.empty()) {
        const std::size_t at = password.find(inserted);
        ASSERT_NE(at, std::string::npos) << password;
        drawn.erase(at, inserted.size());
    }
    for (Group group : kGroups) {
        const std::string_view characters = PasswordGenerator::Characters(group);
        std::string fromGroup;
        for (char c : drawn) {
            if (characters.find(c) != std::string_view::npos)
                fromGroup += c;
        }
        EXPECT_EQ(!fromGroup.empty(), options.Selects(group))
            << password << " group " << static_cast<int>(group);
        if (group != Group::Space) {
            EXPECT_EQ(std::adjacent_find(fromGroup.begin(), fromGroup.end()), fromGroup.end())
                << "a character repeats within its group: " << password;
        }
    }
}

TEST(PasswordGenerator, EveryPasswordHasTheExactLengthAndEveryChosenGroup) {
    const Options cases[] = {
        Options{},
        Make("lud", 3),
        Make("ludxs", 5),
        Make("ludxs", 256),
        Make("d", 40),
        Make("s", 4),
        Make("ls", 3),
        Make("l", 20, " ab cd "),
        Make("ux", 20, " ab cd "),
        Make("d", 10, "\xC3\xA4\xC3\xA4"),
        Make("lud", 7, "abc "),
    };
    PasswordGenerator generator;
    for (const Options& options : cases) {
        for (int i = 0; i < 500; ++i)
            ExpectSound(options, generator.Generate(options));
    }
}

// Every character of a group turns up about equally often: nothing favours the start of a group
// string, as a modulo over a small random range would.
TEST(PasswordGenerator, EveryCharacterOfAGroupIsDrawnAboutEquallyOften) {
    PasswordGenerator generator;
    for (Group group : {Group::LowerCase, Group::UpperCase, Group::Digits, Group::Special}) {
        Options options = Make("", 256);
        options.Select(group, true);
        const std::string_view characters = PasswordGenerator::Characters(group);
        std::map<char, int> counts;
        const int passwords = 200;
        for (int i = 0; i < passwords; ++i) {
            for (char c : generator.Generate(options))
                ++counts[c];
        }
        ASSERT_EQ(counts.size(), characters.size());
        // 51,200 draws: the mean is at least 1,969 and its spread at most 44.
        const double mean = 256.0 * passwords / static_cast<double>(characters.size());
        for (char c : characters) {
            EXPECT_GT(counts[c], mean * 0.85) << c;
            EXPECT_LT(counts[c], mean * 1.15) << c;
        }
    }
}

TEST(PasswordStrength, RatesByBits) {
    const PasswordStrength weak = PasswordStrength::Estimate("password");
    EXPECT_LT(weak.bits(), PasswordStrength::kWeakBits);
    EXPECT_EQ(weak.ratingName(), "very weak");
    EXPECT_EQ(PasswordStrength::Estimate("").bits(), 0);

    const PasswordStrength strong = PasswordStrength::Estimate("tW4#qZ9!vL2@pX7&mK3*");
    EXPECT_GE(strong.bits(), PasswordStrength::kVeryStrongBits);
    EXPECT_EQ(strong.rating(), PasswordStrength::Rating::VeryStrong);
    // A longer random password is never rated lower than its start.
    EXPECT_GT(strong.bits(), PasswordStrength::Estimate("tW4#qZ9!").bits());

    const std::pair<double, std::string_view> scale[] = {
        {0, "very weak"}, {27.9, "very weak"}, {28, "weak"},       {40, "fair"},
        {59.9, "fair"},   {60, "strong"},      {80, "very strong"}};
    for (const auto& [bits, name] : scale)
        EXPECT_EQ(PasswordStrength::RatingName(PasswordStrength::RatingFor(bits)), name) << bits;
}

}  // namespace
}  // namespace quillock
