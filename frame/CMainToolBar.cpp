// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/CMainToolBar.h"

#include <QAction>
#include <QIcon>

#include "commands/CommandTable.h"
#include "widgets/ImageStrips.h"

namespace quillock {

CMainToolBar::CMainToolBar(QWidget* parent) : QToolBar(QStringLiteral("Toolbar"), parent) {
    setObjectName("mainToolBar");
    setIconSize(QSize(16, 16));
    // It stays where it is: the View menu is the one place that hides it.
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void CMainToolBar::LoadToolBar(const std::function<QAction*(int id)>& actionFor) {
    clear();
    for (int id : ToolbarLayout()) {
        if (id == 0) {
            addSeparator();
        } else if (QAction* action = actionFor(id)) {
            addAction(action);
        }
    }
}

bool CMainToolBar::LoadToolBarImages(int buttonWidth, const QString& normalStrip) {
    // Icons with both drawings keep the buttons sharp on a screen of double density.
    const QList<QIcon> images = LoadIconList(normalStrip, buttonWidth);
    bool complete = true;
    for (QAction* action : actions()) {
        if (action->isSeparator())
            continue;
        const CommandInfo* info = FindCommand(action->data().toInt());
        if (info == nullptr || info->image < 0 || info->image >= images.size()) {
            complete = false;
            continue;
        }
        action->setIcon(images[info->image]);
    }
    return complete;
}

QList<int> CMainToolBar::ButtonIds() const {
    QList<int> ids;
    for (QAction* action : actions())
        ids.append(action->isSeparator() ? 0 : action->data().toInt());
    return ids;
}

}  // namespace quillock
