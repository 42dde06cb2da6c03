// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/CPasswordListView.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "commands/CommandIds.h"
#include "dialogs/CSelectIconDlg.h"
#include "store/SearchState.h"
#include "store/TreeNode.h"
#include "views/CInPlaceEdit.h"
#include "views/FieldEditSession.h"
#include "views/FieldListAccessible.h"
#include "views/FieldListMenu.h"
#include "widgets/PanePalette.h"

namespace quillock {

namespace {

// The keys reach row 1 at its value cell's left edge, which must lie left of the switch.
static_assert(NameColumn::kMinimumValueWidth > FieldRows::kToggleZone);

std::optional<int> ChooseIconWithDialog(QWidget* parent, int current) {
    CSelectIconDlg dialog(parent);
    dialog.m_nIcon = current;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_nIcon;
}

}  // namespace

CPasswordListView::CPasswordListView(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_model(new FieldListModel(this)),
      m_editSession(std::make_unique<FieldEditSession>(*m_model, *this, *viewport())) {
    setObjectName(QStringLiteral("listView"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(1);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    KeepDarkTextOnWhite(this);

    m_linkOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Twice a second, so the code and its seconds change within half a second of the clock.
    m_oneTimeCodeTimer = new QTimer(this);
    m_oneTimeCodeTimer->setInterval(500);
    connect(m_oneTimeCodeTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            m_model->RefreshOneTimeCode();
    });
    m_iconChooser = ChooseIconWithDialog;
    m_nRowHeight = FieldRowPainter::RowHeight(fontMetrics());

    // The pointer shows where the line between the columns can be dragged.
    viewport()->setMouseTracking(true);
    FieldListAccessible::Install();

    // An editor open on a record that goes away is closed without writing into it.
    connect(m_model, &FieldListModel::shownRecordLeaving, this,
            [this] { m_editSession->Close(false); });
    connect(m_model, &FieldListModel::modelReset, this, &CPasswordListView::OnRowsReset);
    connect(m_model, &FieldListModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                viewport()->update();
                FieldListAccessible::CellsChanged(this, topLeft, bottomRight);
            });
}

CPasswordListView::~CPasswordListView() {
    // The window ends editing before it goes (and unsets the tree before freeing it), so by
    // now there is nothing left to store; the prompts may already be gone.
    m_editSession->Close(false);
}

void CPasswordListView::SetTree(FileSession* tree) {
    if (tree == m_model->Session())
        return;
    // The editor belongs to a record of the file that goes: a value it refused goes with it.
    if (!m_editSession->Close(true))
        m_editSession->Close(false);
    m_model->SetTree(tree);
}

void CPasswordListView::SetSealOffer(std::function<bool()> offer) {
    m_editSession->SetSealOffer(std::move(offer));
}

void CPasswordListView::SetPrompts(Prompts* prompts) {
    m_editSession->SetPrompts(prompts);
}

void CPasswordListView::SetLinkOpener(std::function<bool(const QUrl&)> opener) {
    m_linkOpener = std::move(opener);
}

void CPasswordListView::SetCommandActions(std::function<QAction*(int)> actionFor) {
    m_commandAction = std::move(actionFor);
}

void CPasswordListView::SetIconChooser(IconChooser chooser) {
    m_iconChooser = std::move(chooser);
}

// ---- Rows ----

void CPasswordListView::ShowSelectedNode(TreeNode* node) {
    // A value still being typed belongs to the record shown so far; one the file refused (the
    // user was told) cannot stay open over another record.
    if (!m_editSession->Close(true))
        m_editSession->Close(false);
    m_nSelectionMark = -1;
    verticalScrollBar()->setValue(0);
    m_model->Show(node);
    // The field Find stopped at; an offset that names no row of this record marks nothing.
    if (m_search != nullptr) {
        if (const std::optional<int> offset = m_search->MarkedFieldOffset())
            SetSelectionMark(FieldRows::kTitleRow + *offset);
    }
}

void CPasswordListView::OnRowsReset() {
    if (m_nSelectionMark >= RowCount())
        m_nSelectionMark = -1;
    // The one-time code counts down while it is shown.
    if (m_model->OneTimeCodeRow() >= 0)
        m_oneTimeCodeTimer->start();
    else
        m_oneTimeCodeTimer->stop();
    UpdateScrollRange();
    viewport()->update();
    FieldListAccessible::RowsReset(this);
}

void CPasswordListView::SetSelectionMark(int row) {
    m_nSelectionMark = row >= 0 && row < RowCount() ? row : -1;
    if (m_nSelectionMark >= 0)
        EnsureVisible(m_nSelectionMark);
    viewport()->update();
    FieldListAccessible::CurrentRowChanged(this);
}

// ---- Geometry ----

int CPasswordListView::FirstVisibleRow() const {
    return verticalScrollBar()->value();
}

QRect CPasswordListView::CellRect(int row, int column) const {
    const int top = (row - FirstVisibleRow()) * RowHeight();
    const int width = viewport()->width();
    if (column == 0)
        return QRect(0, top, m_nNameWidth, RowHeight());
    return QRect(m_nNameWidth, top, std::max(0, width - m_nNameWidth), RowHeight());
}

CPasswordListView::Hit CPasswordListView::HitTest(const QPoint& pos) const {
    if (pos.y() < 0 || pos.x() < 0)
        return {};
    const int row = FirstVisibleRow() + pos.y() / RowHeight();
    if (row >= RowCount())
        return {};
    return {row, pos.x() < m_nNameWidth ? 0 : 1};
}

void CPasswordListView::UpdateScrollRange() {
    const int visible = std::max(1, viewport()->height() / RowHeight());
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - visible));
}

