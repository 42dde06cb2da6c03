// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quillock {

// Password files (*.qlk) and template files (*.qlt) are one document type, opened by this
// program. The installed package declares it system-wide: a shared-mime-info package, the
// desktop entry and the icons under /usr/share. The program itself never writes either for the
// user, since a user's files override the system's for as long as they exist, long after the
// program that wrote them is gone.
inline constexpr const char* kDocumentMimeType = "application/x-quillock";
inline constexpr const char* kDocumentTypeId = "Quillock.Document";
inline constexpr const char* kDocumentTypeName = "Quillock Document";

// Earlier versions registered the program for the user at every start, from wherever it ran:
// $XDG_DATA_HOME/applications/quillock.desktop with the program's absolute path in Exec, and
// $XDG_DATA_HOME/mime/packages/quillock.xml. Removes, under `dataHome`:
// - that desktop entry, when its program lies in a build folder (a folder below one holding a
//   CMakeCache.txt) or no longer exists: it would start a stale build, or nothing, in place of
//   the installed program;
// - that MIME package, when it holds exactly what those versions wrote, which the installed
//   package declares too.
// An entry of another program or one that starts a program outside any build, and a package
// that differs from what those versions wrote, are the user's and stay. Returns the paths
// removed.
QStringList RemoveLeftoverFileAssociations(const QString& dataHome);

// Run by the installed program at start: removes the leftovers from the user's data directory
// and, when it removed one, has the desktop's caches there rebuilt in the background. Any
// failure is ignored; the program works without the association.
void CleanUpLeftoverFileAssociations();

// True when `programPath` (an absolute path) lies in a build folder of this project's build
// system: one of its parent folders holds a CMakeCache.txt.
bool IsInBuildFolder(const QString& programPath);

}  // namespace quillock
