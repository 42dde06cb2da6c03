// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "document/LogFont.h"
#include "views/FieldListModel.h"
#include "views/FieldRowPainter.h"
#include "views/FieldRows.h"
#include "views/NameColumn.h"

class QAction;
class QTimer;

namespace quillock {

class AppSettings;
class CInPlaceEdit;
class FieldEditSession;
class Prompts;
class FileSession;
class TreeNode;
struct SearchState;

// The field list pane: the fields of the record selected in the tree as rows of names and
// values. Values are edited in place, secret values are masked until the user reveals them,
// web addresses open from the globe beside them, and the Icon row picks the record's picture.
// Every change goes into the record through the tree at once; nothing waits for a save. The
// line between the name and value columns can be dragged.
//
// The rows come from a FieldListModel; they are few and fixed, so the pane draws them itself.
class CPasswordListView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    // Chooses a record picture: gets the current index, gives the chosen one or nothing.
    using IconChooser = std::function<std::optional<int>(QWidget* parent, int current)>;

    explicit CPasswordListView(QWidget* parent = nullptr);
    ~CPasswordListView() override;

    // The tree that holds the records shown here. Must outlive the view, or be unset first.
    void SetTree(FileSession* session);
    FieldListModel* Model() const { return m_model; }
    // Where the show-values switch is read from and written to at every change.
    void SetSettings(AppSettings* settings) { m_model->SetSettings(settings); }
    void SetPrompts(Prompts* prompts);
    // What the editor offers when the open file cannot hold a value typed: sealing the file,
    // true when it is sealed afterwards.
    void SetSealOffer(std::function<bool()> offer);
    // Opens a web address; QDesktopServices by default. Tests put a recorder here.
    void SetLinkOpener(std::function<bool(const QUrl&)> opener);
    // The window's command actions, whose text and enabling the context menu follows.
    void SetCommandActions(std::function<QAction*(int id)> actionFor);
    // The Select Icon dialog by default.
    void SetIconChooser(IconChooser chooser);
    // Find's state: while it marks a field, every refill selects that field's row.
    void SetSearchState(const SearchState* search) { m_search = search; }

    // Refills the rows from `node` (null: no rows). The rows are a working copy; edits go
    // straight back into the record through the tree.
    void ShowSelectedNode(TreeNode* node);
    TreeNode* ShownNode() const { return m_model->ShownNode(); }
    // Closes the editor, storing what it holds first. Every command runs this before it acts.
    void EndInPlaceEdit();
    // Writes the rows back into the shown record.
    void CommitRows() { m_model->CommitRows(); }
    // Before the tree's caret leaves the shown record: the editor's text goes into it, the
    // rows' pending changes are written, and the next editor opens at the top row.
    void LeaveRecord();
    // Acts as a click in the value cell of row r (0 and 1 count from the Title, see
    // FieldRows::EditRowFor): opens the editor there.
    void BeginEditRow(int r);
    // Uses the font of `logfont`; a record without a face name changes nothing.
    void SetListFont(const LOGFONTA& logfont);

    // The list's own Modify and Delete, which take precedence while the list is active.
    void OnModify();
    void OnDelete();

    int RowCount() const { return m_model->RowCount(); }
    QString RowName(int row) const { return m_model->RowName(row); }
    QString RowText(int row) const { return m_model->RowText(row); }
    // The current row, which the keys and Modify act on; -1 for none.
    int SelectionMark() const { return m_nSelectionMark; }
    // Makes `row` the current row and scrolls it into view; an out-of-range row clears it.
    void SetSelectionMark(int row);
    // A cell in viewport coordinates: column 0 holds the names, column 1 the values.
    QRect CellRect(int row, int column) const;
    // The name column's width as the user chose it (or the default), which the window keeps
    // in its settings; the pane shows as much of it as its own width allows.
    int NameColumnWidth() const { return m_nameColumn.Wanted(); }
    // Takes a stored or chosen width; a width no pane could show (not even a few pixels, or
    // wider than any screen) is ignored and the column keeps its width.
    void SetNameColumnWidth(int width);
    // The open editor, or null.
    CInPlaceEdit* InPlaceEdit() const;
    // The row of the last click: the one an open editor covers.
    int EditRow() const { return m_editRow; }

  signals:
    // The list's Delete: the window runs its Delete command on the tree's selection.
    void deleteRequested();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    struct Hit {
        int row = -1;
        int column = -1;
    };

    int RowHeight() const { return m_nRowHeight; }
    int FirstVisibleRow() const;
    Hit HitTest(const QPoint& pos) const;
    void UpdateScrollRange();
    void EnsureVisible(int row);

    // The left-button steps after the default selection: what a click at `pos` does.
    void ClickAt(const QPoint& pos);
    bool HandleKey(ListKey key);
    // A key of the list's own, taken from `event` (key press or shortcut override) before
    // anything else sees it; false for any other event.
    bool TakeListKey(QEvent* event);
    // Ctrl+T while a one-time code is shown: runs the window's Copy One-Time Code.
    bool TakeCopyCodeKey(QEvent* event);
    void ApplyStep(const RowStep& step);

    void PlaceEditor();
    void ChooseIcon();
    void OpenLink(const QString& text);
    void ShowContextMenu(const QPoint& globalPos);
    // The name column takes its width for the pane's present width.
    void LayOutColumns();

    // The rows were refilled: the scroll range and the picture follow.
    void OnRowsReset();

    FieldListModel* m_model = nullptr;
    QTimer* m_oneTimeCodeTimer = nullptr;
    std::function<bool(const QUrl&)> m_linkOpener;
    std::function<QAction*(int)> m_commandAction;
    IconChooser m_iconChooser;
    const SearchState* m_search = nullptr;

    int m_nSelectionMark = -1;
    // The row of the last click: the one an open editor covers.
    int m_editRow = 0;

    std::unique_ptr<FieldEditSession> m_editSession;

    // The name column's width before the first resize, and the one it has since.
    int m_nNameWidth = 230;
    NameColumn m_nameColumn;
    bool m_bLaidOut = false;
    // The line between the columns follows the pointer while it is dragged.
    bool m_bDraggingDivider = false;
    int m_nRowHeight = 17;
    FieldRowPainter m_painter;
};

}  // namespace quillock
