// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SecretSelectionGuard.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

#include "widgets/ClipboardService.h"

namespace quillock {
namespace {

// Overwrites the characters with zeros before emptying the string.
void Wipe(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

}  // namespace

// The edit is the parent, so the guard is destroyed with it. m_watched keeps the bare address for
// comparison in eventFilter.
SecretSelectionGuard::SecretSelectionGuard(QLineEdit* edit)
    : QObject(edit), m_edit(edit), m_watched(edit) {
    edit->installEventFilter(this);
    connect(QGuiApplication::clipboard(), &QClipboard::selectionChanged, this,
            &SecretSelectionGuard::OnSelectionChanged);
    connect(edit, &QLineEdit::editingFinished, this, &SecretSelectionGuard::Withdraw);
}

// Runs when the edit destroys its children, so an edit that is destroyed also withdraws what it
// published.
SecretSelectionGuard::~SecretSelectionGuard() {
    Withdraw();
}

// Only direct children are searched, which is where the constructor places a guard.
void SecretSelectionGuard::Protect(QLineEdit* edit) {
    if (edit != nullptr && edit->findChild<SecretSelectionGuard*>(QString(),
                                                                 Qt::FindDirectChildrenOnly) ==
                               nullptr)
        new SecretSelectionGuard(edit);
}

bool SecretSelectionGuard::eventFilter(QObject* watched, QEvent* event) {
    // Compared as a plain object: the edit may be half destroyed already (its last events come
    // from ~QWidget), when it is no QLineEdit any more.
    if (watched == m_watched && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
        Withdraw();
    return QObject::eventFilter(watched, event);
}

void SecretSelectionGuard::OnSelectionChanged() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // m_marking stops the selectionChanged that setMimeData raises below from running this again.
    if (m_marking || m_edit.isNull() || !clipboard->supportsSelection())
        return;
    const QMimeData* data = clipboard->mimeData(QClipboard::Selection);
    // A selection that already carries the hint is left as it is.
    if (data == nullptr || data->hasFormat(ClipboardService::kSecretHintFormat))
        return;
    const QString selected = m_edit->selectedText();
    // Only a selection whose text equals the edit's own selected text is taken as published by the
    // edit.
    if (selected.isEmpty() || data->text() != selected)
        return;
    // Published by the edit itself: published again, marked, in its place.
    auto* marked = new QMimeData;
    marked->setText(selected);
    marked->setData(ClipboardService::kSecretHintFormat, ClipboardService::kSecretHint);
    m_marking = true;
    clipboard->setMimeData(marked, QClipboard::Selection);
    m_marking = false;
    // The text remembered before is wiped before the new one takes its place.
    Wipe(m_published);
    m_published = selected;
}

void SecretSelectionGuard::Withdraw() {
    // Nothing published, or already withdrawn: there is nothing to clear.
    if (m_published.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The selection is cleared only while it still holds the published text, and a later selection
    // by the user is left alone. The remembered text is wiped either way.
    if (clipboard->supportsSelection() && clipboard->text(QClipboard::Selection) == m_published)
        clipboard->clear(QClipboard::Selection);
    Wipe(m_published);
}

}  // namespace quillock
