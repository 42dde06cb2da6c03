#include "app/FileAssociation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace quillock {

namespace {

constexpr auto kMimePackage = QLatin1StringView("/mime/packages/quillock.xml");
constexpr auto kDesktopFile = QLatin1StringView("/applications/quillock.desktop");

// The program path as one argument of an Exec line. A path with a character the desktop entry
// rules reserve is put in double quotes, in which '"', '`', '$' and '\' take a backslash; '%'
// is doubled so it is not read as a field code.
QString ExecArgument(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quote =
        std::any_of(path.begin(), path.end(), [](QChar c) { return reserved.contains(c); });
    QString argument;
    for (QChar c : path) {
        if (c == u'%') {
            argument += QLatin1StringView("%%");
        } else if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) {
            argument += u'\\';
            argument += c;
        } else {
            argument += c;
        }
    }
    return quote ? u'"' + argument + u'"' : argument;
}

// A value of a desktop entry key: backslashes doubled, line breaks and tabs as escapes.
QString DesktopString(const QString& value) {
    QString text;
    for (QChar c : value) {
        if (c == u'\\') {
            text += QLatin1StringView("\\\\");
        } else if (c == u'\n') {
            text += QLatin1StringView("\\n");
        } else if (c == u'\r') {
            text += QLatin1StringView("\\r");
        } else if (c == u'\t') {
            text += QLatin1StringView("\\t");
        } else {
            text += c;
        }
    }
    return text;
}

// Writes `text` to `path` unless the file holds it already. True when the file was written.
bool WriteIfDifferent(const QString& path, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
        return false;
    }
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return false;
    }
    return file.commit();
}

// True when `cache` is missing or older than `source`.
bool IsStale(const QString& cache, const QString& source) {
    const QFileInfo cacheInfo(cache);
    return !cacheInfo.exists() || cacheInfo.lastModified() < QFileInfo(source).lastModified();
}

// Starts `program` with `arguments` when it is installed, its output discarded.
void StartDetached(const QString& program, const QStringList& arguments) {
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        return;
    }
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

}  // namespace

QString MimeInfoXml() {
    // The weight above the default 50 lets these globs win over another program's claim on the
    // same extensions, so both always name this type.
    return QStringLiteral(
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
}

QString DesktopEntry(const QString& exec) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Version=1.4\n"
               "Name=Quillock\n"
               "GenericName=Password Manager\n"
               "Comment=Keep your passwords in protected files\n"
               "Exec=%1 %f\n"
               "Icon=quillock\n"
               "Terminal=false\n"
               "Categories=Utility;\n"
               "MimeType=application/x-quillock;\n")
        .arg(DesktopString(ExecArgument(exec)));
}

bool InstallFileAssociationFiles(const QString& dataHome, const QString& exec) {
    // Both files are always tried; one failing does not keep the other from being written.
    const bool mimeWritten = WriteIfDifferent(dataHome + kMimePackage, MimeInfoXml());
    const bool desktopWritten = WriteIfDifferent(dataHome + kDesktopFile, DesktopEntry(exec));
    return mimeWritten || desktopWritten;
}

void RegisterFileAssociations() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) {
        return;
    }
    InstallFileAssociationFiles(dataHome, QCoreApplication::applicationFilePath());
    // The caches are rebuilt only when they are older than the files, so an ordinary start
    // runs nothing; the tools take a moment and start-up does not wait for them.
    const QString mimeDir = dataHome + QLatin1StringView("/mime");
    if (IsStale(mimeDir + QLatin1StringView("/mime.cache"), dataHome + kMimePackage)) {
        StartDetached(QStringLiteral("update-mime-database"), {mimeDir});
    }
    const QString applicationsDir = dataHome + QLatin1StringView("/applications");
    if (IsStale(applicationsDir + QLatin1StringView("/mimeinfo.cache"), dataHome + kDesktopFile)) {
        StartDetached(QStringLiteral("update-desktop-database"), {applicationsDir});
    }
}

}  // namespace quillock
