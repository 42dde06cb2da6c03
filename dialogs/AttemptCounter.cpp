// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AttemptCounter.h"

#include <QDialog>

#include "dialogs/FieldCheck.h"
#include "dialogs/Prompts.h"

namespace quillock {

namespace {

const QString kTooMany = QStringLiteral("Too many attempts, unauthorized user !");

}  // namespace

void AttemptCounter::CountWrong(Prompts& prompts, QDialog* dialog, QLineEdit* field,
                                const QString& wrongMessage) {
    // With kMaxAttempts at 3, the first and second wrong guesses get the message and the third
    // stops the dialog.
    ++m_nAttempts;
    if (m_nAttempts < kMaxAttempts) {
        RefuseField(prompts, dialog, wrongMessage, field, Refocus::Clear);
        return;
    }
    // The counter is not reset here, so the caller resets it before the dialog opens again.
    prompts.Stop(dialog, kTooMany);
    dialog->reject();
}

// This overload shares m_nAttempts with the other one, so both kinds of wrong guess count towards
// the same limit.
bool AttemptCounter::CountWrong(Prompts& prompts, QWidget* parent, const QString& wrongMessage) {
    ++m_nAttempts;
    if (m_nAttempts < kMaxAttempts) {
        prompts.Inform(parent, wrongMessage);
        return true;
    }
    prompts.Stop(parent, kTooMany);
    return false;
}

}  // namespace quillock
