// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quillock {

// Whether the desktop has a program to open a kind of file, as xdg-open would choose one: the
// desktop entries named for the file's MIME type in the mimeapps.list files and the
// mimeinfo.cache files, or declaring it themselves, of the user's and the system's XDG folders.
// Asked before a file is handed to the desktop, because with no program for it xdg-open only
// writes "no method available" where nobody sees it.
class DesktopHandlers {
  public:
    // The desktop entries (file names like "calc.desktop") that open `mimeType`, best first;
    // only entries that exist, are not hidden, and whose program can be found.
    static QStringList HandlersFor(const QString& mimeType);
    // True when a program opens the file at `path` (by its name and content's MIME type).
    static bool CanOpen(const QString& path);

  private:
    static QStringList ConfigFolders();
    static QStringList ApplicationFolders();
};

}  // namespace quillock
