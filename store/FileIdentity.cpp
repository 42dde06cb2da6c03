// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FileIdentity.h"

namespace quillock {

std::optional<FileIdentity> ReadFileIdentity(const std::string& path) {
    struct stat st {};
    // stat follows links, so the target is read; any failure, such as no file, gives nullopt.
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity::Of(st);
}

}  // namespace quillock
