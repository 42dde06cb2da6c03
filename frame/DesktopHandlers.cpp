// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/DesktopHandlers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTextStream>

namespace quillock {

namespace {

// One group of a desktop entry or a mimeapps.list: "key=value" lines under "[Group]".
using Group = QHash<QString, QString>;

// The groups `wanted` of an ini-like XDG file; missing or unreadable files have none. Localised
// keys ("Name[de]") and comments come along harmlessly.
QHash<QString, Group> ReadGroups(const QString& path, const QStringList& wanted) {
    // A file that is missing or cannot be opened gives an empty hash, so every lookup on it later
    // yields empty strings.
    QHash<QString, Group> groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream in(&file);
    Group* current = nullptr;
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // "[Desktop Entry]" gives "Desktop Entry". A header with no ']' passes a negative
            // length to mid, which yields the rest of the line.
            const QString name = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            // A group that was not asked for sets current to null, so its lines are skipped. A
            // group seen twice fills the same hash, and later keys overwrite earlier ones.
            current = wanted.contains(name) ? &groups[name] : nullptr;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines before any wanted group, comments, and lines with no '=' or a leading '=' (equals
        // <= 0) are all dropped.
        if (current == nullptr || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        current->insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return groups;
}

QStringList Entries(const QString& list) {
    // "a.desktop;b.desktop;" gives two ids, because the empty part after the trailing ';' is
    // skipped.
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList Folders(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // An unset or empty variable uses the fallback. Folders are split on ':' and empty parts are
    // dropped.
    return (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// The program a desktop entry runs: the first word of Exec, quotes taken off.
QString ProgramOf(const QString& exec) {
    // For example, Exec "\"calc\" %f" gives "\"calc\"", and the quotes are then stripped to leave
    // "calc".
    QString program = exec.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (program.size() >= 2 && program.startsWith(QLatin1Char('"')) &&
        program.endsWith(QLatin1Char('"')))
        program = program.mid(1, program.size() - 2);
    return program;
}

bool ProgramExists(const QString& program) {
    if (program.isEmpty())
        return false;
    // An absolute path must name an executable file. A bare name is looked up on PATH by
    // findExecutable.
    if (QDir::isAbsolutePath(program))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The desktop entry with the id `id` in the first folder holding it (a folder below one gives
// the id its name with a '-': "kde/calc.desktop" is "kde-calc.desktop").
QString FindEntry(const QString& id, const QStringList& folders) {
    for (const QString& folder : folders) {
        // The id is first tried as a file directly in the folder, before the subfolders are
        // walked.
        const QString direct = QDir(folder).filePath(id);
        if (QFileInfo(direct).isFile())
            return direct;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // With folder "/usr/share/applications", the file ".../kde/calc.desktop" is relative
            // "kde/calc.desktop", which becomes "kde-calc.desktop".
            if (QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-')) ==
                id)
                return path;
        }
    }
    return {};
}

bool Usable(const QString& entryPath) {
    const Group entry = ReadGroups(entryPath, {QStringLiteral("Desktop Entry")})
                            .value(QStringLiteral("Desktop Entry"));
    // Hidden=true takes the entry out of use, whatever its other keys say.
    if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    // A missing Type counts as Application. Any other type has no program to run.
    const QString type = entry.value(QStringLiteral("Type"), QStringLiteral("Application"));
    if (type != QLatin1String("Application"))
        return false;
    const QString tryExec = entry.value(QStringLiteral("TryExec"));
    // TryExec is checked only when present. Exec must always name a program that can be found.
    if (!tryExec.isEmpty() && !ProgramExists(tryExec))
        return false;
    return ProgramExists(ProgramOf(entry.value(QStringLiteral("Exec"))));
}

}  // namespace

QStringList DesktopHandlers::ConfigFolders() {
    QStringList folders =
        Folders("XDG_CONFIG_HOME", QDir::home().filePath(QStringLiteral(".config")));
    // Only the first XDG_CONFIG_HOME folder is kept, and the user's folder comes before the system
    // ones, so the user's mimeapps.list is read first.
    folders = folders.mid(0, 1);
    folders << Folders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    return folders;
}

QStringList DesktopHandlers::ApplicationFolders() {
    QStringList data =
        Folders("XDG_DATA_HOME", QDir::home().filePath(QStringLiteral(".local/share"))).mid(0, 1);
    data << Folders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    QStringList folders;
    // Each data folder's "applications" subfolder is used, keeping the order of precedence.
    for (const QString& folder : data)
        folders << QDir(folder).filePath(QStringLiteral("applications"));
    return folders;
}

QStringList DesktopHandlers::HandlersFor(const QString& mimeType) {
    // Aliases are added so that entries listed under another name for the same type are found too.
    QStringList types{mimeType};
    types << QMimeDatabase().mimeTypeForName(mimeType).aliases();
    const QStringList applications = ApplicationFolders();

    // In the order of precedence: the user's choices before the system's, the lists before
    // the cache, the cache before what the entries say of themselves. A removal hides an
    // entry from every source after it.
    QStringList candidates;
    QStringList removed;
    // The first source to name an id fixes its place in the result. A removal seen earlier keeps
    // an id out; an id already taken stays in.
    auto consider = [&](const QString& list) {
        for (const QString& id : Entries(list))
            if (!removed.contains(id) && !candidates.contains(id))
                candidates << id;
    };
    QStringList lists;
    for (const QString& folder : ConfigFolders())
        lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    for (const QString& folder : applications)
        lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    const QString defaults = QStringLiteral("Default Applications");
    const QString added = QStringLiteral("Added Associations");
    const QString removedGroup = QStringLiteral("Removed Associations");
    // Each list file is read once, and all types are handled in it before the next,
    // lower-precedence file.
    for (const QString& list : lists) {
        const auto groups = ReadGroups(list, {defaults, added, removedGroup});
        for (const QString& type : types) {
            consider(groups.value(defaults).value(type));
            consider(groups.value(added).value(type));
            // Removals are gathered after the same file's defaults and additions for this type, so
            // they hide an id only from later files, caches and entries.
            removed << Entries(groups.value(removedGroup).value(type));
        }
    }
    // The cache is consulted only after every mimeapps.list has been read, so list removals apply
    // to it.
    for (const QString& folder : applications) {
        const QString cache = QStringLiteral("MIME Cache");
        const auto groups =
            ReadGroups(QDir(folder).filePath(QStringLiteral("mimeinfo.cache")), {cache});
        for (const QString& type : types)
            consider(groups.value(cache).value(type));
    }
    // Entries installed without the cache being brought up to date.
    for (const QString& folder : applications) {
        // Ids are built as in FindEntry: the path relative to the folder, with '/' turned into
        // '-'.
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QStringList declared = Entries(ReadGroups(path, {QStringLiteral("Desktop Entry")})
                                                     .value(QStringLiteral("Desktop Entry"))
                                                     .value(QStringLiteral("MimeType")));
            for (const QString& type : types)
                if (declared.contains(type))
                    consider(QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'),
                                                                         QLatin1Char('-')));
        }
    }

    QStringList usable;
    // Candidates keep their order, and only those that resolve to a usable entry file survive.
    for (const QString& id : candidates) {
        const QString entry = FindEntry(id, applications);
        if (!entry.isEmpty() && Usable(entry))
            usable << id;
    }
    return usable;
}

bool DesktopHandlers::CanOpen(const QString& path) {
    const QMimeDatabase mimes;
    // One type is guessed from name and content, the other from the extension alone. Either one
    // having a handler is enough.
    QStringList types{mimes.mimeTypeForFile(path).name(),
                      mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name()};
    // When both guesses agree, HandlersFor runs only once.
    types.removeDuplicates();
    for (const QString& type : types)
        if (!HandlersFor(type).isEmpty())
            return true;
    return false;
}

}  // namespace quillock
