// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

namespace quillock {

// The OK and Cancel buttons every dialog of the program ends with, wired to accept and reject.
// `okText` names the accepting button where the dialog says what it does ("Import", "Merge").
// The buttons are named "ok" and "cancel" for tests and themes to find.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog,
                                      const QString& okText = QStringLiteral("OK"));

}  // namespace quillock
