// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillock {

// The path of `name` in the directory of the running program, where the program keeps the files
// that ship with it (the help file, the hint-question list). Needs the application object.
QString MakeModulePath(const QString& name);

// True when the file at `path` can be opened for reading; it is closed again at once.
bool FileCanBeOpened(const QString& path);

// The user's data directory of the program, for files that cannot be written beside it. Callers
// create it when they first write there.
QString DataDirectory();

// True when the program at `programDir` runs from the build tree at `buildDir` (both compared
// as canonical paths). An installed program (anywhere else, e.g. under /usr) finds what it ships
// with in the places its installation put them, never in a build folder.
bool RunsFromBuildTree(const QString& programDir, const QString& buildDir);
// The running program against the build tree it was built in.
bool RunsFromBuildTree();

// The folder of the program's loadable modules: in the build tree for a program run from there,
// else the one its package installs them to.
QString ModuleDirectory();

// A path given on the command line with the double quotes a shell-started command line may
// carry around it taken off both ends. Blanks are part of the path and stay.
QString TrimCommandLinePath(QString path);

}  // namespace quillock
