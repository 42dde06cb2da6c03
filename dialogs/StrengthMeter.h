// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include "store/PasswordStrength.h"

class QLabel;
class QProgressBar;

namespace quillock {

// How hard a password is to guess, as a bar coloured from red to green and the rating's name
// beside it ("very weak" to "very strong"). The generator shows it for the password it made,
// and the dialogs that choose a master password show it while the user types.
class StrengthMeter : public QWidget {
    Q_OBJECT
  public:
    explicit StrengthMeter(QWidget* parent = nullptr);

    // Rates `password`; an empty one empties the meter.
    void Show(const QString& password);
    // The rating shown, for a password that was given.
    PasswordStrength::Rating rating() const { return m_rating; }

  private:
    QProgressBar* m_bar;
    QLabel* m_label;
    PasswordStrength::Rating m_rating = PasswordStrength::Rating::VeryWeak;
};

}  // namespace quillock
