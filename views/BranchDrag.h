// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class QFont;
class QLabel;
class QPalette;
class QString;

namespace quillock {

class CPasswordTreeView;
class RecordTree;
class TreeNode;

// Moving a branch of the tree with the mouse. A left press on a label arms it; once the pointer
// has moved far enough it is a drag: the record under the pointer is the drop target, an image
// of the dragged record (its picture and title) follows the pointer, and above or below the
// tree each move scrolls one line. It knows the gesture only: the view decides what a drop does.
class BranchDrag {
  public:
    explicit BranchDrag(CPasswordTreeView& view);
    ~BranchDrag();
    BranchDrag(const BranchDrag&) = delete;
    BranchDrag& operator=(const BranchDrag&) = delete;

    // The left button went down on the label of `node`, at `pos` in viewport coordinates.
    void Arm(TreeNode* node, const QPoint& pos);
    bool Armed() const { return m_dragged != nullptr; }
    // The pointer moved to `pos` with the left button down.
    void MoveTo(const QPoint& pos);

    struct Drop {
        TreeNode* dragged;
        TreeNode* target;  // null: released where no record was ever highlighted
    };
    // The left button came up: ends the gesture and gives the drop, when it was a drag.
    std::optional<Drop> Release();
    // Calls the gesture off: the cursor, the highlight and the image go.
    void End();

    // The record highlighted as the drop target, or null.
    TreeNode* Target() const { return m_target; }
    // Records are about to be removed: a removed dragged record ends the gesture, a removed
    // target is no target any more.
    void Forget(const std::function<bool(const TreeNode*)>& removed);

    // Whether `dragged` may be dropped on `target`: never the root, items only onto
    // categories, categories onto the root or categories, never onto the current parent and
    // never into the dragged branch itself; both must be records of `tree`.
    static bool MayDrop(const RecordTree& tree, const TreeNode* dragged, const TreeNode* target);

    // The image that follows the pointer: `icon` with `title` beside it in `font`, on a band
    // of the palette's base colour so that it reads over any row.
    static QPixmap DragImage(const QPixmap& icon, const QString& title, const QFont& font,
                             const QPalette& palette, qreal devicePixelRatio = 1.0);
    // The image shown while dragging, or null.
    const QLabel* ImageLabel() const;

  private:
    void Begin();
    void ScrollOneLine(bool down);
    void PlaceImage(const QPoint& pos);

    CPasswordTreeView& m_view;
    // The branch pressed on, where, whether the pointer has moved far enough to make it a
    // drag, and the highlighted record.
    TreeNode* m_dragged = nullptr;
    QPoint m_start;
    bool m_dragging = false;
    TreeNode* m_target = nullptr;

    QPointer<QLabel> m_image;
    // Where in the image the pointer holds it: the point of the label that was pressed.
    QPoint m_hotSpot;
};

}  // namespace quillock
