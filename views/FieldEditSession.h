// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QFont;
class QRect;
class QWidget;

namespace quillock {

class CInPlaceEdit;
class FieldListModel;
class Prompts;

// One in-place edit of a value in the field list: opens the editor over a value cell with the
// field's whole value, hands what was typed to the model when the editor is left, and closes
// it. A value left untouched goes back byte for byte; an emptied editor keeps the old value;
// text the code page cannot hold is refused with a message that offers to seal the file, and
// the editor stays open with the text, so nothing typed is lost.
class FieldEditSession : public QObject {
    Q_OBJECT
  public:
    // `list` is the pane: the editor's key filter, the parent of the refusal message, and where
    // the focus returns when the editor goes. The editor itself is a child of `viewport`. The
    // session must go before either of them.
    FieldEditSession(FieldListModel& model, QWidget& list, QWidget& viewport);
    ~FieldEditSession() override;

    void SetPrompts(Prompts* prompts) { m_prompts = prompts; }
    // Seals the open file for a value it cannot hold; true when the file is sealed afterwards.
    void SetSealOffer(std::function<bool()> offer) { m_sealOffer = std::move(offer); }

    // Opens an editor on the value of `row` over `cell`, with all of its text selected (not
    // while an editor holds a refused text).
    void Open(int row, const QRect& cell, const QFont& font);
    // Closes the editor; with `store` false its text is thrown away. With `store` true, a text
    // the file cannot hold keeps the editor open with it; returns whether the editor closed.
    bool Close(bool store);

    // Whether the open editor holds a text the file refused: it stays until the user changes
    // the text or leaves it with Escape.
    bool HoldsRefusedText() const { return m_edit && m_refused; }
    // The open editor, or null.
    CInPlaceEdit* Editor() const { return m_edit.data(); }
    void Place(const QRect& cell);
    void SetFont(const QFont& font);

  private:
    void OnFocusLost(CInPlaceEdit* edit, const QString& text, Qt::FocusReason reason);
    // Hands the text to the model; false when the file cannot hold it.
    bool Commit(const QString& text);
    // Tells the user which character of `text` the file cannot hold, offering to seal the file;
    // true when it is sealed now.
    bool OfferToSeal(const QString& text);

    FieldListModel& m_model;
    QWidget& m_list;
    QWidget& m_viewport;
    Prompts* m_prompts = nullptr;
    std::function<bool()> m_sealOffer;

    QPointer<CInPlaceEdit> m_edit;
    int m_row = 0;
    // What the editor opened with, so an untouched value goes back byte for byte.
    QString m_startText;
    std::string m_startBytes;
    // The text last handed over, so leaving the editor twice stores (or refuses) it once.
    std::optional<QString> m_offered;
    // Whether that text was refused.
    bool m_refused = false;
};

}  // namespace quillock
