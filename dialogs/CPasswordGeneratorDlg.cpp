// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CPasswordGeneratorDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <stdexcept>

#include "dialogs/Prompts.h"
#include "dialogs/StrengthMeter.h"
#include "widgets/CGuiButton.h"
#include "widgets/ClipboardService.h"
#include "widgets/DialogTheme.h"

namespace quillock {
namespace {

// Builds a password from option controls: five character-group checkboxes, a length, and a string
// the result must contain. options() reads the controls into a PasswordGenerator::Options and
// SetOptions writes one back. Changes to the groups or to the contains text refresh a label with
// the minimum length those options need. Generate checks the options with PasswordGenerator::Check
// before generating, Copy sends the box's text to the clipboard service, and the strength meter
// follows the password box. Enter is handled in keyPressEvent: it clicks a focused button or runs
// accept, which refuses a length outside 0 to kMaxLength.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

CGuiButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new CGuiButton(caption, QString(), parent);
    button->setObjectName(name);
    // Enter belongs to the dialog (see keyPressEvent), not to a default button.
    button->setAutoDefault(false);
    button->ShowText(true);
    // The drawn style pads its caption more than the plain one measures for.
    QString shown = caption;
    // Ampersands mark mnemonics and are not drawn, so they are dropped before measuring. For
    // example, "&Close" is measured as "Close", and 24 pixels are added to that width.
    shown.remove(QLatin1Char('&'));
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(shown) + 24);
    return button;
}

// Stretches on both sides keep the widget in the middle of its row.
QHBoxLayout* Centred(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

}  // namespace

