#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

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
// text the code page cannot hold is refused with a message.
class FieldEditSession : public QObject {
    Q_OBJECT
  public:
    // `list` is the pane: the editor's key filter, the parent of the refusal message, and where
    // the focus returns when the editor goes. The editor itself is a child of `viewport`. The
    // session must go before either of them.
    FieldEditSession(FieldListModel& model, QWidget& list, QWidget& viewport);
    ~FieldEditSession() override;

    void SetPrompts(Prompts* prompts) { m_prompts = prompts; }

    // Opens an editor on the value of `row` over `cell`, with all of its text selected.
    void Open(int row, const QRect& cell, const QFont& font);
    // Closes the editor; with `store` false its text is thrown away.
    void Close(bool store);

    // The open editor, or null.
    CInPlaceEdit* Editor() const { return m_edit.data(); }
    void Place(const QRect& cell);
    void SetFont(const QFont& font);

  private:
    void OnFocusLost(CInPlaceEdit* edit, const QString& text, Qt::FocusReason reason);
    void Commit(const QString& text);

    FieldListModel& m_model;
    QWidget& m_list;
    QWidget& m_viewport;
    Prompts* m_prompts = nullptr;

    QPointer<CInPlaceEdit> m_edit;
    int m_row = 0;
    // What the editor opened with, so an untouched value goes back byte for byte.
    QString m_startText;
    std::string m_startBytes;
    // The text last handed over, so leaving the editor twice stores (or refuses) it once.
    std::optional<QString> m_offered;
};

}  // namespace quillock
