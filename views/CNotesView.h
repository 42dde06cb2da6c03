// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <string>
#include <vector>

#include "document/LogFont.h"
#include "store/TreeListener.h"

namespace quillock {

class CodePage;
class Prompts;
class FileSession;
class RecordTree;
class TreeNode;
struct SearchState;

// The notes pane: the free text of the record selected in the tree. The pane holds a working
// copy that goes into the record when the pane loses the focus, before the selection moves and
// before the file is saved; typing alone stores nothing.
class CNotesView : public QPlainTextEdit, public TreeListener {
    Q_OBJECT
  public:
    // The longest run of characters one block of the pane holds. A longer line is shown as
    // blocks of this length, marked as continuations, so that only the blocks on screen are
    // laid out: one block of megabytes would be laid out whole, for seconds or minutes.
    static constexpr int kMaxBlockLength = 4096;

    explicit CNotesView(QWidget* parent = nullptr);
    ~CNotesView() override;

    // The open file whose notes are shown and changed (through edits). Must outlive the pane,
    // or be unset first.
    void SetTree(FileSession* session);
    void SetPrompts(Prompts* prompts);
    // Find's state and the code page the notes are shown from: while Find marks a match in
    // the notes, every load selects it. Both must outlive the pane, or be unset first.
    void SetSearchState(const SearchState* search, const CodePage* codePage);
    // Removes the selection, leaving the caret where the selection began, and shows the caret.
    void ClearSelection();

    // Shows the notes of `node`, storing the text typed for the record loaded so far. With no
    // node the text stays as it is, but belongs to no record any more.
    void LoadNotes(TreeNode* node);
    // Writes the pane's text into the loaded record when the user changed it. A character the
    // file's code page cannot hold is refused with a message; the record keeps its notes.
    void StoreNotes();
    TreeNode* LoadedNode() const { return m_pLoadedNode; }
    // Uses the font of `logfont`; a record without a face name changes nothing.
    void SetNotesFont(const LOGFONTA& logfont);

  protected:
    void focusOutEvent(QFocusEvent* event) override;

    void BeforeRemove(const TreeNode* parent, std::size_t first, std::size_t last) override;
    void BeforeReset() override;
    void AfterRecordChange(const TreeNode* node) override;

  private:
    // The pane's text with plain line feeds, every character as typed (continuation blocks
    // joined to the block before them).
    QString PaneText() const;
    // Shows `text`, long lines cut into continuation blocks.
    void ShowText(const QString& text);
    // The pane position of a position in the notes' text.
    int PanePosition(std::size_t textPosition) const;
    // Selects the text Find stopped at in the loaded notes; false when it marks none.
    bool SelectFoundText();
    void Forget();

    FileSession* m_session = nullptr;
    const RecordTree* m_tree = nullptr;
    Prompts* m_prompts = nullptr;
    const SearchState* m_search = nullptr;
    const CodePage* m_codePage = nullptr;
    TreeNode* m_pLoadedNode = nullptr;
    // The record's notes as loaded (or last stored), and the pane's text for them: an
    // untouched pane is never written back, so bytes the pane cannot show survive.
    std::string m_strLoadedBytes;
    QString m_strLoadedText;
    // The text last refused, so one refusal is reported once.
    QString m_strRefusedText;
    // The positions in the notes' text before which ShowText began a continuation block.
    std::vector<std::size_t> m_continuations;
};

}  // namespace quillock
