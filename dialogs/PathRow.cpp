// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PathRow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace quillock {

PathRow PathRow::Make(QWidget* parent, const char* editName, const QString& placeholder,
                      const QString& buttonText, const char* buttonName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(editName);
    // The file dialog behind the button has checked whatever path arrives here.
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 50);

    auto* browse = new QPushButton(buttonText, parent);
    browse->setObjectName(buttonName);
    // Enter in the dialog means OK, never Browse.
    browse->setAutoDefault(false);

    auto* layout = new QHBoxLayout;
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    return {edit, browse, layout};
}

void PathRow::ShowPath(QLineEdit* edit, const QString& path) {
    edit->setText(path);
    edit->setToolTip(path);
    edit->setCursorPosition(0);
}

}  // namespace quillock
