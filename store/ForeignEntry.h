// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "store/Secrets.h"

namespace quillock {

// One entry read from another password manager's export, in UTF-8, before it is placed in the
// tree: the fields this program has a place for, and the other named values in the order met
// (web addresses, custom attributes, "TOTP" for one-time code settings). Its texts are wiped
// when it goes.
struct ForeignEntry {
    std::string title;
    std::string userName;
    std::string password;
    std::string hintQuestion;
    std::string hintAnswer;
    std::string type;
    std::string notes;  // line breaks as LF or CR LF
    int icon = -1;      // -1: the item icon
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> tags;

    ForeignEntry() = default;
    ForeignEntry(ForeignEntry&&) noexcept = default;
    ForeignEntry& operator=(ForeignEntry&&) noexcept = default;
    ~ForeignEntry() {
        for (std::string* text : {&title, &userName, &password, &hintQuestion, &hintAnswer, &type,
                                  &notes})
            WipeString(*text);
        for (auto& [key, value] : fields)
            WipeString(value);
    }
};

}  // namespace quillock
