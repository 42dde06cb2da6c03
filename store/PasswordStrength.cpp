#include "store/PasswordStrength.h"

#include <zxcvbn.h>

#include <string>

namespace quillock {

PasswordStrength PasswordStrength::Estimate(std::string_view password) {
    const std::string text(password);
    double bits = ::ZxcvbnMatch(text.c_str(), nullptr, nullptr);
    if (!(bits >= 0))
        bits = 0;  // never a negative or NaN figure on the meter
    return {bits, RatingFor(bits)};
}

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
    return answer.empty() || Estimate(answer).rating() >= Rating::Fair;
}

}  // namespace quillock
