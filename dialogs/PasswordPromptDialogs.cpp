#include "dialogs/PasswordPromptDialogs.h"

#include <QPointer>

#include "dialogs/CChangePasswordDlg.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/CHintQuestionDlg.h"
#include "dialogs/CLoadFromTemplateDlg.h"
#include "dialogs/CNewFileDlg.h"

namespace quillock {

PasswordPrompt MakeEnterPasswordPrompt(QWidget* parent, Prompts& prompts) {
    // The store may keep the prompt longer than the window lives; without its window the
    // dialog simply has no owner.
    QPointer<QWidget> owner(parent);
    return [owner, &prompts](const FileSettings& file) {
        CEnterPasswordDlg dialog(prompts, owner.data());
        dialog.SetExpectedPassword(file.masterPassword);
        dialog.SetHint(file.hintQuestion, file.hintAnswer);
        // Recovery through the hint needs an answer to check: with none stored, anybody pressing
        // OK on an empty answer would be shown the password.
        dialog.SetShowHintButton(!file.hintAnswer.empty());
        return dialog.exec() == QDialog::Accepted;
    };
}

bool RunChangePassword(QWidget* parent, Prompts& prompts, FileSettings& settings) {
    CChangePasswordDlg dialog(prompts, parent);
    dialog.SetCurrentPassword(settings.masterPassword);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    settings.masterPassword = dialog.newPassword();
    return true;
}

bool RunChangeHint(QWidget* parent, Prompts& prompts, FileSettings& settings) {
    {
        CEnterPasswordDlg password(prompts, parent);
        password.SetExpectedPassword(settings.masterPassword);
        password.SetShowHintButton(false);
        if (password.exec() != QDialog::Accepted) {
            return false;
        }
    }
    // The new hint starts empty rather than showing the current one.
    CHintQuestionDlg hint(prompts, parent);
    hint.SetSetMode(true);
    if (hint.exec() != QDialog::Accepted) {
        return false;
    }
    settings.hintQuestion = hint.question();
    settings.hintAnswer = hint.answer();
    return true;
}

std::optional<NewFileChoice> RunNewFileDialog(QWidget* parent, Prompts& prompts,
                                              bool templateFlag) {
    CNewFileDlg dialog(prompts, parent);
    dialog.SetTemplateFlag(templateFlag);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return NewFileChoice{dialog.path(), dialog.password(), dialog.question(), dialog.answer()};
}

std::optional<TemplateChoice> RunLoadFromTemplateDialog(QWidget* parent, Prompts& prompts) {
    CLoadFromTemplateDlg dialog(prompts, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return TemplateChoice{dialog.templatePath(), dialog.newFilePath()};
}

}  // namespace quillock
