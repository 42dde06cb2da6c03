#include "document/AppPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace quillock {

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
