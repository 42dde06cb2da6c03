#include "frame/CMainToolBar.h"

#include <QAction>
#include <QIcon>

#include "widgets/ImageStrips.h"
#include "commands/CommandTable.h"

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
    const QList<QPixmap> images = LoadBitmapImageList(normalStrip, buttonWidth);
    bool complete = true;
    for (QAction* action : actions()) {
        if (action->isSeparator())
            continue;
        const CommandInfo* info = FindCommand(action->data().toInt());
        if (info == nullptr || info->image < 0 || info->image >= images.size()) {
            complete = false;
            continue;
        }
        action->setIcon(QIcon(images[info->image]));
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
