// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>

#include "store/PasswordGenerator.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quillock {

class CGuiButton;
class ClipboardService;
class Prompts;
class StrengthMeter;

// "Password Generator": builds a password from the chosen character groups, a text it must
// contain and a total length, shows how hard it is to guess, and copies it to the clipboard
// through the clipboard service, which clears it again later. It reads and writes nothing of
// the open file. There is no OK button, yet Enter in an edit box acts as OK: the total length
// is validated and the dialog closes.
class CPasswordGeneratorDlg : public QDialog {
    Q_OBJECT
  public:
    CPasswordGeneratorDlg(Prompts& prompts, ClipboardService& clipboard, QWidget* parent = nullptr);

    // What the controls ask for. A total length that is not a number reads as -1, which the
    // generator refuses as out of range.
    PasswordGenerator::Options options() const;
    // Shows `options` in the controls in place of the defaults, to start from the last choice.
    void SetOptions(const PasswordGenerator::Options& options);

    void accept() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    using Group = PasswordGenerator::Group;

    QCheckBox* MakeGroupBox(Group group, const QString& text, const char* name, QWidget* parent);
    void OnGroupClicked(Group group, bool checked);
    // Shows the shortest total length the chosen groups and the contained text need.
    int MinimumLength();
    void OnGenerate();
    void OnCopy();
    void UpdateStrength();

    Prompts& m_prompts;
    ClipboardService& m_clipboard;
    PasswordGenerator m_generator;

    std::array<QCheckBox*, PasswordGenerator::kGroupCount> m_groupBoxes{};
    QLineEdit* m_pLengthEdit;
    QLabel* m_pMinimumLabel;
    QLineEdit* m_pContainsEdit;
    CGuiButton* m_pGenerateButton;
    QLineEdit* m_pPasswordEdit;
    CGuiButton* m_pCopyButton;
    StrengthMeter* m_strengthMeter;
    CGuiButton* m_pCloseButton;
};

}  // namespace quillock
