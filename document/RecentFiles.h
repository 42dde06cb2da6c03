// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quillock {

// The recent-file list keeps this many entries.
inline constexpr int kRecentFileCount = 10;

// `files` with `path` at the front (moved there when it is already listed), cut to the
// list's length. An empty path changes nothing.
inline QStringList WithRecentFile(QStringList files, const QString& path) {
    if (path.isEmpty())
        return files;
    files.removeAll(path);
    files.prepend(path);
    return files.mid(0, kRecentFileCount);
}

// `files` without `path`.
inline QStringList WithoutRecentFile(QStringList files, const QString& path) {
    files.removeAll(path);
    return files;
}

}  // namespace quillock
