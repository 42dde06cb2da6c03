// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CAboutDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <QtGlobal>

#include "widgets/DialogTheme.h"
#include "widgets/ImageStrips.h"

#ifndef QUILLOCK_VERSION
#error "the build passes the program's version as QUILLOCK_VERSION"
#endif

namespace quillock {

namespace {

// Quillock is free software; the box says so and where the terms are.
const char kLicence[] =
    "This program is free software: you can redistribute it and/or modify it\n"
    "under the terms of the GNU General Public License, version 3 or later.\n"
    "It comes with ABSOLUTELY NO WARRANTY.";

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Quillock"));
    setObjectName(QStringLiteral("AboutDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    // The dialog's device pixel ratio is passed along with the picture's name.
    picture->setPixmap(LoadPicture(QString::fromLatin1(pictures::kAbout), devicePixelRatio()));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setAlignment(Qt::AlignCenter);
    // arg with three strings fills %1, %2 and %3 in one pass, so a '%' inside the version or
    // licence text is not replaced again.
    m_info->setText(
        QStringLiteral("Quillock version %1\nQt version %2\n%3")
            .arg(ProgramVersion(), QString::fromLatin1(qVersion()), QString::fromLatin1(kLicence)));
    layout->addWidget(m_info);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ApplyDialogTheme(this);
}

QString CAboutDlg::ProgramVersion() {
    // QStringLiteral needs a literal, so QUILLOCK_VERSION must expand to a quoted string; the
    // #error above stops the build when it is not defined.
    return QStringLiteral(QUILLOCK_VERSION);
}

QString CAboutDlg::InfoText() const {
    return m_info->text();
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    // A press of any mouse button anywhere on the dialog closes it as accepted.
    event->accept();
    accept();
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main keyboard's key and Key_Enter the keypad's; both accept.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Esc rejects
}

}  // namespace quillock
