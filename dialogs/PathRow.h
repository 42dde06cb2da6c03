// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quillock {

// A path the user chooses only through a file dialog: a read-only field showing it and the
// browse button that opens the dialog, side by side in one row. The caller connects the button.
struct PathRow {
    QLineEdit* edit;
    QPushButton* browse;
    QHBoxLayout* layout;

    static PathRow Make(QWidget* parent, const char* editName, const QString& placeholder,
                        const QString& buttonText, const char* buttonName);

    // Shows a chosen path, from its start, with the whole of it as the field's tooltip.
    static void ShowPath(QLineEdit* edit, const QString& path);
};

}  // namespace quillock
