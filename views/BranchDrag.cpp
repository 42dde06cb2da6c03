// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/BranchDrag.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "store/RecordTree.h"
#include "store/TreeOperations.h"
#include "store/TreeNode.h"
#include "views/CPasswordTreeView.h"
#include "views/PasswordTreeModel.h"

namespace quillock {

namespace {

// Between the picture and the title, and around the title on its band.
constexpr int kImageGap = 3;
constexpr int kTextPadding = 2;
// The title's band hides the rows below it, the image as a whole lets them show through.
constexpr int kBandAlpha = 110;
constexpr qreal kImageOpacity = 0.75;

}  // namespace

BranchDrag::BranchDrag(CPasswordTreeView& view) : m_view(view) {}

BranchDrag::~BranchDrag() {
    End();
}

QPixmap BranchDrag::DragImage(const QPixmap& icon, const QString& title, const QFont& font,
                              const QPalette& palette, qreal devicePixelRatio) {
    const QFontMetrics metrics(font);
    const QSize iconSize = icon.isNull() ? QSize() : icon.deviceIndependentSize().toSize();
    const int textLeft = icon.isNull() ? 0 : iconSize.width() + kImageGap;
    const int textWidth = metrics.horizontalAdvance(title) + 2 * kTextPadding;
    const int height = std::max(iconSize.height(), metrics.height() + 2);
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);

    QPixmap image(QSize(textLeft + textWidth, height) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!icon.isNull())
        painter.drawPixmap(0, (height - iconSize.height()) / 2, icon);
    const QRect band(textLeft, 0, textWidth, height);
    QColor base = palette.color(QPalette::Base);
    base.setAlpha(kBandAlpha);
    painter.fillRect(band, base);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(band.adjusted(kTextPadding, 0, -kTextPadding, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    return image;
}

bool BranchDrag::MayDrop(const RecordTree& tree, const TreeNode* dragged, const TreeNode* target) {
    return MayMoveBranch(tree, dragged, target);
}

void BranchDrag::Arm(TreeNode* node, const QPoint& pos) {
    End();
    m_dragged = node;
    m_start = pos;
}

void BranchDrag::MoveTo(const QPoint& pos) {
    if (m_dragged == nullptr)
        return;
    if (!m_dragging) {
        // A press that barely moves stays a click.
        if ((pos - m_start).manhattanLength() < QApplication::startDragDistance())
            return;
        Begin();
    }
    PlaceImage(pos);
    QWidget* viewport = m_view.viewport();
    if (viewport->rect().contains(pos)) {
        QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
        const PasswordTreeModel* model = m_view.TreeModel();
        TreeNode* target = model != nullptr ? model->NodeFromIndex(m_view.indexAt(pos)) : nullptr;
        if (target != m_target) {
            m_target = target;
            viewport->update();
        }
        return;
    }
    // Outside the tree the drop highlight stays where it was; above or below it, each move
    // scrolls one line so that a long tree can be crossed while dragging.
    QGuiApplication::changeOverrideCursor(Qt::ForbiddenCursor);
    if (pos.y() < 0)
        ScrollOneLine(false);
    else if (pos.y() >= viewport->height())
        ScrollOneLine(true);
}

void BranchDrag::Begin() {
    m_dragging = true;
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);

    const PasswordTreeModel* model = m_view.TreeModel();
    const QModelIndex index = model != nullptr ? model->IndexFromNode(m_dragged) : QModelIndex();
    const QPixmap icon = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
    const QPixmap image = DragImage(icon, index.data(Qt::DisplayRole).toString(), m_view.font(),
                                    m_view.palette(), m_view.devicePixelRatioF());
    // The pointer keeps the point of the title it pressed: the image starts where the record
    // was drawn and moves with the pointer.
    const QRect label = m_view.LabelRect(index);
    const QSize size = image.deviceIndependentSize().toSize();
    const int textLeft =
        icon.isNull() ? 0 : icon.deviceIndependentSize().toSize().width() + kImageGap;
    m_hotSpot = QPoint(
        std::clamp(m_start.x() - label.left() + textLeft, 0, size.width() - 1),
        std::clamp(m_start.y() - label.center().y() + size.height() / 2, 0, size.height() - 1));

    // A child of the window rather than a window of its own: it needs no window manager, and
    // the pointer's events pass through it to the tree below.
    auto* shown = new QLabel(m_view.window());
    shown->setObjectName(QStringLiteral("dragImage"));
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    shown->setPixmap(image);
    shown->resize(size);
    // The record under the image, the one it would be dropped on, shows through.
    auto* fade = new QGraphicsOpacityEffect(shown);
    fade->setOpacity(kImageOpacity);
    shown->setGraphicsEffect(fade);
    m_image = shown;
}

const QLabel* BranchDrag::ImageLabel() const {
    return m_image.data();
}

void BranchDrag::PlaceImage(const QPoint& pos) {
    if (!m_image)
        return;
    QWidget* window = m_image->parentWidget();
    m_image->move(window->mapFromGlobal(m_view.viewport()->mapToGlobal(pos)) - m_hotSpot);
    if (!m_image->isVisible()) {
        m_image->raise();
        m_image->show();
    }
}

void BranchDrag::ScrollOneLine(bool down) {
    const int x = std::max(0, m_view.columnViewportPosition(0));
    if (!down) {
        const QModelIndex first = m_view.indexAt(QPoint(x, 0));
        const QModelIndex before = first.isValid() ? m_view.indexAbove(first) : QModelIndex();
        if (before.isValid())
            m_view.scrollTo(before);
        return;
    }
    const int height = m_view.viewport()->height();
    const QModelIndex last = m_view.indexAt(QPoint(x, height - 1));
    if (!last.isValid())
        return;  // the tree ends above the bottom edge: nothing lies below
    const QModelIndex follower =
        m_view.visualRect(last).bottom() >= height ? last : m_view.indexBelow(last);
    if (follower.isValid())
        m_view.scrollTo(follower);
}

std::optional<BranchDrag::Drop> BranchDrag::Release() {
    const Drop drop{m_dragged, m_target};
    const bool dropping = m_dragging;
    End();
    if (!dropping)
        return std::nullopt;
    return drop;
}

void BranchDrag::End() {
    if (m_dragging)
        QGuiApplication::restoreOverrideCursor();
    delete m_image.data();
    const bool highlighted = m_target != nullptr;
    m_dragged = nullptr;
    m_dragging = false;
    m_target = nullptr;
    if (highlighted)
        m_view.viewport()->update();
}

void BranchDrag::Forget(const std::function<bool(const TreeNode*)>& removed) {
    if (removed(m_dragged))
        End();
    else if (removed(m_target))
        m_target = nullptr;
}

}  // namespace quillock
