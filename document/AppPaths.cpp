// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/AppPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quillock {

// The name is joined with a forward slash to the program's folder: "x" becomes "<program
// folder>/x".
QString MakeModulePath(const QString& name) {
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

bool FileCanBeOpened(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    QFile file(path);
    // QFile refuses to open a directory, so only a readable file passes.
    return file.open(QIODevice::ReadOnly);
}

QString DataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// A canonical path is empty when its folder does not exist, so a missing folder on either side
// gives false.
bool RunsFromBuildTree(const QString& programDir, const QString& buildDir) {
    const QString program = QFileInfo(programDir).canonicalFilePath();
    const QString build = QFileInfo(buildDir).canonicalFilePath();
    if (program.isEmpty() || build.isEmpty())
        return false;
    // The prefix must end in a slash, so "/a/build2" does not count as inside "/a/build".
    return program == build || program.startsWith(build + u'/');
}

bool RunsFromBuildTree() {
    return RunsFromBuildTree(QCoreApplication::applicationDirPath(),
                             QStringLiteral(QUILLOCK_BUILD_DIR));
}

QString ModuleDirectory() {
    // The build folder comes from a compile-time macro, and the string literals are joined at
    // compile time.
    if (RunsFromBuildTree())
        return QStringLiteral(QUILLOCK_BUILD_DIR "/lib/quillock");
    return QStringLiteral(QUILLOCK_MODULE_DIR);
}

// Any number of quotes comes off each end, and quotes inside stay: "\"a b\"" becomes "a b", and a
// path of only quotes becomes empty.
QString TrimCommandLinePath(QString path) {
    qsizetype begin = 0;
    qsizetype end = path.size();
    while (begin < end && path[begin] == u'"') {
        ++begin;
    }
    while (end > begin && path[end - 1] == u'"') {
        --end;
    }
    return path.mid(begin, end - begin);
}

}  // namespace quillock