void CPasswordListView::EnsureVisible(int row) {
    const int visible = std::max(1, viewport()->height() / RowHeight());
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + visible)
        bar->setValue(row - visible + 1);
}

void CPasswordListView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    PlaceEditor();
    viewport()->update();
}

void CPasswordListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    m_bLaidOut = true;
    UpdateScrollRange();
    LayOutColumns();
}

void CPasswordListView::LayOutColumns() {
    m_nNameWidth = m_nameColumn.WidthIn(viewport()->width());
    PlaceEditor();
    viewport()->update();
}

void CPasswordListView::SetNameColumnWidth(int width) {
    if (m_nameColumn.SetWanted(width) && m_bLaidOut)
        LayOutColumns();
}

void CPasswordListView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_nRowHeight = FieldRowPainter::RowHeight(fontMetrics());
        m_editSession->SetFont(font());
        UpdateScrollRange();
        PlaceEditor();
        viewport()->update();
    }
}

void CPasswordListView::SetListFont(const LOGFONTA& logfont) {
    if (logfont.IsEmpty())
        return;
    setFont(FontFromLogFont(logfont, font()));
}

// ---- Painting ----

void CPasswordListView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    const int first = FirstVisibleRow();
    const int last = std::min(RowCount() - 1, first + viewport()->height() / RowHeight() + 1);
    for (int row = first; row <= last; ++row)
        m_painter.PaintRow(painter, *m_model, row, CellRect(row, 0), CellRect(row, 1),
                           viewport()->width(), row == m_nSelectionMark, font());
}

// ---- Mouse ----

void CPasswordListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // The right button's menu comes with the context menu event.
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (NameColumn::OnGrip(pos.x(), m_nNameWidth)) {
        EndInPlaceEdit();
        m_bDraggingDivider = true;
        return;
    }
    // The clicked row becomes the current one, as in any list; the value being typed is stored
    // before the click does anything else.
    const Hit hit = HitTest(pos);
    if (hit.row >= 0)
        m_nSelectionMark = hit.row;
    EndInPlaceEdit();
    ClickAt(pos);
}

