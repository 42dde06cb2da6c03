// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>
#include <vector>

namespace quillock {

// How hard a password is to guess, estimated by zxcvbn: it looks for dictionary words, common
// passwords, keyboard runs, sequences, repeats and dates, and gives the entropy, in bits, of
// the cheapest way to guess the password from those. The generator dialog's meter and
// `quillock-cli generate --strength` both show it.
class PasswordStrength {
  public:
    enum class Rating { VeryWeak, Weak, Fair, Strong, VeryStrong };

    // The least bits for each rating above VeryWeak. A password file can be attacked offline at
    // billions of guesses a second, so the scale asks for more than an online login would:
    // 28 bits falls in under a second, 40 bits in minutes, 60 bits takes decades, and 80 bits
    // is out of reach.
    static constexpr double kWeakBits = 28;
    static constexpr double kFairBits = 40;
    static constexpr double kStrongBits = 60;
    static constexpr double kVeryStrongBits = 80;

    // `password` is UTF-8; the estimate stops at a NUL character.
    static PasswordStrength Estimate(std::string_view password);
    // The same, with words that belong to the password's owner (UTF-8: a title, a user name):
    // a password made of them rates as weak as a dictionary word.
    static PasswordStrength Estimate(std::string_view password,
                                     const std::vector<std::string_view>& userWords);

    static Rating RatingFor(double bits) noexcept;
    // Whether `answer` (UTF-8) may guard a sealed file as its hint answer: the answer unwraps
    // the file key as the master password does, so it must stand up to an offline guessing
    // attack as well as a password rated "fair". An empty answer guards nothing and passes.
    static bool GuardsSealedFile(std::string_view answer);
    // "very weak", "weak", "fair", "strong" or "very strong".
    static std::string_view RatingName(Rating rating) noexcept;

    double bits() const noexcept { return m_bits; }
    Rating rating() const noexcept { return m_rating; }
    std::string_view ratingName() const noexcept { return RatingName(m_rating); }

  private:
    PasswordStrength(double bits, Rating rating) noexcept : m_bits(bits), m_rating(rating) {}

    double m_bits;
    Rating m_rating;
};

}  // namespace quillock
