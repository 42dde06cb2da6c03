// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CPreferencesDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/Prompts.h"
#include "widgets/CGuiButton.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"

namespace quillock {

namespace {

// The texts of one font row: object name, label with its mnemonic, and the name screen readers
// read.
struct PaneRow {
    const char* objectName;
    const char* label;
    const char* accessibleName;
};

// Top to bottom, in the order of CPreferencesDlg::Pane.
constexpr std::array<PaneRow, 3> kRows{{
    {"treeFont", "Category &tree:", "Font of the category tree"},
    {"listFont", "&Field list:", "Font of the field list"},
    {"notesFont", "&Notes:", "Font of the notes"},
}};

// "DejaVu Sans, 10 pt, bold italic": what a font button shows.
QString Describe(const QFont& font) {
    QString text = font.family();
    // A font set in pixels has no point size, so it reads e.g. "Arial, 12 px" instead.
    if (font.pointSize() > 0)
        text += QStringLiteral(", %1 pt").arg(font.pointSize());
    else if (font.pixelSize() > 0)
        text += QStringLiteral(", %1 px").arg(font.pixelSize());
    QStringList style;
    if (font.bold())
        style << QStringLiteral("bold");
    if (font.italic())
        style << QStringLiteral("italic");
    if (!style.isEmpty())
        text += QStringLiteral(", ") + style.join(QLatin1Char(' '));
    return text;
}

}  // namespace

CPreferencesDlg::CPreferencesDlg(Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Preferences"));

    auto* intro = new QLabel(QStringLiteral("Choose the font of each pane of the window."), this);
    auto* form = new QFormLayout;
    form->addRow(intro);
    // The index is cast to Pane, so kRows, m_buttons and m_fonts must all keep the order of the
    // Pane enum.
    for (int i = 0; i < static_cast<int>(kRows.size()); ++i) {
        const auto pane = static_cast<Pane>(i);
        auto* button = new CGuiButton(this);
        button->setObjectName(QLatin1StringView(kRows[i].objectName));
        button->setAccessibleName(QString::fromUtf8(kRows[i].accessibleName));
        button->setAutoDefault(false);
        // Wide enough for about 36 average characters, so the description rarely changes the
        // button's size.
        button->setMinimumWidth(button->fontMetrics().averageCharWidth() * 36);
        // Each button's lambda captures its own pane by value, so every row opens the chooser for
        // its own record.
        connect(button, &QPushButton::clicked, this, [this, pane] { ChooseFont(pane); });
        auto* label = new QLabel(QString::fromUtf8(kRows[i].label), this);
        label->setBuddy(button);
        form->addRow(label, button);
        m_buttons[i] = button;
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Captions are set here from the records as constructed; SetFonts shows them again once the
    // caller's records arrive.
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
        ShowChoice(static_cast<Pane>(i));
    m_buttons[kTree]->setFocus();
    ApplyDialogTheme(this);
}

void CPreferencesDlg::SetFonts(const LOGFONTA& tree, const LOGFONTA& list, const LOGFONTA& notes) {
    m_fonts = {tree, list, notes};
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
        ShowChoice(static_cast<Pane>(i));
}

void CPreferencesDlg::ChooseFont(Pane pane) {
    // The window's own font() is passed as the basis from which the record is turned into a QFont.
    const QFont current = FontFromLogFont(m_fonts[pane], font());
    // An empty optional, as when the chooser is cancelled, leaves the record and the button
    // unchanged.
    if (const std::optional<QFont> chosen = m_prompts.ChooseFont(this, current)) {
        m_fonts[pane] = LogFontFromFont(*chosen);
        ShowChoice(pane);
    }
}

void CPreferencesDlg::ShowChoice(Pane pane) {
    const QFont shown = FontFromLogFont(m_fonts[pane], font());
    // Caption and tooltip get the same text, built from the record as it is now.
    m_buttons[pane]->SetCaption(Describe(shown));
    m_buttons[pane]->setToolTip(Describe(shown));
}

}  // namespace quillock
