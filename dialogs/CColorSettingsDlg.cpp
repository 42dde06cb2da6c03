// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CColorSettingsDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/Prompts.h"
#include "widgets/CColorSwatch.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"

namespace quillock {

namespace {

// Shows three colour swatches for the tree's root, categories and items, and converts between
// QColor and the file's 0x00BBGGRR colour values. The constructor builds one labelled swatch per
// kRows entry and stores it in m_swatches at the index that the Kind enum names. It fills them
// with the FileSettings defaults. Callers then pass the file's own colours to SetColours and read
// the results back through Colour after OK. A swatch click goes through ChooseColour to Prompts,
// which may replace that swatch's colour.
struct SwatchRow {
    const char* objectName;
    const char* label;
    const char* accessibleName;
};

// Top to bottom, in the order of CColorSettingsDlg::Kind.
constexpr std::array<SwatchRow, 3> kRows{{
    {"rootColour", "&Root:", "Text colour of the root"},
    {"categoryColour", "&Categories:", "Text colour of categories"},
    {"itemColour", "&Items:", "Text colour of items"},
}};

// Red is the low byte. For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor ToQColor(ColorRef colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

ColorRef ToColorRef(const QColor& colour) {
    // toRgb comes first, so a colour held in another spec such as HSV still yields its red, green
    // and blue bytes. Alpha is dropped.
    const QColor rgb = colour.toRgb();
    return static_cast<ColorRef>(rgb.red()) | (static_cast<ColorRef>(rgb.green()) << 8) |
           (static_cast<ColorRef>(rgb.blue()) << 16);
}

}  // namespace

CColorSettingsDlg::CColorSettingsDlg(Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Color Settings"));

    auto* intro = new QLabel(
        QStringLiteral("Text colours of the category tree in this file. Click a colour to change "
                       "it."),
        this);
    intro->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(intro);
    for (int i = 0; i < static_cast<int>(kRows.size()); ++i) {
        // The loop index doubles as the Kind, which holds only while kRows stays in enum order.
        const auto kind = static_cast<Kind>(i);
        auto* swatch = new CColorSwatch(this);
        swatch->setObjectName(QLatin1StringView(kRows[i].objectName));
        swatch->setAccessibleName(QString::fromUtf8(kRows[i].accessibleName));
        // kind is captured by value, so each swatch opens the chooser for its own row.
        connect(swatch, &CColorSwatch::clicked, this, [this, kind] { ChooseColour(kind); });
        auto* label = new QLabel(QString::fromUtf8(kRows[i].label), this);
        // The buddy lets the label's mnemonic, such as Alt+R, move focus to the swatch.
        label->setBuddy(swatch);
        form->addRow(label, swatch);
        m_swatches[i] = swatch;
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    SetColours(FileSettings::kRootColour, FileSettings::kCategoryColour, FileSettings::kItemColour);
    m_swatches[kRoot]->setFocus();
    ApplyDialogTheme(this);
}

void CColorSettingsDlg::SetColours(ColorRef root, ColorRef category, ColorRef item) {
    m_swatches[kRoot]->SetColour(ToQColor(root));
    m_swatches[kCategory]->SetColour(ToQColor(category));
    m_swatches[kItem]->SetColour(ToQColor(item));
}

ColorRef CColorSettingsDlg::Colour(Kind kind) const {
    return ToColorRef(m_swatches[kind]->Colour());
}

void CColorSettingsDlg::ChooseColour(Kind kind) {
    // An empty optional, as when the chooser is cancelled, leaves the swatch as it was.
    if (const std::optional<QColor> chosen =
            m_prompts.ChooseColor(this, m_swatches[kind]->Colour()))
        m_swatches[kind]->SetColour(*chosen);
}

}  // namespace quillock
