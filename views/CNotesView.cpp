// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/CNotesView.h"

#include <QFocusEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "dialogs/Prompts.h"
#include "document/FileText.h"
#include "store/CodePage.h"
#include "store/FileSession.h"
#include "store/RecordTree.h"
#include "store/SearchState.h"
#include "store/TreeNode.h"
#include "widgets/PanePalette.h"

namespace quillock {

CNotesView::CNotesView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("notesView"));
    // Text typed while no record is shown would belong to none and be lost at the next load.
    setReadOnly(true);
    KeepDarkTextOnWhite(this);
}

CNotesView::~CNotesView() {
    if (m_tree)
        m_tree->RemoveListener(this);
}

void CNotesView::SetTree(FileSession* session) {
    const RecordTree* tree = session != nullptr ? &session->Tree() : nullptr;
    if (session == m_session)
        return;
    StoreNotes();
    if (m_tree)
        m_tree->RemoveListener(this);
    m_pLoadedNode = nullptr;
    m_session = session;
    m_tree = tree;
    if (m_tree)
        m_tree->AddListener(this);
}

void CNotesView::SetPrompts(Prompts* prompts) {
    m_prompts = prompts;
}

void CNotesView::SetSearchState(const SearchState* search, const CodePage* codePage) {
    m_search = search;
    m_codePage = codePage;
}

void CNotesView::ClearSelection() {
    QTextCursor cursor = textCursor();
    cursor.setPosition(cursor.selectionStart());
    setTextCursor(cursor);
    ensureCursorVisible();
}

namespace {

// Marks a block that goes on the line of the block before it (see kMaxBlockLength). A block
// split off one by Enter gets the default state, -1: a line of its own, as the user made it.
constexpr int kContinuationBlock = 1;

}  // namespace

QString CNotesView::PaneText() const {
    if (m_continuations.empty()) {
        // The raw text keeps no-break spaces, which the plain-text form would turn into spaces.
        QString text = document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return text;
    }
    QString text;
    text.reserve(document()->characterCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin() && block.userState() != kContinuationBlock)
            text += QLatin1Char('\n');
        text += block.text();
    }
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void CNotesView::ShowText(const QString& text) {
    m_continuations.clear();
    // Where a line runs past the block length, a block break goes in every kMaxBlockLength
    // characters (never inside a surrogate pair).
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            lineStart = i + 1;
        } else if (i - lineStart == kMaxBlockLength) {
            const qsizetype cut = text[i].isLowSurrogate() ? i - 1 : i;
            m_continuations.push_back(static_cast<std::size_t>(cut));
            lineStart = cut;
        }
    }
    if (m_continuations.empty()) {
        setPlainText(text);
        return;
    }
    QString shown;
    shown.reserve(text.size() + static_cast<qsizetype>(m_continuations.size()));
    qsizetype from = 0;
    for (const std::size_t at : m_continuations) {
        shown += QStringView(text).mid(from, static_cast<qsizetype>(at) - from);
        shown += QLatin1Char('\n');
        from = static_cast<qsizetype>(at);
    }
    shown += QStringView(text).mid(from);
    setPlainText(shown);
    // Each continuation is marked, block by block, so the text goes back together as it was.
    auto next = m_continuations.begin();
    std::size_t position = 0;  // in the notes' text, where the block starts
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (next != m_continuations.end() && *next == position) {
            block.setUserState(kContinuationBlock);
            ++next;
        }
        position += static_cast<std::size_t>(block.length() - 1);
        // A real line break counts one position in the text; a continuation none.
        const QTextBlock following = block.next();
        if (following.isValid() && !(next != m_continuations.end() && *next == position))
            ++position;
    }
}

int CNotesView::PanePosition(std::size_t textPosition) const {
    const auto before = std::upper_bound(m_continuations.begin(), m_continuations.end(),
                                         textPosition) -
                        m_continuations.begin();
    return static_cast<int>(textPosition + static_cast<std::size_t>(before));
}

