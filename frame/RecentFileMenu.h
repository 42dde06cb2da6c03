// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QObject;

namespace quillock {

class AppSettings;
class CommandRouter;

// The recent-file entries of the File menu: one action per entry, sending the commands
// ID_FILE_MRU_FIRST onwards, a disabled placeholder shown while the list is empty, and the list
// itself, most recent first, kept in the settings when there are any.
class RecentFileMenu {
  public:
    // Makes the entries as children of `owner`; a chosen entry calls `trigger` with its command.
    RecentFileMenu(QObject* owner, const std::function<void(int id)>& trigger);

    const QList<QAction*>& Actions() const { return m_actions; }
    // Appends the entries and the placeholder, captioned `placeholder`, to `menu`.
    void AddTo(QMenu* menu, const QString& placeholder);

    // Where the list is kept; the list is read from there at once. Without settings the list
    // lives in the window only.
    void SetSettings(AppSettings* settings);
    void SetFiles(const QStringList& paths);
    const QStringList& Files() const { return m_files; }
    // Puts `path` at the front of the list (an empty path changes nothing).
    void Add(const QString& path);
    void Remove(const QString& path);

    // Registers the entries' commands with `router`: choosing a listed entry calls `open` with
    // its index; an empty `open` leaves them without a handler.
    void SetHandler(CommandRouter& router, const std::function<void(int index)>& open);

  private:
    void Fill();

    AppSettings* m_settings = nullptr;
    QStringList m_files;
    QList<QAction*> m_actions;
    QAction* m_placeholder = nullptr;
};

}  // namespace quillock