void CPasswordListView::mouseMoveEvent(QMouseEvent* event) {
    const int x = qRound(event->position().x());
    if (m_bDraggingDivider) {
        m_nameColumn.SetWanted(NameColumn::DraggedTo(x, viewport()->width()));
        LayOutColumns();
    }
    const bool onLine = m_bDraggingDivider || NameColumn::OnGrip(x, m_nNameWidth);
    const Qt::CursorShape shape = onLine ? Qt::SplitHCursor : Qt::ArrowCursor;
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
    event->accept();
}

void CPasswordListView::mouseReleaseEvent(QMouseEvent* event) {
    m_bDraggingDivider = false;
    event->accept();
}

void CPasswordListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first press did the work; a second one must not flip the switch back or open a
    // link twice.
    event->accept();
}

void CPasswordListView::LeaveRecord() {
    EndInPlaceEdit();
    m_editRow = 0;
    CommitRows();
}

void CPasswordListView::ClickAt(const QPoint& pos) {
    // A value the file refused stays in its editor until the user changes it.
    if (m_editSession->HoldsRefusedText()) {
        InPlaceEdit()->setFocus(Qt::MouseFocusReason);
        return;
    }
    const Hit hit = HitTest(pos);
    if (hit.row >= 0) {
        m_editRow = hit.row;
        const QRect cell = CellRect(hit.row, hit.column);
        const QRect value = CellRect(hit.row, 1);
        if (hit.row == m_model->IconRow()) {
            if (pos.x() < cell.left() + FieldRows::kIconZone)
                ChooseIcon();
        } else if (hit.row == m_model->OneTimeCodeRow()) {
            // Shown, not edited: the code comes from the settings in the item's field.
        } else if (hit.row == FieldRows::kToggleRow) {
            // The switch answers on every kind of record, though only items draw it.
            if (pos.x() > viewport()->width() - FieldRows::kToggleZone &&
                RowCount() > FieldRows::kTitleRow + 2)
                m_model->ToggleValues();
        } else if (hit.row >= FieldRows::kTitleRow && hit.column == 0) {
            if (pos.x() >= value.left() - FieldRows::kLinkZone && pos.x() <= value.left() &&
                FieldRows::IsLinkText(RowText(hit.row)))
                OpenLink(RowText(hit.row));
        } else if (hit.row >= FieldRows::kTitleRow && hit.column == 1) {
            m_editSession->Open(hit.row, CellRect(hit.row, 1), font());
        }
    }
    viewport()->update();
    if (CInPlaceEdit* edit = InPlaceEdit())
        edit->setFocus(Qt::MouseFocusReason);
}

void CPasswordListView::BeginEditRow(int r) {
    const int row = FieldRows::EditRowFor(r);
    if (row < 0 || row >= RowCount()) {
        EndInPlaceEdit();
        viewport()->update();
        return;
    }
    SetSelectionMark(row);
    EndInPlaceEdit();
    const QRect value = CellRect(row, 1);
    ClickAt(QPoint(value.left() + 10, value.center().y()));
}

void CPasswordListView::ChooseIcon() {
    TreeNode* node = ShownNode();
    if (node == nullptr || !m_iconChooser)
        return;
    const std::optional<int> chosen = m_iconChooser(this, m_model->Record().icon);
    // The dialog is modal, but a timeout may have closed the file meanwhile.
    if (chosen && ShownNode() == node)
        m_model->SetIcon(*chosen);
}

void CPasswordListView::OpenLink(const QString& text) {
    // Only web addresses leave the program; a field naming a file or a program stays text.
    if (const std::optional<QUrl> url = FieldRows::WebAddress(text); url && m_linkOpener)
        m_linkOpener(*url);
}

// ---- Editor ----

void CPasswordListView::PlaceEditor() {
    m_editSession->Place(CellRect(m_editRow, 1));
}

