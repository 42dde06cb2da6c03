// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/PasswordStrength.h"

#include <zxcvbn.h>

#include <string>

#include "store/SecretString.h"

namespace quillock {

// Scores a password with zxcvbn's ZxcvbnMatch and maps the resulting bits onto five ratings using
// the header's thresholds. The one-argument Estimate passes an empty word list to the two-argument
// one. That one copies the password and each non-empty user word into SecretString holders, builds
// the null-terminated pointer list zxcvbn expects, and clamps the result at zero. GuardsSealedFile
// reuses Estimate with Fair as its bar.
PasswordStrength PasswordStrength::Estimate(std::string_view password) {
    return Estimate(password, {});
}

PasswordStrength PasswordStrength::Estimate(std::string_view password,
                                            const std::vector<std::string_view>& userWords) {
    SecretString text;
    text.mutableStr().assign(password);
    // zxcvbn takes a null-terminated list of C strings; empty words would match everywhere.
    std::vector<SecretString> words;
    std::vector<const char*> dictionary;
    words.reserve(userWords.size());
    for (const std::string_view word : userWords) {
        if (word.empty())
            continue;
        // words was reserved to userWords.size(), so emplace_back never reallocates, and the c_str
        // pointers already pushed to dictionary stay valid.
        words.emplace_back();
        words.back().mutableStr().assign(word);
        dictionary.push_back(words.back().str().c_str());
    }
    dictionary.push_back(nullptr);
    double bits = ::ZxcvbnMatch(text.str().c_str(), dictionary.data(), nullptr);
    if (!(bits >= 0))
        bits = 0;  // never a negative or NaN figure on the meter
    return {bits, RatingFor(bits)};
}

// Thresholds are checked from the highest down, so 45 bits fails 80 and 60, meets 40 and rates
// Fair, while exactly 28 rates Weak.
PasswordStrength::Rating PasswordStrength::RatingFor(double bits) noexcept {
    if (bits >= kVeryStrongBits)
        return Rating::VeryStrong;
    if (bits >= kStrongBits)
        return Rating::Strong;
    if (bits >= kFairBits)
        return Rating::Fair;
    if (bits >= kWeakBits)
        return Rating::Weak;
    return Rating::VeryWeak;
}

std::string_view PasswordStrength::RatingName(Rating rating) noexcept {
    switch (rating) {
        case Rating::VeryWeak:
            return "very weak";
        case Rating::Weak:
            return "weak";
        case Rating::Fair:
            return "fair";
        case Rating::Strong:
            return "strong";
        case Rating::VeryStrong:
            return "very strong";
    }
    return {};
}

}  // namespace quillock

namespace quillock {

bool PasswordStrength::GuardsSealedFile(std::string_view answer) {
    // An empty answer short-circuits, so zxcvbn is never run on it.
    return answer.empty() || Estimate(answer).rating() >= Rating::Fair;
}

}  // namespace quillock
