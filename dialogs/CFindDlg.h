// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace quillock {

class CGuiButton;

// "Find": the modeless dialog of the find box. It knows nothing of the records: Find Next hands
// the text and the options out through findNext, whose receiver searches and puts the outcome
// on the message line; Cancel, Esc and the close box hide it and say so through cancelled. It is
// made once and shown again for every search that the find box starts.
class CFindDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CFindDlg(QWidget* parent = nullptr);

    // Shows the dialog for a new search: `text` as typed, no message, the current display style,
    // and raises it to the front.
    void OpenWith(const QString& text);

    QString FindText() const;
    void SetFindText(const QString& text);
    QString Message() const;
    void SetMessage(const QString& message);
    bool SearchNotes() const;
    void SetSearchNotes(bool searchNotes);
    // "Current Selection" (true) or "Start of the Document" (false).
    bool FromCurrentSelection() const;
    void SetFromCurrentSelection(bool fromCurrent);

    CGuiButton* FindNextButton() const { return m_pFindNext; }
    CGuiButton* CancelButton() const { return m_pCancel; }

    // Find Next (the button, or Enter): one search step; the dialog stays open.
    void accept() override;
    // Cancel, Esc or the close box: the dialog hides and is kept for the next search.
    void reject() override;

  signals:
    void findNext(const QString& text, bool searchNotes, bool fromCurrent);
    void cancelled();

  private:
    QLineEdit* m_pFindEdit;
    QCheckBox* m_pSearchNotes;
    QRadioButton* m_pCurrentSelection;
    QRadioButton* m_pStartOfDocument;
    QLabel* m_pMessage;
    CGuiButton* m_pFindNext;
    CGuiButton* m_pCancel;
};

}  // namespace quillock