CInPlaceEdit* CPasswordListView::InPlaceEdit() const {
    // The scroll area filters its parts' events from its first moment to its last.
    return m_editSession ? m_editSession->Editor() : nullptr;
}

void CPasswordListView::EndInPlaceEdit() {
    m_editSession->Close(true);
}

// ---- Keys ----

bool CPasswordListView::HandleKey(ListKey key) {
    if (key == ListKey::None)
        return false;
    EndInPlaceEdit();
    // Esc only stores what was typed: the list has no cancel, and nothing typed is lost.
    // The keys move among the field rows; the one-time code row after them is only shown.
    ApplyStep(FieldRows::StepFor(key, m_nSelectionMark, m_model->FieldRowCount()));
    return true;
}

void CPasswordListView::ApplyStep(const RowStep& step) {
    if (step.row < 0)
        return;
    SetSelectionMark(step.row);
    if (step.click)
        ClickAt(CellRect(step.row, 1).topLeft());
}

bool CPasswordListView::TakeListKey(QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const ListKey key = FieldRows::KeyFor(keyEvent->key(), keyEvent->modifiers());
    if (key == ListKey::None)
        return false;
    // Claimed before shortcuts see it, then handled when it arrives as a key press.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    else
        HandleKey(key);
    return true;
}

bool CPasswordListView::TakeCopyCodeKey(QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (m_model->OneTimeCodeRow() < 0 || keyEvent->key() != Qt::Key_T ||
        (keyEvent->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    // The window's Ctrl+T starts a new template; while the list shows a one-time code, the key
    // copies the code instead.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
    } else if (m_commandAction) {
        if (QAction* copy = m_commandAction(cmd::ID_COPY_ONE_TIME_CODE))
            copy->trigger();
    }
    return true;
}

bool CPasswordListView::event(QEvent* event) {
    // Tab would move the focus before keyPressEvent saw it; the list keeps it for its rows.
    return TakeListKey(event) || TakeCopyCodeKey(event) || QAbstractScrollArea::event(event);
}

bool CPasswordListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == nullptr || watched != InPlaceEdit())
        return QAbstractScrollArea::eventFilter(watched, event);
    // The list's keys work while the editor has the focus, too.
    if (TakeListKey(event) || TakeCopyCodeKey(event))
        return true;
    // Keys the editor has no use for would reach the list and move its rows under the open
    // editor.
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                return true;
            default:
                break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CPasswordListView::keyPressEvent(QKeyEvent* event) {
    const int page = std::max(1, viewport()->height() / RowHeight());
    // The keypad's arrows and page keys (Num Lock off) move the rows as the others do.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (const std::optional<int> row =
                FieldRows::MoveRow(event->key(), m_nSelectionMark, RowCount(), page)) {
            SetSelectionMark(*row);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- Commands ----

void CPasswordListView::contextMenuEvent(QContextMenuEvent* event) {
    EndInPlaceEdit();
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The clicked list becomes the active pane, so its menu's commands act on it.
        setFocus(Qt::MouseFocusReason);
        m_nSelectionMark = HitTest(viewport()->mapFrom(this, mapFromGlobal(global))).row;
    } else if (m_nSelectionMark >= 0) {
        global = viewport()->mapToGlobal(CellRect(m_nSelectionMark, 1).center());
    }
    viewport()->update();
    ShowContextMenu(global);
    event->accept();
}

void CPasswordListView::ShowContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("listMenu"));
    FieldListMenu::Fill(&menu, {m_commandAction, [this] { OnModify(); }, [this] { OnDelete(); },
                                ShownNode() != nullptr});
    menu.exec(globalPos);
}

void CPasswordListView::OnModify() {
    BeginEditRow(m_nSelectionMark >= 0 ? m_nSelectionMark : FieldRows::kTitleRow);
}

void CPasswordListView::OnDelete() {
    EndInPlaceEdit();
    emit deleteRequested();
}

}  // namespace quillock
