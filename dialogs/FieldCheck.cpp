// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/FieldCheck.h"

#include <QComboBox>
#include <QLineEdit>

#include <string_view>

#include "dialogs/Prompts.h"
#include "document/FileText.h"
#include "store/PasswordStrength.h"

namespace quillock {

// The message box comes first, so the field takes the focus only after the user has closed it.
// Clear empties the field before focusing it, and SelectAll selects only once the field has the
// focus. Focus alone leaves the text and the cursor as they were.
void RefuseField(Prompts& prompts, QWidget* dialog, const QString& message, QLineEdit* field,
                 Refocus how) {
    prompts.Inform(dialog, message);
    if (how == Refocus::Clear) {
        field->clear();
    }
    field->setFocus();
    if (how == Refocus::SelectAll) {
        field->selectAll();
    }
}

// The converted bytes are returned whether or not they exist. On nullopt the user has already been
// told and the field refocused, so the caller only has to stop.
std::optional<std::string> FieldFileText(Prompts& prompts, QWidget* dialog, QLineEdit* edit,
                                         const QString& what, Refocus how) {
    auto bytes = ToFileText(edit->text());
    if (!bytes) {
        RefuseField(prompts, dialog, UnstorableTextMessage(what), edit, how);
    }
    return bytes;
}

// An editable box gets no Refocus choice: it is focused, and its text is left as typed.
std::optional<std::string> FieldFileText(Prompts& prompts, QWidget* dialog, QComboBox* box,
                                         const QString& what) {
    auto bytes = ToFileText(box->currentText());
    if (!bytes) {
        prompts.Inform(dialog, UnstorableTextMessage(what));
        box->setFocus();
    }
    return bytes;
}

bool ConfirmMasterPassword(Prompts& prompts, QWidget* dialog, QLineEdit* field) {
    const QByteArray utf8 = field->text().toUtf8();
    const PasswordStrength strength =
        PasswordStrength::Estimate(std::string_view(utf8.constData(), utf8.size()));
    // The short-circuit asks the question only for a VeryWeak rating. Any other rating passes
    // without asking.
    if (strength.rating() != PasswordStrength::Rating::VeryWeak ||
        prompts.AskYesNo(dialog, kVeryWeakPasswordQuestion)) {
        return true;
    }
    field->setFocus();
    field->selectAll();
    return false;
}

bool CheckHintAnswered(Prompts& prompts, QWidget* dialog, const std::string& question,
                       const std::string& answer, QLineEdit* answerField) {
    // Only spaces and tabs count as blank. For example, " \t" means no question was asked, so an
    // empty answer passes, while a question of "\n" still demands an answer.
    const bool asked = question.find_first_not_of(" \t") != std::string::npos;
    if (!asked || !answer.empty()) {
        return true;
    }
    RefuseField(prompts, dialog, kHintWithoutAnswerMessage, answerField, Refocus::Focus);
    return false;
}

}  // namespace quillock
