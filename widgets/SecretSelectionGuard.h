// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace quillock {

// Keeps the text selected in a line edit that shows a secret out of the X primary selection for
// longer than the edit is there. X makes whatever a program selects the primary selection, which
// any other program can read at any time (a middle click pastes it) and which stays there until
// something else is selected. While the edit is open, a selection of its text published there
// is marked for clipboard managers as a password ("x-kde-passwordManagerHint"), so they do not
// keep it; when the edit closes (hidden, destroyed or done), the selection is cleared if it still
// holds what the edit put there, and left alone if the user selected something else since.
//
// Made a child of the edit; it goes with it.
class SecretSelectionGuard : public QObject {
    Q_OBJECT
  public:
    explicit SecretSelectionGuard(QLineEdit* edit);
    ~SecretSelectionGuard() override;

    // Attaches a guard to `edit` (once; a second call does nothing).
    static void Protect(QLineEdit* edit);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The primary selection changed: when it holds the edit's selected text, as plain text
    // only, it is marked as a password.
    void OnSelectionChanged();
    // Clears the primary selection if it still holds what the edit published.
    void Withdraw();

    QPointer<QLineEdit> m_edit;
    const QObject* m_watched;
    // The text the edit published, kept only to recognise it; wiped when withdrawn.
    QString m_published;
    bool m_marking = false;
};

}  // namespace quillock
