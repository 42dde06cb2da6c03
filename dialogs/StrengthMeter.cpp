// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/StrengthMeter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace quillock {
namespace {

// The meter's colour for each rating, from red to green.
QColor RatingColour(PasswordStrength::Rating rating) {
    // Each of the five ratings has its own colour, running from red for VeryWeak to green for
    // VeryStrong; a value outside them falls through to a default QColor below.
    switch (rating) {
        case PasswordStrength::Rating::VeryWeak:
            return QColor(0xC0, 0x1C, 0x28);
        case PasswordStrength::Rating::Weak:
            return QColor(0xE0, 0x6C, 0x00);
        case PasswordStrength::Rating::Fair:
            return QColor(0xC8, 0xA4, 0x00);
        case PasswordStrength::Rating::Strong:
            return QColor(0x5C, 0xA0, 0x2C);
        case PasswordStrength::Rating::VeryStrong:
            return QColor(0x26, 0x80, 0x2C);
    }
    return {};
}

}  // namespace

StrengthMeter::StrengthMeter(QWidget* parent) : QWidget(parent) {
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("strengthBar");
    // The bar's top is the very-strong threshold in bits, and Show clamps the estimate to it, so
    // any password at or above that threshold fills the bar.
    m_bar->setRange(0, static_cast<int>(PasswordStrength::kVeryStrongBits));
    m_bar->setTextVisible(false);
    // The bar is two thirds of a text line high, in whole pixels: a line height of 16 gives 32 / 3
    // = 10.
    m_bar->setMaximumHeight(fontMetrics().height() * 2 / 3);
    m_label = new QLabel(this);
    m_label->setObjectName("strength");
    // Room for the widest rating name is set aside, so the bar keeps its width as the name beside
    // it changes.
    m_label->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("very strong")));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_bar, 1);
    row->addWidget(m_label);
    // Starts as an empty meter: rating VeryWeak, bar at zero, no tooltip and no name.
    Show(QString());
}

void StrengthMeter::Show(const QString& password) {
    // An empty password is not estimated; the stored rating goes back to VeryWeak and the bar's
    // colour is left alone, as nothing of it shows at zero.
    if (password.isEmpty()) {
        m_rating = PasswordStrength::Rating::VeryWeak;
        m_bar->setValue(0);
        m_bar->setToolTip(QString());
        m_label->clear();
        return;
    }
    // The estimate works on UTF-8 bytes, so the text is converted first; `utf8` outlives the view
    // built over it.
    const QByteArray utf8 = password.toUtf8();
    const PasswordStrength strength =
        PasswordStrength::Estimate(std::string_view(utf8.constData(), utf8.size()));
    m_rating = strength.rating();
    // Bits are clamped first and then rounded: 37.4 bits below the top shows as 37.
    m_bar->setValue(static_cast<int>(
        std::lround(std::min(strength.bits(), PasswordStrength::kVeryStrongBits))));
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Highlight, RatingColour(strength.rating()));
    m_bar->setPalette(palette);
    // The tooltip shows the unclamped bits, so it can name more than the bar's top.
    m_bar->setToolTip(
        QStringLiteral("About %1 bits of guessing work").arg(std::lround(strength.bits())));
    const std::string_view name = strength.ratingName();
    // The name comes with its length, so it is converted by size and needs no terminator.
    m_label->setText(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace quillock