void CNotesView::LoadNotes(TreeNode* node) {
    // What was typed belongs to the record it was typed for.
    if (node != m_pLoadedNode)
        StoreNotes();
    if (node == nullptr || node->isTop()) {
        m_pLoadedNode = nullptr;
        setReadOnly(true);
        return;
    }
    m_pLoadedNode = node;
    setReadOnly(false);
    m_strLoadedBytes = node->record().notes;
    ShowText(FromFileText(m_strLoadedBytes));
    m_strLoadedText = PaneText();
    m_strRefusedText.clear();
    if (!SelectFoundText())
        moveCursor(QTextCursor::Start);
    ensureCursorVisible();
}

bool CNotesView::SelectFoundText() {
    if (m_search == nullptr || m_pLoadedNode == nullptr)
        return false;
    const std::optional<NotesRange> range = m_search->MarkedNotesRange(
        m_strLoadedBytes, m_codePage != nullptr ? *m_codePage : CodePage::Default());
    if (!range)
        return false;
    // The range counts a line break as one position, as the pane's document does.
    const int length = document()->characterCount() - 1;
    const auto clamp = [length](std::size_t position) {
        return static_cast<int>(std::min<std::size_t>(position, static_cast<std::size_t>(length)));
    };
    QTextCursor cursor(document());
    cursor.setPosition(clamp(static_cast<std::size_t>(PanePosition(range->begin))));
    cursor.setPosition(clamp(static_cast<std::size_t>(PanePosition(range->end))),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    return true;
}

void CNotesView::StoreNotes() {
    if (m_pLoadedNode == nullptr || m_tree == nullptr)
        return;
    const QString text = PaneText();
    if (text == m_strLoadedText)
        return;
    // Notes keep Windows line breaks, as the files have always held them.
    std::optional<std::string> bytes =
        ToFileText(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    if (!bytes) {
        if (text != m_strRefusedText) {
            m_strRefusedText = text;
            if (m_prompts)
                m_prompts->Stop(this, UnstorableTextMessage(
                                          QStringLiteral("Notes"), text,
                                          FromFileText(m_pLoadedNode->record().title)) +
                                          QStringLiteral("\n\nTo keep any character, seal the "
                                                         "file (File Settings > Seal File with "
                                                         "Strong Encryption)."));
        }
        return;
    }
    m_strLoadedBytes = *bytes;
    m_strLoadedText = text;
    PasswordNode updated = m_pLoadedNode->record();
    updated.notes = m_strLoadedBytes;
    m_session->Apply(Edit::SetRecord(m_pLoadedNode, std::move(updated)).Named("Edit Notes"));
}

void CNotesView::SetNotesFont(const LOGFONTA& logfont) {
    if (logfont.IsEmpty())
        return;
    setFont(FontFromLogFont(logfont, font()));
}

void CNotesView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // A menu of the pane only borrows the focus.
    if (event->reason() != Qt::PopupFocusReason)
        StoreNotes();
}

void CNotesView::Forget() {
    m_pLoadedNode = nullptr;
    setReadOnly(true);
    m_strLoadedBytes.clear();
    m_strLoadedText.clear();
    m_strRefusedText.clear();
    clear();
}

void CNotesView::BeforeRemove(const TreeNode* parent, std::size_t first, std::size_t last) {
    if (m_pLoadedNode == nullptr || parent == nullptr)
        return;
    for (std::size_t row = first; row <= last; ++row) {
        const TreeNode* doomed = parent->child(row);
        // The record is about to be freed; its notes, typed or not, go with it.
        if (doomed != nullptr && m_pLoadedNode->isWithin(doomed)) {
            Forget();
            return;
        }
    }
}

void CNotesView::BeforeReset() {
    Forget();
}

void CNotesView::AfterRecordChange(const TreeNode* node) {
    if (node != m_pLoadedNode || node->record().notes == m_strLoadedBytes)
        return;
    // Someone else wrote these notes. Show them unless the user is typing over the old ones;
    // then the typed text wins when it is stored.
    if (PaneText() == m_strLoadedText) {
        TreeNode* loaded = m_pLoadedNode;
        m_pLoadedNode = nullptr;
        LoadNotes(loaded);
    } else {
        m_strLoadedBytes = node->record().notes;
    }
}

}  // namespace quillock
