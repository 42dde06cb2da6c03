// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>

#include "document/LogFont.h"

namespace quillock {

class CGuiButton;
class Prompts;

// "Preferences": the fonts of the three panes, from top to bottom the category tree, the field
// list and the notes. Each row's button shows the font chosen so far and opens the font chooser
// at it; only OK hands the choices on, Cancel drops them.
class CPreferencesDlg : public QDialog {
    Q_OBJECT
  public:
    enum Pane { kTree, kList, kNotes };

    explicit CPreferencesDlg(Prompts& prompts, QWidget* parent = nullptr);

    // The records the dialog starts from; each should have a face name (the pane's own font).
    void SetFonts(const LOGFONTA& tree, const LOGFONTA& list, const LOGFONTA& notes);
    const LOGFONTA& Font(Pane pane) const { return m_fonts[pane]; }

  private:
    // Opens the font chooser at the record of `pane`; OK there replaces the record.
    void ChooseFont(Pane pane);
    void ShowChoice(Pane pane);

    Prompts& m_prompts;
    std::array<LOGFONTA, 3> m_fonts{};
    std::array<CGuiButton*, 3> m_buttons{};
};

}  // namespace quillock
