// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <string>

#include "store/FileSettings.h"
#include "store/PasswordFile.h"

class QWidget;

namespace quillock {

class Prompts;

// The master-password prompt the store asks once a file's header is read: the Enter Password
// dialog with the file's password and hint, three attempts, and recovery through the hint
// question (a right answer shows the password and lets the user in). True when the user got
// in; false after Cancel or too many wrong passwords or answers.
PasswordPrompt MakeEnterPasswordPrompt(QWidget* parent, Prompts& prompts);

// The same for a sealed file, which only unlocking it can check: the Enter Password dialog
// (with the hint button when the file can be unlocked by its hint answer) hands back what was
// typed, or the answer given to the hint question. After a wrong password or answer the user is
// told and asked again, three attempts each; the third wrong one gets the stop message and gives
// up. The password recovered by the hint answer is shown by the caller once the file is read.
SealedPasswordPrompt MakeSealedPasswordPrompt(QWidget* parent, Prompts& prompts);

// Change Password: asks for the current password of `settings` and a new one twice. On OK the
// new password replaces `settings.masterPassword` (in memory only) and true is returned.
bool RunChangePassword(QWidget* parent, Prompts& prompts, FileSettings& settings);

// Change Hint: asks for the master password of `settings` (no hint button), then for a new hint
// question and answer, which start empty. On OK both replace the hint of `settings` (in memory
// only) and true is returned.
bool RunChangeHint(QWidget* parent, Prompts& prompts, FileSettings& settings);

// What the New File dialog gathered: where the file goes, its password and hint as file bytes,
// and whether it is sealed.
struct NewFileChoice {
    QString path;
    std::string password;
    std::string question;
    std::string answer;
    bool sealed = true;
};

// The New File dialog, for a password file or (with `templateFlag`) a template, its box for
// sealing ticked as `sealed` says. Empty when cancelled.
std::optional<NewFileChoice> RunNewFileDialog(QWidget* parent, Prompts& prompts, bool templateFlag,
                                              bool sealed = true);

// What the Load From Template dialog gathered.
struct TemplateChoice {
    QString templatePath;
    QString newFilePath;
};

// The Load From Template dialog. Empty when cancelled.
std::optional<TemplateChoice> RunLoadFromTemplateDialog(QWidget* parent, Prompts& prompts);

}  // namespace quillock
