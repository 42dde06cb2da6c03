// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace quillock {

namespace {

constexpr auto kLeftoverMimePackage = QLatin1StringView("/mime/packages/quillock.xml");
constexpr auto kLeftoverDesktopFile = QLatin1StringView("/applications/quillock.desktop");

// The MIME package earlier versions wrote for the user, byte for byte.
constexpr auto kLeftoverMimeXml = QLatin1StringView(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Quillock.Document: password files (*.qlk) and template files (*.qlt) of Quillock "
    "-->\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-quillock\">\n"
    "    <comment>Quillock Document</comment>\n"
    "    <generic-icon name=\"x-office-document\"/>\n"
    "    <glob pattern=\"*.qlk\" weight=\"60\"/>\n"
    "    <glob pattern=\"*.qlt\" weight=\"60\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n");

// A desktop entry is small; anything much larger is not one of ours.
constexpr qint64 kMaxEntrySize = 64 * 1024;

QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntrySize)
        return {};
    return file.readAll();
}

// The values of the [Desktop Entry] group, as written (escapes left in place).
QHash<QString, QString> DesktopEntryValues(const QString& text) {
    QHash<QString, QString> values;
    bool inEntry = false;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(u'[')) {
            inEntry = line.trimmed() == QLatin1StringView("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inEntry && equals > 0 && !line.startsWith(u'#'))
            values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return values;
}

// The program of an Exec value: its first argument, with the quoting and escapes that earlier
// versions wrote taken off (a string-level backslash doubling, then the Exec-level quoting, in
// which '"', '`', '$' and '\' took a backslash and '%' was doubled).
QString ExecProgram(const QString& exec) {
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size() && exec[i + 1] == u'\\')
            ++i;
        unescaped += exec[i];
    }
    QString program;
    if (unescaped.startsWith(u'"')) {
        for (qsizetype i = 1; i < unescaped.size() && unescaped[i] != u'"'; ++i) {
            if (unescaped[i] == u'\\' && i + 1 < unescaped.size())
                ++i;
            program += unescaped[i];
        }
    } else {
        program = unescaped.section(u' ', 0, 0);
    }
    return program.replace(QLatin1StringView("%%"), QLatin1StringView("%"));
}

bool IsLeftoverDesktopEntry(const QString& path) {
    const QHash<QString, QString> values =
        DesktopEntryValues(QString::fromUtf8(ReadSmallFile(path)));
    if (values.value(QStringLiteral("Name")) != QLatin1StringView("Quillock") ||
        !values.value(QStringLiteral("MimeType")).contains(QLatin1StringView(kDocumentMimeType)))
        return false;
    const QString program = ExecProgram(values.value(QStringLiteral("Exec")));
    // A bare name is found on the PATH: the installed program, which is what should run.
    if (!QDir::isAbsolutePath(program))
        return false;
    return !QFileInfo::exists(program) || IsInBuildFolder(program);
}

// Starts `program` with `arguments` when it is installed, its output discarded.
void StartDetached(const QString& program, const QStringList& arguments) {
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return;
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

}  // namespace

bool IsInBuildFolder(const QString& programPath) {
    // Walked as text, so a program (or a whole folder) that a clean build removed still counts.
    QString dir = QFileInfo(QDir::cleanPath(programPath)).path();
    for (;;) {
        if (QFileInfo::exists(dir + QLatin1StringView("/CMakeCache.txt")))
            return true;
        const QString parent = QFileInfo(dir).path();
        if (parent == dir)
            return false;
        dir = parent;
    }
}

QStringList RemoveLeftoverFileAssociations(const QString& dataHome) {
    QStringList removed;
    const QString desktopFile = dataHome + kLeftoverDesktopFile;
    if (IsLeftoverDesktopEntry(desktopFile) && QFile::remove(desktopFile))
        removed << desktopFile;
    const QString mimePackage = dataHome + kLeftoverMimePackage;
    if (ReadSmallFile(mimePackage) ==
            QByteArray(kLeftoverMimeXml.data(), kLeftoverMimeXml.size()) &&
        QFile::remove(mimePackage))
        removed << mimePackage;
    return removed;
}

void CleanUpLeftoverFileAssociations() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return;
    const QStringList removed = RemoveLeftoverFileAssociations(dataHome);
    // The caches the desktop reads still name what was removed until they are rebuilt; the tools
    // take a moment and start-up does not wait for them.
    if (removed.contains(dataHome + kLeftoverMimePackage))
        StartDetached(QStringLiteral("update-mime-database"),
                      {dataHome + QLatin1StringView("/mime")});
    if (removed.contains(dataHome + kLeftoverDesktopFile))
        StartDetached(QStringLiteral("update-desktop-database"),
                      {dataHome + QLatin1StringView("/applications")});
}

}  // namespace quillock
