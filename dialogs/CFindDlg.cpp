// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CFindDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/CGuiButton.h"
#include "widgets/DialogTheme.h"

namespace quillock {

// Builds the modeless Find dialog and turns its buttons into signals. The constructor lays out the
// search text, the notes check box, two radio buttons in a group box for where to start, and a
// message line. Find Next is the default button, so Enter in the text field runs a search. The
// accessors read and set those widgets for the receiver of findNext, which writes its outcome back
// through SetMessage. accept and reject are overridden so that Find Next never closes the dialog,
// and Cancel hides it only after emitting cancelled.
CFindDlg::CFindDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(QStringLiteral("Find"));
    // Modeless, so the user can keep working in the main window between searches.
    setModal(false);

    m_pFindEdit = new QLineEdit(this);
    m_pFindEdit->setObjectName(QStringLiteral("findText"));
    m_pFindEdit->setMinimumWidth(m_pFindEdit->fontMetrics().averageCharWidth() * 34);
    // The underlined letters of the label, the check box and the radio buttons keep clear of
    // the F and C of the buttons' captions under Office 2003.
    auto* findLabel = new QLabel(QStringLiteral("Find &what"), this);
    findLabel->setBuddy(m_pFindEdit);

    m_pSearchNotes = new QCheckBox(QStringLiteral("Search in &Notes"), this);
    m_pSearchNotes->setObjectName(QStringLiteral("searchNotes"));

    auto* startGroup = new QGroupBox(QStringLiteral("Start search from"), this);
    m_pCurrentSelection = new QRadioButton(QStringLiteral("Current &Selection"), startGroup);
    m_pCurrentSelection->setObjectName(QStringLiteral("currentSelection"));
    m_pStartOfDocument = new QRadioButton(QStringLiteral("Start of the &Document"), startGroup);
    m_pStartOfDocument->setObjectName(QStringLiteral("startOfDocument"));
    // The two radio buttons share a parent, so Qt makes them exclusive. One is checked at the
    // start, so the starting point is never undecided.
    m_pCurrentSelection->setChecked(true);
    auto* startLayout = new QHBoxLayout(startGroup);
    startLayout->addWidget(m_pCurrentSelection);
    startLayout->addWidget(m_pStartOfDocument);
    startLayout->addStretch(1);

    m_pMessage = new QLabel(this);
    m_pMessage->setObjectName(QStringLiteral("message"));
    m_pMessage->setAlignment(Qt::AlignCenter);
    m_pMessage->setWordWrap(true);
    // Two lines' room, so a long message does not make the dialog jump.
    m_pMessage->setMinimumHeight(m_pMessage->fontMetrics().lineSpacing() * 2 + 4);

    m_pFindNext = new CGuiButton(QStringLiteral("Find Next"), QStringLiteral("&Find Next"), this);
    m_pFindNext->setObjectName(QStringLiteral("findNext"));
    // As the default button, Find Next is clicked by Enter anywhere in the dialog, the text field
    // included.
    m_pFindNext->setDefault(true);
    m_pCancel = new CGuiButton(QStringLiteral("Cancel"), QStringLiteral("&Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("cancel"));
    // Both buttons go through the overridden accept and reject, so Enter and Esc behave exactly
    // like the clicks.
    connect(m_pFindNext, &QPushButton::clicked, this, &CFindDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CFindDlg::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_pFindEdit, 0, 1);
    grid->addWidget(m_pSearchNotes, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_pFindNext);
    buttons->addWidget(m_pCancel);
    buttons->addStretch(1);
    // The button column spans both rows at column 2, beside the text field and the check box.
    grid->addLayout(buttons, 0, 2, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(startGroup);
    layout->addWidget(m_pMessage);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ApplyDialogTheme(this);
}

void CFindDlg::OpenWith(const QString& text) {
    SetFindText(text);
    // Clears the previous search's outcome, so an old message is never shown against a new text.
    SetMessage(QString());
    // The theme may have changed since the dialog was last shown.
    ApplyDialogTheme(this);
    show();
    // raise and activateWindow bring to the front a dialog that is already open behind other
    // windows, which show alone does not do.
    raise();
    activateWindow();
    m_pFindEdit->setFocus();
}

QString CFindDlg::FindText() const {
    return m_pFindEdit->text();
}

void CFindDlg::SetFindText(const QString& text) {
    m_pFindEdit->setText(text);
}

QString CFindDlg::Message() const {
    return m_pMessage->text();
}

void CFindDlg::SetMessage(const QString& message) {
    m_pMessage->setText(message);
}

bool CFindDlg::SearchNotes() const {
    return m_pSearchNotes->isChecked();
}

void CFindDlg::SetSearchNotes(bool searchNotes) {
    m_pSearchNotes->setChecked(searchNotes);
}

bool CFindDlg::FromCurrentSelection() const {
    return m_pCurrentSelection->isChecked();
}

// Checking one radio button unchecks the other, so setting true on the chosen one is enough.
void CFindDlg::SetFromCurrentSelection(bool fromCurrent) {
    (fromCurrent ? m_pCurrentSelection : m_pStartOfDocument)->setChecked(true);
}

void CFindDlg::accept() {
    // QDialog::accept is not called, so the dialog stays visible. The options are read at the
    // moment of each click.
    emit findNext(FindText(), SearchNotes(), FromCurrentSelection());
    // Every further Find Next goes on from the match just shown.
    SetFromCurrentSelection(true);
}

void CFindDlg::reject() {
    // Emitted before QDialog::reject hides the dialog.
    emit cancelled();
    QDialog::reject();
}

}  // namespace quillock
