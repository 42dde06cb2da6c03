// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QWidget;

namespace quillock {

class Prompts;

// How a field the user has to correct gets the focus back.
enum class Refocus {
    Focus,      // the focus alone; the text stays as it was
    SelectAll,  // the focus with the whole text selected, to be typed over
    Clear,      // the focus in the emptied field
};

// Tells the user what is wrong with `field` (an information message over `dialog`), then hands
// the field the focus back as `how` says.
void RefuseField(Prompts& prompts, QWidget* dialog, const QString& message, QLineEdit* field,
                 Refocus how);

// The text of a field as file bytes. When the file's code page cannot hold it, the user is told
// which field it was (`what`, as the message names it), the field gets the focus back and
// nothing is returned.
std::optional<std::string> FieldFileText(Prompts& prompts, QWidget* dialog, QLineEdit* edit,
                                         const QString& what, Refocus how = Refocus::SelectAll);
// The same for the typed or chosen text of an editable box, which gets the focus alone.
std::optional<std::string> FieldFileText(Prompts& prompts, QWidget* dialog, QComboBox* box,
                                         const QString& what);

// A new master password rated "very weak" is kept only when the user says so, once asked. True
// when the password in `field` is stronger or the user answered Yes; otherwise the field gets
// the focus with its text selected, to be typed over.
bool ConfirmMasterPassword(Prompts& prompts, QWidget* dialog, QLineEdit* field);
inline const QString kVeryWeakPasswordQuestion = QStringLiteral(
    "This password is very weak: whoever gets a copy of the file could guess it in moments.\n\n"
    "Use it anyway?");

// A hint question is kept only with its answer, or it would offer a recovery that cannot work.
// True when `question` is empty (or blank) or `answer` is not; otherwise the user is told and
// the answer field gets the focus.
bool CheckHintAnswered(Prompts& prompts, QWidget* dialog, const std::string& question,
                       const std::string& answer, QLineEdit* answerField);
inline const QString kHintWithoutAnswerMessage = QStringLiteral(
    "Please enter the answer to the hint question. A question without an answer cannot recover "
    "the password.");

}  // namespace quillock
