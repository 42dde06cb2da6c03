// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/RecentFileMenu.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "document/AppSettings.h"
#include "document/RecentFiles.h"

namespace quillock {

using namespace cmd;

// Makes one hidden action for each command id from ID_FILE_MRU_FIRST to ID_FILE_MRU_LAST, with
// `owner` as the Qt parent. The lambda captures `trigger` and `id` by value, so each action
// reports its own command.
RecentFileMenu::RecentFileMenu(QObject* owner, const std::function<void(int id)>& trigger) {
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) {
        auto* action = new QAction(owner);
        action->setData(id);
        QObject::connect(action, &QAction::triggered, owner, [trigger, id] { trigger(id); });
        m_actions.append(action);
    }
}

// The entries go above the placeholder. Fill runs again here because m_placeholder was still null
// during any earlier SetFiles, so the placeholder's visibility was not yet set.
void RecentFileMenu::AddTo(QMenu* menu, const QString& placeholder) {
    menu->addActions(m_actions);
    m_placeholder = menu->addAction(placeholder);
    m_placeholder->setEnabled(false);
    Fill();
}

// A null `settings` keeps the current m_files; it only stops later Add and Remove calls from going
// through settings.
void RecentFileMenu::SetSettings(AppSettings* settings) {
    m_settings = settings;
    if (settings)
        SetFiles(settings->RecentFiles());
}

// Keeps at most one path per action. With ten actions, twelve paths keep the first ten and drop
// the last two.
void RecentFileMenu::SetFiles(const QStringList& paths) {
    m_files = paths.mid(0, static_cast<int>(m_actions.size()));
    Fill();
}

// With settings, the settings decide the order and length of the list, and the menu reads it back
// so it shows exactly what was kept. Without settings, the list is rebuilt from m_files.
void RecentFileMenu::Add(const QString& path) {
    if (path.isEmpty())
        return;
    if (m_settings) {
        m_settings->AddToRecentFileList(path);
        SetFiles(m_settings->RecentFiles());
        return;
    }
    SetFiles(WithRecentFile(m_files, path));
}

// Unlike Add, an empty `path` is passed on unchanged.
void RecentFileMenu::Remove(const QString& path) {
    if (m_settings) {
        m_settings->RemoveFromRecentFileList(path);
        SetFiles(m_settings->RecentFiles());
        return;
    }
    SetFiles(WithoutRecentFile(m_files, path));
}

// Each handler is bound to a slot index, not a path, and it checks that index against m_files when
// it runs. A slot that is no longer listed therefore does nothing. An empty `open` registers a
// default-constructed Handler for every slot.
void RecentFileMenu::SetHandler(CommandRouter& router, const std::function<void(int index)>& open) {
    for (int index = 0; index < m_actions.size(); ++index) {
        CommandRouter::Handler handler;
        if (open) {
            // Captures `this`, so this menu must outlive the router's handlers.
            handler = [this, open, index] {
                if (index < m_files.size())
                    open(index);
            };
        }
        router.SetHandler(ID_FILE_MRU_FIRST + index, std::move(handler));
    }
}

void RecentFileMenu::Fill() {
    for (int i = 0; i < m_actions.size(); ++i) {
        QAction* action = m_actions[i];
        const bool used = i < m_files.size();
        action->setVisible(used);
        if (!used)
            continue;
        // Mnemonics 1 to 9, then 0 for the tenth, as the menu has always numbered them.
        const QString path = QDir::toNativeSeparators(m_files[i]);
        // Slot 0 gives "&1 path" and slot 9 gives "&0 path". A literal '&' in a path is doubled so
        // Qt shows it as text instead of taking it as a mnemonic.
        action->setText(QStringLiteral("&%1 %2")
                            .arg((i + 1) % 10)
                            .arg(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        action->setStatusTip(QStringLiteral("Open this document"));
    }
    // Stays null until AddTo has run.
    if (m_placeholder)
        m_placeholder->setVisible(m_files.isEmpty());
}

}  // namespace quillock
