// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QAction;

namespace quillock {

class CommandRouter;
class PasswordDocument;

// Undo and Redo of the Edit menu: they take back and make again the open file's edits, and
// their menu texts name the change they would act on ("Undo Delete Item").
class EditCommands : public QObject {
  public:
    // `actionFor` gives the window's action of a command ID (null when it has none).
    EditCommands(PasswordDocument& document, std::function<QAction*(int)> actionFor);
    void Register(CommandRouter& router);

  private:
    void UpdateTexts();

    PasswordDocument& m_doc;
    std::function<QAction*(int)> m_actionFor;
};

}  // namespace quillock
