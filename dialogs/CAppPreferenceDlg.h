// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;

namespace quillock {

class AppSettings;

// "Application Preference": whether an idle open file is closed, after how many minutes of
// inactivity, and whether it is also closed when the screen locks; whether new files are
// sealed; and whether the open file is saved after every change. OK writes the choice to the
// settings; Cancel leaves everything as it was.
class CAppPreferenceDlg : public QDialog {
    Q_OBJECT
  public:
    // Without settings the choice is only kept in the dialog.
    explicit CAppPreferenceDlg(AppSettings* settings, QWidget* parent = nullptr);

    // The values shown when the dialog opens: the switch, the minutes as stored, and the lock
    // switch.
    void SetTimeout(int enabled, int minutes);
    void SetCloseOnLock(bool close);

    // After OK: what was chosen, the minutes as typed (a value below the minimum is kept; the
    // idle check raises it).
    int timeoutEnabled() const { return m_bTimeoutEnabled; }
    int timeoutMinutes() const { return m_nTimeoutMinutes; }
    bool closeOnLock() const { return m_bCloseOnLock; }

    // The leading decimal digits of `text`, after any blanks; 0 when there are none.
    static int ParseMinutes(const QString& text);

    void accept() override;

  private:
    AppSettings* m_settings;
    int m_bTimeoutEnabled = 1;
    int m_nTimeoutMinutes = 5;
    bool m_bCloseOnLock = true;

    QCheckBox* m_pEnableBox;
    QComboBox* m_pMinutesBox;
    QCheckBox* m_pLockBox;
    QCheckBox* m_pSealBox;
    QCheckBox* m_autoSaveBox;
};

}  // namespace quillock
