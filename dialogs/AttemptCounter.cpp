#include "dialogs/AttemptCounter.h"

#include <QDialog>

#include "dialogs/FieldCheck.h"
#include "dialogs/Prompts.h"

namespace quillock {

void AttemptCounter::CountWrong(Prompts& prompts, QDialog* dialog, QLineEdit* field,
                                const QString& wrongMessage) {
    ++m_nAttempts;
    if (m_nAttempts < kMaxAttempts) {
        RefuseField(prompts, dialog, wrongMessage, field, Refocus::Clear);
        return;
    }
    prompts.Stop(dialog, QStringLiteral("Too many attempts, unauthorized user !"));
    dialog->reject();
}

}  // namespace quillock
