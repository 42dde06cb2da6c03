// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/MenuBuilder.h"

#include <QAction>
#include <QMenu>

namespace quillock {

void FillMenu(QMenu* menu, const std::vector<MenuEntry>& entries,
              const std::function<QAction*(int id)>& actionFor,
              const std::function<void(QMenu*, const MenuEntry&)>& recentFiles) {
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
            case MenuEntry::Kind::Command: {
                // actionFor gives the window's shared action for the ID; when it returns null the
                // entry is left out, with no gap or placeholder.
                QAction* shared = actionFor(entry.id);
                if (shared == nullptr)
                    break;
                // With no text of its own, the shared action itself goes into the menu, so text,
                // shortcut, enabled state and handler are the ones used everywhere else.
                if (entry.text == nullptr) {
                    menu->addAction(shared);
                    break;
                }
                // The own action is parented to the menu, so it is deleted with it; its data
                // carries the ID for code that reads the menu back.
                auto* own = new QAction(QString::fromUtf8(entry.text), menu);
                own->setData(entry.id);
                own->setStatusTip(shared->statusTip());
                own->setEnabled(shared->isEnabled());
                // changed fires on any property change of the shared action; own is the
                // connection's context, so the link ends when own is deleted. The status tip is
                // copied only once.
                QObject::connect(shared, &QAction::changed, own,
                                 [own, shared] { own->setEnabled(shared->isEnabled()); });
                QObject::connect(own, &QAction::triggered, shared, &QAction::trigger);
                menu->addAction(own);
                break;
            }
            case MenuEntry::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuEntry::Kind::Submenu:
                // The same callbacks are passed down, so commands and recent-file places inside
                // nested submenus are filled too.
                FillMenu(menu->addMenu(QString::fromUtf8(entry.text)), entry.children, actionFor,
                         recentFiles);
                break;
            case MenuEntry::Kind::RecentFiles:
                // With the default empty callback, a recent-file place adds nothing to the menu.
                if (recentFiles)
                    recentFiles(menu, entry);
                break;
        }
    }
}

}  // namespace quillock
