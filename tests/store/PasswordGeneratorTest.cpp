// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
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

// Draws in a known order: each draw is the next number of a counter, within the bound.
class ScriptedRandom : public RandomSource {
  public:
    std::uint32_t Uniform(std::uint32_t bound) override {
        draws.push_back(bound);
        results.push_back(m_next++ % bound);
        return results.back();
    }
    std::vector<std::uint32_t> draws;
    std::vector<std::uint32_t> results;

  private:
    std::uint32_t m_next = 0;
};

// Always the same draw: no layout ever holds every group, so the generator must fall back.
class StuckRandom : public RandomSource {
  public:
    std::uint32_t Uniform(std::uint32_t) override { return 0; }
};

// A seeded generator, so that the statistical tests give the same result on every run.
class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : m_engine(seed) {}
    std::uint32_t Uniform(std::uint32_t bound) override {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(m_engine);
    }

  private:
    std::mt19937_64 m_engine;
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
        ScriptedRandom random;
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

TEST(PasswordGenerator, ContainedTextGoesInWholeAtTheDrawnPlace) {
    ScriptedRandom random;
    // Nine random places, so the place is drawn last, from 0 to 9.
    const std::string password = PasswordGenerator(random).Generate(Make("l", 12, " X-Y "));
    ASSERT_EQ(password.size(), 12u);
    EXPECT_EQ(random.draws.back(), 10u);
    const std::size_t at = password.find("X-Y");
    EXPECT_EQ(at, random.results.back()) << password;
    std::string rest = password;
    rest.erase(at, 3);
    EXPECT_EQ(Classes(rest), std::string(9, 'l')) << password;
}

// The chi-square statistic of observed counts against expected ones.
double ChiSquare(const std::vector<double>& observed, const std::vector<double>& expected) {
    double sum = 0;
    for (std::size_t i = 0; i < observed.size(); ++i)
        sum += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
    return sum;
}

// No group keeps to certain places: over 100,000 default passwords each group turns up at each
// of the 8 places equally often. A fixed cycle (lower, lower, digit, upper, upper, ...) puts the
// digits at two places only and fails this by orders of magnitude.
TEST(PasswordGenerator, EachGroupsPlaceIsUniformOverThePassword) {
    SeededRandom random(20261213);
    PasswordGenerator generator(random);
    const Options options;
    const int passwords = 100'000;
    const std::size_t length = static_cast<std::size_t>(options.length);
    std::map<char, std::vector<double>> atPlace;
    std::map<int, double> digitCounts;
    for (int i = 0; i < passwords; ++i) {
        const std::string classes = Classes(generator.Generate(options));
        ASSERT_EQ(classes.size(), length);
        for (std::size_t place = 0; place < length; ++place) {
            std::vector<double>& counts = atPlace[classes[place]];
            counts.resize(length);
            ++counts[place];
        }
        ++digitCounts[static_cast<int>(std::count(classes.begin(), classes.end(), 'd'))];
    }
    ASSERT_EQ(atPlace.size(), 3u);
    for (const auto& [group, counts] : atPlace) {
        double total = 0;
        for (double c : counts)
            total += c;
        // 7 degrees of freedom: 24.3 is exceeded by chance once in a thousand.
        EXPECT_LT(ChiSquare(counts, std::vector<double>(length, total / length)), 24.3)
            << "group " << group;
    }

    // Every password the rules allow is equally likely, so the number of digits in one follows
    // from counting them: with c digits, l lower-case and u upper-case letters (each at least 1)
    // there are 8!/(c! l! u!) * 10*9^(c-1) * 26*25^(l-1) * 26*25^(u-1) passwords.
    const auto ways = [](int k, int c) { return k * std::pow(k - 1.0, c - 1); };
    std::map<int, double> weight;
    double all = 0;
    for (int c = 1; c <= 6; ++c) {
        for (int l = 1; c + l <= 7; ++l) {
            const int u = 8 - c - l;
            const double w = std::tgamma(9) /
                             (std::tgamma(c + 1) * std::tgamma(l + 1) * std::tgamma(u + 1)) *
                             ways(10, c) * ways(26, l) * ways(26, u);
            weight[c] += w;
            all += w;
        }
    }
    // Counts of 1 to 4 digits, then 5 or more together, so that every expected count is large.
    std::vector<double> observed(5), expected(5);
    for (const auto& [c, w] : weight) {
        const std::size_t bin = static_cast<std::size_t>(std::min(c, 5) - 1);
        observed[bin] += digitCounts[c];
        expected[bin] += passwords * w / all;
    }
    // 4 degrees of freedom: 18.5 is exceeded by chance once in a thousand.
    EXPECT_LT(ChiSquare(observed, expected), 18.5);
}

// A random source that never gives a layout holding every group still gets a sound password.
TEST(PasswordGenerator, EveryGroupIsPresentEvenWhenTheDrawsNeverGiveIt) {
    StuckRandom random;
    for (const Options& options : {Options{}, Make("ludxs", 5), Make("udx", 6, "\xC3\xA9")}) {
        const std::string password = PasswordGenerator(random).Generate(options);
        const std::string classes = Classes(password);
        for (char group : std::string("ludxs")) {
            const bool chosen = options.Selects(kGroups[std::string("ludxs").find(group)]);
            EXPECT_EQ(classes.find(group) != std::string::npos, chosen) << password;
        }
        EXPECT_EQ(PasswordGenerator::CharacterCount(password), options.length) << password;
    }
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
