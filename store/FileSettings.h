// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quillock {

// A colour as the file stores it: 0x00BBGGRR.
using ColorRef = std::uint32_t;

// The per-file values kept in the file header, in header order.
struct FileSettings {
    static constexpr const char* kSignature = "Quillock";
    static constexpr std::uint32_t kVersion = 0x40600000;  // the bits of the float 3.5
    static constexpr ColorRef kRootColour = 0x000000FF;
    static constexpr ColorRef kCategoryColour = 0x00604117;
    static constexpr ColorRef kItemColour = 0x00000000;

    std::string signature = kSignature;
    std::uint32_t version = kVersion;
    std::string masterPassword;
    std::string hintQuestion;
    std::string hintAnswer;
    std::array<std::string, 4> customFieldNames{"Custom 1", "Custom 2", "Custom 3", "Custom 4"};
    ColorRef rootColour = kRootColour;
    ColorRef categoryColour = kCategoryColour;
    ColorRef itemColour = kItemColour;

    // The values of a file just created with the given password and hint.
    static FileSettings NewFile(std::string password, std::string question, std::string answer) {
        FileSettings s;
        s.masterPassword = std::move(password);
        s.hintQuestion = std::move(question);
        s.hintAnswer = std::move(answer);
        return s;
    }

    bool operator==(const FileSettings&) const = default;
};

}  // namespace quillock