CPasswordGeneratorDlg::CPasswordGeneratorDlg(Prompts& prompts, ClipboardService& clipboard,
                                             QWidget* parent)
    : QDialog(parent), m_prompts(prompts), m_clipboard(clipboard) {
    setWindowTitle(QStringLiteral("Password Generator"));
    // A default-constructed Options supplies the starting length shown below.
    const PasswordGenerator::Options defaults;

    auto* frame = new QGroupBox(QStringLiteral("Password Generator"), this);
    auto* criteria = new QLabel(QStringLiteral("Include below criteria"), frame);

    auto* groups = new QVBoxLayout;
    // Indents the group boxes by four average character widths.
    groups->setContentsMargins(fontMetrics().averageCharWidth() * 4, 0, 0, 0);
    groups->addWidget(
        MakeGroupBox(Group::LowerCase, QStringLiteral("&a to z"), "lowerCase", frame));
    groups->addWidget(
        MakeGroupBox(Group::UpperCase, QStringLiteral("A to &Z"), "upperCase", frame));
    groups->addWidget(MakeGroupBox(Group::Digits, QStringLiteral("&0 to 9"), "digits", frame));
    groups->addWidget(MakeGroupBox(
        Group::Special, QStringLiteral("&Special Characters (!@&&* etc.,)"), "special", frame));
    groups->addWidget(MakeGroupBox(Group::Space, QStringLiteral("&Include Space"), "space", frame));

    auto* lengthLabel = new QLabel(QStringLiteral("Total &Length of Password Generated"), frame);
    m_pLengthEdit = new QLineEdit(QString::number(defaults.length), frame);
    m_pLengthEdit->setObjectName("length");
    m_pLengthEdit->setFixedWidth(fontMetrics().averageCharWidth() * 10);
    lengthLabel->setBuddy(m_pLengthEdit);
    m_pMinimumLabel = new QLabel(frame);
    m_pMinimumLabel->setObjectName("minimumLength");

    auto* containsLabel = new QLabel(QStringLiteral("Con&tains the string"), frame);
    m_pContainsEdit = new QLineEdit(frame);
    m_pContainsEdit->setObjectName("contains");
    containsLabel->setBuddy(m_pContainsEdit);

    m_pGenerateButton = MakeButton(QStringLiteral("&Generate"), "generate", frame);

    auto* passwordLabel = new QLabel(QStringLiteral("Generated &Password"), frame);
    m_pPasswordEdit = new QLineEdit(frame);
    m_pPasswordEdit->setObjectName("password");
    m_pPasswordEdit->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
    passwordLabel->setBuddy(m_pPasswordEdit);
    m_pCopyButton = MakeButton(QStringLiteral("C&opy to Clipboard"), "copy", frame);

    m_strengthMeter = new StrengthMeter(frame);

    m_pCloseButton = MakeButton(QStringLiteral("&Close"), "close", this);

    auto* fields = new QGridLayout;
    fields->addWidget(lengthLabel, 0, 0);
    fields->addWidget(m_pLengthEdit, 0, 1);
    fields->addWidget(m_pMinimumLabel, 0, 2);
    fields->addWidget(containsLabel, 1, 0);
    fields->addWidget(m_pContainsEdit, 1, 1, 1, 2);
    fields->setColumnStretch(2, 1);

    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_pPasswordEdit, 1);
    passwordRow->addWidget(m_pCopyButton);

    auto* inside = new QVBoxLayout(frame);
    inside->addWidget(criteria);
    inside->addLayout(groups);
    inside->addLayout(fields);
    inside->addLayout(Centred(m_pGenerateButton));
    inside->addWidget(passwordLabel);
    inside->addLayout(passwordRow);
    inside->addWidget(m_strengthMeter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(Centred(m_pCloseButton));
    // SetFixedSize keeps the dialog at exactly its layout's size hint, so the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Chains the tab order from the first group box to Close in visual order. This relies on the
    // MakeGroupBox calls above having filled every slot of m_groupBoxes.
    QWidget* previous = nullptr;
    for (QWidget* next : std::initializer_list<QWidget*>{
             m_groupBoxes[0], m_groupBoxes[1], m_groupBoxes[2], m_groupBoxes[3], m_groupBoxes[4],
             m_pLengthEdit, m_pContainsEdit, m_pGenerateButton, m_pPasswordEdit, m_pCopyButton,
             m_pCloseButton}) {
        if (previous != nullptr)
            setTabOrder(previous, next);
        previous = next;
    }

    // Editing the contains text can change the minimum length, so the label is refreshed; the
    // returned number is not needed here.
    connect(m_pContainsEdit, &QLineEdit::textChanged, this, [this] { MinimumLength(); });
    connect(m_pGenerateButton, &QPushButton::clicked, this, &CPasswordGeneratorDlg::OnGenerate);
    connect(m_pCopyButton, &QPushButton::clicked, this, &CPasswordGeneratorDlg::OnCopy);
    connect(m_pCloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pPasswordEdit, &QLineEdit::textChanged, this, &CPasswordGeneratorDlg::UpdateStrength);

    // Sets the minimum-length label and the meter for the starting state.
    MinimumLength();
    UpdateStrength();
    // Enter or Space generates at once.
    m_pGenerateButton->setFocus();
    ApplyDialogTheme(this);
}

QCheckBox* CPasswordGeneratorDlg::MakeGroupBox(Group group, const QString& text, const char* name,
                                               QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    // Each box starts ticked exactly when the default Options selects its group.
    box->setChecked(PasswordGenerator::Options().Selects(group));
    // clicked, not toggled: the guard below selects a box again without running itself.
    connect(box, &QCheckBox::clicked, this,
            [this, group](bool checked) { OnGroupClicked(group, checked); });
    // The slot index is the group's enum value, which options() and SetOptions rely on when they
    // cast an index back to a Group.
    m_groupBoxes[static_cast<std::size_t>(group)] = box;
    return box;
}

PasswordGenerator::Options CPasswordGeneratorDlg::options() const {
    PasswordGenerator::Options options;
    for (std::size_t i = 0; i < m_groupBoxes.size(); ++i)
        options.Select(static_cast<Group>(i), m_groupBoxes[i]->isChecked());
    const QByteArray contains = m_pContainsEdit->text().toUtf8();
    options.contains.assign(contains.constData(), static_cast<std::size_t>(contains.size()));
    bool isNumber = false;
    // Trimmed, so spaces around the number are accepted. Text that is not an integer becomes -1,
    // which accept refuses as out of range.
    const int length = m_pLengthEdit->text().trimmed().toInt(&isNumber);
    options.length = isNumber ? length : -1;
    return options;
}

