// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FileCaption.h"

namespace quillock {

QString FileCaptionFor(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("Untitled   ");
    // Paths from the Windows program's recent lists use backslashes; ours use slashes.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    QString name = path.mid(cut + 1);
    name.remove(QStringLiteral("- Quillock"));
    return name.trimmed() + QStringLiteral("   ");
}

}  // namespace quillock
