// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QDialog;
class QLineEdit;
class QWidget;

namespace quillock {

class Prompts;

// The tries a dialog gives whoever must know a secret (the master password, the hint answer). A
// wrong guess with tries left is told and typed again into an emptied field; the last one gets
// the stop message and ends the dialog as cancelled.
class AttemptCounter {
  public:
    static constexpr int kMaxAttempts = 3;

    // Back to no wrong guesses, as each time the dialog opens.
    void Reset() { m_nAttempts = 0; }
    // Wrong guesses counted since the last reset.
    int count() const { return m_nAttempts; }

    // Counts the wrong guess typed into `field` of `dialog`. With tries left, `wrongMessage` is
    // shown and the field is emptied for the next try; otherwise the dialog is rejected.
    void CountWrong(Prompts& prompts, QDialog* dialog, QLineEdit* field,
                    const QString& wrongMessage);
    // The same for a guess that was checked after its dialog closed: with tries left,
    // `wrongMessage` is shown over `parent` and true is returned (ask again); otherwise the stop
    // message is shown and false returned.
    bool CountWrong(Prompts& prompts, QWidget* parent, const QString& wrongMessage);

  private:
    int m_nAttempts = 0;
};

}  // namespace quillock
