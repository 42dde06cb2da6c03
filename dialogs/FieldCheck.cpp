#include "dialogs/FieldCheck.h"

#include <QComboBox>
#include <QLineEdit>

#include "dialogs/Prompts.h"
#include "document/FileText.h"

namespace quillock {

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

std::optional<std::string> FieldFileText(Prompts& prompts, QWidget* dialog, QLineEdit* edit,
                                         const QString& what, Refocus how) {
    auto bytes = ToFileText(edit->text());
    if (!bytes) {
        RefuseField(prompts, dialog, UnstorableTextMessage(what), edit, how);
    }
    return bytes;
}

std::optional<std::string> FieldFileText(Prompts& prompts, QWidget* dialog, QComboBox* box,
                                         const QString& what) {
    auto bytes = ToFileText(box->currentText());
    if (!bytes) {
        prompts.Inform(dialog, UnstorableTextMessage(what));
        box->setFocus();
    }
    return bytes;
}

}  // namespace quillock
