// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FieldEditSession.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <algorithm>

#include "dialogs/Prompts.h"
#include "document/FileText.h"
#include "views/CInPlaceEdit.h"
#include "views/FieldListModel.h"
#include "views/FieldRows.h"

namespace quillock {

FieldEditSession::FieldEditSession(FieldListModel& model, QWidget& list, QWidget& viewport)
    : m_model(model), m_list(list), m_viewport(viewport) {}

FieldEditSession::~FieldEditSession() {
    // The pane ends editing before it goes, so by now there is nothing left to store; the
    // prompts may already be gone.
    Close(false);
}

void FieldEditSession::Open(int row, const QRect& cell, const QFont& font) {
    if (!Close(true))
        return;
    m_row = row;
    m_startBytes = FieldRows::EditorText(m_model.Record(), row);
    m_startText = FromFileText(m_startBytes);
    m_offered.reset();
    m_refused = false;

    auto* edit = new CInPlaceEdit(&m_viewport);
    edit->setFont(font);
    // A screen reader names the field being edited.
    edit->setAccessibleName(m_model.RowName(row));
    // Typing stays within what the editor can give back whole; a longer secret value is
    // offered in full and may stay that long.
    edit->setMaxLength(std::max<int>(FieldRows::kEditLimit, m_startText.size()));
    edit->setText(m_startText);
    edit->selectAll();
    // The list's keys work while the editor has the focus, too.
    edit->installEventFilter(&m_list);
    connect(edit, &CInPlaceEdit::focusLost, this,
            [this, edit](const QString& text, Qt::FocusReason reason) {
                OnFocusLost(edit, text, reason);
            });
    m_edit = edit;
    edit->setGeometry(cell);
    edit->show();
}

void FieldEditSession::Place(const QRect& cell) {
    if (m_edit)
        m_edit->setGeometry(cell);
}

void FieldEditSession::SetFont(const QFont& font) {
    if (m_edit)
        m_edit->setFont(font);
}

void FieldEditSession::OnFocusLost(CInPlaceEdit* edit, const QString& text,
                                   Qt::FocusReason reason) {
    if (edit != m_edit)
        return;
    // A menu or another window only borrows the focus; a click into another pane means the
    // user has left the value, so the editor goes (unless its text could not be stored).
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        Close(true);
    else
        Commit(text);
}

bool FieldEditSession::OfferToSeal(const QString& text) {
    if (!m_prompts)
        return false;
    const QString name = m_model.RowName(m_row);
    const QString message = UnstorableTextMessage(name.isEmpty() ? QStringLiteral("value") : name,
                                                  text, FromFileText(m_model.Record().title));
    if (!m_sealOffer) {
        m_prompts->Stop(&m_list, message);
        return false;
    }
    if (!m_prompts->AskYesNo(
            &m_list, message + QStringLiteral("\n\nSeal the file instead? A sealed file holds any "
                                              "character (the Windows program cannot open it). "
                                              "Otherwise the value stays in its editor to be "
                                              "changed.")))
        return false;
    return m_sealOffer();
}

bool FieldEditSession::Commit(const QString& text) {
    if (m_model.ShownNode() == nullptr)
        return true;
    if (m_offered == text)
        return !m_refused;
    m_offered = text;
    m_refused = false;
    const PasswordNode& record = m_model.Record();
    if (FieldRows::FieldText(record, FieldRows::FieldAt(record.kind, m_row)) == nullptr)
        return true;
    // Any field may be emptied (Undo brings a value back) but the title, which names the
    // record in the tree.
    if (text.isEmpty() && FieldRows::FieldAt(record.kind, m_row) == RowField::Title) {
        if (m_prompts)
            m_prompts->Stop(&m_list, QStringLiteral("A title cannot be empty. The record keeps "
                                                    "its title."));
        return true;
    }
    std::optional<std::string> bytes =
        text == m_startText ? std::optional<std::string>(m_startBytes) : ToFileText(text);
    // Sealed, the file holds the text in its new encoding.
    if (!bytes && OfferToSeal(text))
        bytes = ToFileText(text);
    if (!bytes) {
        m_refused = true;
        return false;
    }
    m_model.StoreField(m_row, *bytes);
    return true;
}

bool FieldEditSession::Close(bool store) {
    CInPlaceEdit* edit = m_edit.data();
    if (edit == nullptr)
        return true;
    // Nothing typed is thrown away: the editor stays with the text, for the user to change.
    if (store && !Commit(edit->text()))
        return false;
    m_edit = nullptr;
    disconnect(edit, nullptr, this, nullptr);
    edit->removeEventFilter(&m_list);
    // The focus comes back to the list before the editor goes, so it does not wander off to
    // the next pane.
    if (edit->hasFocus())
        m_list.setFocus(Qt::OtherFocusReason);
    edit->hide();
    edit->deleteLater();
    m_viewport.update();
    return true;
}

}  // namespace quillock
