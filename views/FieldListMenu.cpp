// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FieldListMenu.h"

#include <QAction>
#include <QMenu>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "commands/MenuBuilder.h"

namespace quillock {

namespace {

// The list's context menu in the window's menu layouts.
constexpr int kListMenu = 3;

}  // namespace

// FillMenu walks the list's layout and asks EntryFor for each command ID. Each action is parented
// to the menu, so it goes when the menu goes.
void FieldListMenu::Fill(QMenu* menu, const Handlers& handlers) {
    FillMenu(menu, ContextMenuLayout(kListMenu),
             [&](int id) { return EntryFor(id, menu, handlers); });
}

QAction* FieldListMenu::EntryFor(int id, QMenu* menu, const Handlers& handlers) {
    // The window's action, when there is one, gives the text, enabled state and status tip.
    // Without it the command table's text is used (empty for an unknown ID), and the entry is
    // enabled only while a record is shown.
    QAction* shared = handlers.shared ? handlers.shared(id) : nullptr;
    const CommandInfo* info = FindCommand(id);
    auto* action =
        new QAction(shared ? shared->text() : QString::fromUtf8(info ? info->text : ""), menu);
    action->setData(id);
    action->setEnabled(shared ? shared->isEnabled() : handlers.recordShown);
    if (shared)
        action->setStatusTip(shared->statusTip());
    // Modify and Delete go to the list's handlers whenever those are set, even if the window has
    // an action. Every other entry re-triggers the window's action, and an entry with neither
    // stays unconnected.
    if (id == cmd::ID_MODIFY && handlers.modify)
        QObject::connect(action, &QAction::triggered, menu, handlers.modify);
    else if (id == cmd::ID_DELETE && handlers.remove)
        QObject::connect(action, &QAction::triggered, menu, handlers.remove);
    else if (shared)
        QObject::connect(action, &QAction::triggered, shared, &QAction::trigger);
    return action;
}

}  // namespace quillock
