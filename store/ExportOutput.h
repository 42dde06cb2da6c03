// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "store/SecretString.h"

namespace quillock {

// What a writer of another format made: the bytes, in a buffer wiped when it goes (they hold
// every password), and the records it could not write exactly, one line each naming the record
// by its path of titles.
struct ExportOutput {
    SecretString bytes;
    std::vector<std::string> changed;
};

}  // namespace quillock
