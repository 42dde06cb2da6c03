// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <string>

#include "store/SecretString.h"

class QLabel;
class QLineEdit;

namespace quillock {

class Prompts;

// "Set Up One-Time Code": takes the settings of a time-based one-time code, as an
// "otpauth://totp/..." address or as the bare base32 secret a site shows beside its QR code,
// shows the code they give now, and on OK hands them back as one address in plain ASCII. A
// secret alone gets the usual settings (SHA1, 6 digits, 30 seconds) and the item's title as
// its label. What cannot be read is explained and the dialog stays open.
class COneTimeCodeDlg : public QDialog {
    Q_OBJECT
  public:
    COneTimeCodeDlg(Prompts& prompts, QString itemTitle, QWidget* parent = nullptr);

    // Fills in the settings the item has now.
    void SetText(const QString& text);
    // The address chosen; empty until OK.
    const std::string& Address() const { return m_address.str(); }

    void accept() override;

  private:
    void UpdatePreview();

    Prompts& m_prompts;
    QString m_itemTitle;
    QLineEdit* m_edit;
    QLabel* m_preview;
    SecretString m_address;
};

}  // namespace quillock