void CPasswordGeneratorDlg::SetOptions(const PasswordGenerator::Options& options) {
    for (std::size_t i = 0; i < m_groupBoxes.size(); ++i)
        m_groupBoxes[i]->setChecked(options.Selects(static_cast<Group>(i)));
    m_pLengthEdit->setText(QString::number(options.length));
    m_pContainsEdit->setText(FromUtf8(options.contains));
    // setChecked does not emit clicked, so the label is refreshed by hand here.
    MinimumLength();
}

void CPasswordGeneratorDlg::OnGroupClicked(Group group, bool checked) {
    // Unticking the last ticked group is refused: the user is told and the box is ticked again.
    // For example, unticking Digits when no other group is ticked leaves Digits ticked.
    if (!checked && options().GroupCount() == 0) {
        m_prompts.Inform(this, FromUtf8(PasswordGenerator::kNoGroupMessage));
        m_groupBoxes[static_cast<std::size_t>(group)]->setChecked(true);
    }
    MinimumLength();
}

// Refreshes the label and returns the minimum length for the options as the controls hold them
// now.
int CPasswordGeneratorDlg::MinimumLength() {
    const PasswordGenerator::Options current = options();
    m_pMinimumLabel->setText(FromUtf8(PasswordGenerator::MinimumLengthLabel(current)));
    return PasswordGenerator::MinimumLength(current);
}

void CPasswordGeneratorDlg::OnGenerate() {
    // Refreshed first, so the label matches the options about to be checked.
    MinimumLength();
    const PasswordGenerator::Options current = options();
    if (const auto refusal = PasswordGenerator::Check(current)) {
        m_prompts.Inform(this, FromUtf8(refusal->message));
        // For every refusal except a missing group, the length is the field to correct, so it is
        // focused and selected.
        if (refusal->reason != PasswordGenerator::Refusal::Reason::NoGroup) {
            m_pLengthEdit->setFocus();
            m_pLengthEdit->selectAll();
        }
        return;
    }
    try {
        PasswordGenerator generator;
        m_pPasswordEdit->setText(FromUtf8(generator.Generate(current)));
    } catch (const std::exception& error) {
        // Only a missing system random source gets here; Check has ruled out the rest.
        m_prompts.Stop(this, QStringLiteral("No password could be generated: %1.")
                                 .arg(QString::fromLocal8Bit(error.what())));
    }
}

void CPasswordGeneratorDlg::OnCopy() {
    // What the box holds now, the user's own changes included.
    m_pPasswordEdit->selectAll();
    m_clipboard.Copy(m_pPasswordEdit->text());
}

void CPasswordGeneratorDlg::UpdateStrength() {
    // Runs on every text change of the password box, including the text Generate puts there.
    m_strengthMeter->Show(m_pPasswordEdit->text());
}

void CPasswordGeneratorDlg::accept() {
    // OK checks what the controls hold before the dialog closes; only the total length has a
    // rule of its own.
    const int length = options().length;
    // For example, an empty or non-numeric length reads as -1 and is refused here, while a length
    // of 0 passes.
    if (length < 0 || length > PasswordGenerator::kMaxLength) {
        m_prompts.Inform(this, FromUtf8(PasswordGenerator::LengthRangeMessage()));
        m_pLengthEdit->setFocus();
        m_pLengthEdit->selectAll();
        return;
    }
    QDialog::accept();
}

void CPasswordGeneratorDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter key carries KeypadModifier, so that modifier alone still counts as plain.
    // Any other modifier leaves the key to the base class.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        // On a button Enter presses it; anywhere else it is the dialog's OK.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            accept();
        return;
    }
    // All other keys, Escape included, get QDialog's usual handling.
    QDialog::keyPressEvent(event);
}

}  // namespace quillock
