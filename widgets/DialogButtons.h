// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;
class QDialogButtonBox;

namespace quillock {

// The OK and Cancel buttons every dialog of the program ends with, wired to accept and reject.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);

}  // namespace quillock
