// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quillock {

// Notes are kept with Windows line breaks, as the program's editor writes them: every LF that
// does not already follow a CR gets one. Text from the command line and from other managers'
// exports breaks its lines with a plain LF.
inline std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace quillock
