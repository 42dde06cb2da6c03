// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PasswordPromptDialogs.h"

#include <QPointer>

#include <memory>

#include "dialogs/CChangePasswordDlg.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/CHintQuestionDlg.h"
#include "dialogs/CLoadFromTemplateDlg.h"
#include "dialogs/CNewFileDlg.h"
#include "document/FileText.h"
#include "widgets/WaitCursor.h"

namespace quillock {

namespace {

// The dialogs take and show the texts of the file being opened, whatever file was open before:
// a sealed file's secrets and question are UTF-8, a legacy file's are in the settings' code page.
template <typename Ask>
auto WithFileText(bool sealed, Ask&& ask) -> decltype(ask()) {
    const bool was = SealedFileText();
    SetSealedFileText(sealed);
    try {
        auto answer = ask();
        SetSealedFileText(was);
        return answer;
    } catch (...) {
        SetSealedFileText(was);
        throw;
    }
}

}  // namespace

PasswordPrompt MakeEnterPasswordPrompt(QWidget* parent, Prompts& prompts) {
    // The store may keep the prompt longer than the window lives; without its window the
    // dialog simply has no owner.
    QPointer<QWidget> owner(parent);
    return [owner, &prompts](const FileSettings& file) {
        const WaitCursor::Pause normalCursor;
        return WithFileText(false, [&] {
            CEnterPasswordDlg dialog(prompts, owner.data());
            dialog.SetExpectedPassword(file.masterPassword);
            dialog.SetHint(file.hintQuestion, file.hintAnswer);
            // Recovery through the hint needs an answer to check: with none stored, anybody
            // pressing OK on an empty answer would be shown the password.
            dialog.SetShowHintButton(!file.hintAnswer.empty());
            return dialog.exec() == QDialog::Accepted;
        });
    };
}

namespace {

std::optional<SealedEntry> AskSealedPassword(QWidget* parent, Prompts& prompts,
                                             const SealedPromptState& state) {
    return WithFileText(true, [&]() -> std::optional<SealedEntry> {
        CEnterPasswordDlg dialog(prompts, parent);
        dialog.SetCheckedByCaller(true);
        dialog.SetHint(state.file.hintQuestion, std::string());
        dialog.SetShowHintButton(state.hintRecoveryOffered);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        if (dialog.enteredByHint())
            return SealedEntry{SecretString(dialog.hintAnswer()), true};
        return SealedEntry{SecretString(dialog.password()), false};
    });
}

std::optional<SealedEntry> AskSealedHintAnswer(QWidget* parent, Prompts& prompts,
                                               const SealedPromptState& state) {
    return WithFileText(true, [&]() -> std::optional<SealedEntry> {
        CHintQuestionDlg hint(prompts, parent);
        hint.SetSetMode(false);
        hint.SetQuestion(state.file.hintQuestion);
        hint.SetCheckedByCaller(true);
        if (hint.exec() != QDialog::Accepted)
            return std::nullopt;
        return SealedEntry{SecretString(hint.answer()), true};
    });
}

}  // namespace

SealedPasswordPrompt MakeSealedPasswordPrompt(QWidget* parent, Prompts& prompts) {
    QPointer<QWidget> owner(parent);
    // The wrong passwords and the wrong answers are counted apart, as the two dialogs count
    // them for other files.
    struct Tries {
        AttemptCounter passwords;
        AttemptCounter answers;
    };
    auto tries = std::make_shared<Tries>();
    return [owner, &prompts, tries](const SealedPromptState& state) -> std::optional<SealedEntry> {
        const WaitCursor::Pause normalCursor;
        if (state.failedAttempts == 0) {
            tries->passwords.Reset();
            tries->answers.Reset();
        }
        bool askAnswer = false;
        if (state.failedAttempts > 0 && state.lastWasHintAnswer) {
            // Whoever got the answer wrong answers again, as in the hint dialog itself.
            if (!tries->answers.CountWrong(prompts, owner.data(),
                                           QStringLiteral("Answer to the Hint Question is wrong.")))
                return std::nullopt;
            askAnswer = true;
        } else if (state.failedAttempts > 0 &&
                   !tries->passwords.CountWrong(
                       prompts, owner.data(),
                       QStringLiteral("You have entered a Wrong Password."))) {
            return std::nullopt;
        }
        std::optional<SealedEntry> entry = askAnswer
                                               ? AskSealedHintAnswer(owner.data(), prompts, state)
                                               : AskSealedPassword(owner.data(), prompts, state);
        // The key derivation that follows holds the window for a moment: it shows without the
        // dialog meanwhile, rather than with the dialog's last picture over it.
        if (entry && owner)
            owner->window()->repaint();
        return entry;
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

std::optional<NewFileChoice> RunNewFileDialog(QWidget* parent, Prompts& prompts, bool templateFlag,
                                              bool sealed) {
    CNewFileDlg dialog(prompts, parent);
    dialog.SetTemplateFlag(templateFlag);
    dialog.SetSealed(sealed);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return NewFileChoice{dialog.path(), dialog.password(), dialog.question(), dialog.answer(),
                         dialog.sealed()};
}

std::optional<TemplateChoice> RunLoadFromTemplateDialog(QWidget* parent, Prompts& prompts) {
    CLoadFromTemplateDlg dialog(prompts, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return TemplateChoice{dialog.templatePath(), dialog.newFilePath()};
}

}  // namespace quillock
