// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolBar>

#include <functional>

namespace quillock {

// The main toolbar: 17 buttons in six groups, taking their pictures from one true-colour strip.
class CMainToolBar : public QToolBar {
    Q_OBJECT
  public:
    explicit CMainToolBar(QWidget* parent = nullptr);

    // Adds the buttons of the toolbar layout, taking each command's shared action from
    // `actionFor`, so the toolbar and the menus enable and run the same thing.
    void LoadToolBar(const std::function<QAction*(int id)>& actionFor);
    // Gives every button its picture from the strip at `normalStrip` (images `buttonWidth` wide,
    // in button order). Disabled buttons show the normal pictures greyed. Returns false when the
    // strip cannot be loaded or holds too few pictures.
    bool LoadToolBarImages(int buttonWidth, const QString& normalStrip);

    // The command IDs of the buttons in order, 0 for a separator.
    QList<int> ButtonIds() const;
};

}  // namespace quillock
