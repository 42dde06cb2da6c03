// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillock {

// The lower-case form of one Unicode character by Unicode's simple mappings (one character to
// one), the same whatever locale the program runs in; characters without one map to themselves.
// Find folds both the text it looks for and the texts it looks in with this, so "É" finds "é".
char32_t ToLowerCase(char32_t c) noexcept;

}  // namespace quillock
