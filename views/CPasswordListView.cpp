#include "views/CPasswordListView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

#include "document/FileText.h"
#include "widgets/ImageStrips.h"
#include "widgets/PanePalette.h"
#include "dialogs/Prompts.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "commands/MenuBuilder.h"
#include "store/RecordTree.h"
#include "store/SearchState.h"
#include "store/TreeNode.h"
#include "views/CInPlaceEdit.h"
#include "dialogs/CSelectIconDlg.h"

namespace quillock {

namespace {

// The list's context menu in the window's menu layouts.
constexpr int kListMenu = 3;

// The name column after the first resize; the value column takes the rest.
constexpr int kNameColumnWidth = 150;
// Text starts this far right of its cell's edge.
constexpr int kTextIndent = 5;
// Rows are at least as high as the 16-pixel pictures drawn in them, plus a separating line.
constexpr int kImageSize = 16;
constexpr int kMinimumRowHeight = kImageSize + 1;

const QColor kMarkBackground(233, 233, 233);
const QColor kRowBackground(255, 255, 255);
const QColor kNameColour(0, 0, 0);
const QColor kValueColour(2, 66, 111);

std::optional<int> ChooseIconWithDialog(QWidget* parent, int current) {
    CSelectIconDlg dialog(parent);
    dialog.m_nIcon = current;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_nIcon;
}

}  // namespace

CPasswordListView::CPasswordListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("listView"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(1);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    KeepDarkTextOnWhite(this);

    m_toggleImages = LoadBitmapImageList(QString::fromLatin1(pictures::kValueToggle16),
                                         pictures::kSmallImageWidth);
    m_iconImages = LoadBitmapImageList(QString::fromLatin1(pictures::kRecordIcons16),
                                       pictures::kSmallImageWidth);
    m_linkImage =
        LoadBitmapImageList(QString::fromLatin1(pictures::kLinkGlobe16), pictures::kSmallImageWidth)
            .value(0);
    m_linkOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_iconChooser = ChooseIconWithDialog;
    m_nRowHeight = std::max(kMinimumRowHeight, fontMetrics().height() + 3);

    m_model = new FieldListModel(this);
    // An editor open on a record that goes away is closed without writing into it.
    connect(m_model, &FieldListModel::shownRecordLeaving, this, [this] { CloseEditor(false); });
    connect(m_model, &FieldListModel::modelReset, this, &CPasswordListView::OnRowsReset);
    connect(m_model, &FieldListModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
}

CPasswordListView::~CPasswordListView() {
    // The window ends editing before it goes (and unsets the tree before freeing it), so by
    // now there is nothing left to store; the prompts may already be gone.
    CloseEditor(false);
}

void CPasswordListView::SetTree(RecordTree* tree) {
    if (tree == m_model->Tree())
        return;
    CloseEditor(true);
    m_model->SetTree(tree);
}

void CPasswordListView::SetPrompts(Prompts* prompts) {
    m_prompts = prompts;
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
    // A value still being typed belongs to the record shown so far.
    CloseEditor(true);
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
    UpdateScrollRange();
    viewport()->update();
}

void CPasswordListView::SetSelectionMark(int row) {
    m_nSelectionMark = row >= 0 && row < RowCount() ? row : -1;
    if (m_nSelectionMark >= 0)
        EnsureVisible(m_nSelectionMark);
    viewport()->update();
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
    m_nNameWidth = kNameColumnWidth;
    UpdateScrollRange();
    PlaceEditor();
    viewport()->update();
}

void CPasswordListView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_nRowHeight = std::max(kMinimumRowHeight, fontMetrics().height() + 3);
        if (m_pInPlaceEdit)
            m_pInPlaceEdit->setFont(font());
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
    const int width = viewport()->width();
    const int height = RowHeight();
    QFont nameFont = font();
    nameFont.setWeight(QFont::Bold);
    const int first = FirstVisibleRow();
    const int last = std::min(RowCount() - 1, first + viewport()->height() / height + 1);
    const int imageOffset = std::max(0, (height - 1 - kImageSize) / 2);
    for (int row = first; row <= last; ++row) {
        const QRect name = CellRect(row, 0);
        const QRect value = CellRect(row, 1);
        // One pixel of the control's own background is left between the rows.
        painter.fillRect(QRect(0, name.top(), width, height - 1),
                         row == m_nSelectionMark ? kMarkBackground : kRowBackground);

        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        painter.setFont(nameFont);
        painter.setPen(kNameColour);
        painter.drawText(name.adjusted(kTextIndent, 0, 0, -1), flags, RowName(row));
        painter.setFont(font());
        painter.setPen(kValueColour);
        painter.drawText(value.adjusted(kTextIndent, 0, 0, -1), flags, RowText(row));

        const int imageTop = name.top() + imageOffset;
        if (row == FieldRows::kToggleRow && m_model->Record().kind == NodeKind::Item) {
            const int image = m_model->ShowValues() ? pictures::kValuesShownImage
                                                    : pictures::kValuesHiddenImage;
            painter.drawPixmap(width - FieldRows::kToggleZone, imageTop,
                               m_toggleImages.value(image));
        }
        if (row == RowCount() - 1)
            painter.drawPixmap(value.left() + kTextIndent, imageTop,
                               m_iconImages.value(m_model->Record().icon));
        if (FieldRows::IsLinkText(RowText(row)))
            painter.drawPixmap(value.left() - FieldRows::kLinkZone, imageTop, m_linkImage);
    }
}

// ---- Mouse ----

void CPasswordListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // The right button's menu comes with the context menu event.
        event->accept();
        return;
    }
    // The clicked row becomes the current one, as in any list; the value being typed is stored
    // before the click does anything else.
    const Hit hit = HitTest(event->position().toPoint());
    if (hit.row >= 0)
        m_nSelectionMark = hit.row;
    EndInPlaceEdit();
    ClickAt(event->position().toPoint());
}

void CPasswordListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first press did the work; a second one must not flip the switch back or open a
    // link twice.
    event->accept();
}

void CPasswordListView::ClickAt(const QPoint& pos) {
    const Hit hit = HitTest(pos);
    if (hit.row >= 0) {
        m_nEditRow = hit.row;
        m_nEditColumn = hit.column;
        const QRect cell = CellRect(hit.row, hit.column);
        const QRect value = CellRect(hit.row, 1);
        if (hit.row == RowCount() - 1) {
            if (pos.x() < cell.left() + FieldRows::kIconZone)
                ChooseIcon();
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
            OpenEditor(hit.row);
        }
    }
    viewport()->update();
    if (m_pInPlaceEdit)
        m_pInPlaceEdit->setFocus(Qt::MouseFocusReason);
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

void CPasswordListView::OpenEditor(int row) {
    m_strEditStartBytes = FieldRows::EditorText(m_model->Record(), row);
    m_strEditStartText = FromFileText(m_strEditStartBytes);
    m_strEditOffered.reset();

    auto* edit = new CInPlaceEdit(viewport());
    edit->setFont(font());
    // Typing stays within what the editor can give back whole; a longer secret value is
    // offered in full and may stay that long.
    edit->setMaxLength(std::max<int>(FieldRows::kEditLimit, m_strEditStartText.size()));
    edit->setText(m_strEditStartText);
    edit->selectAll();
    edit->installEventFilter(this);
    connect(edit, &CInPlaceEdit::focusLost, this, &CPasswordListView::OnEditorFocusLost);
    m_pInPlaceEdit = edit;
    PlaceEditor();
    edit->show();
}

void CPasswordListView::PlaceEditor() {
    if (m_pInPlaceEdit)
        m_pInPlaceEdit->setGeometry(CellRect(m_nEditRow, 1));
}

void CPasswordListView::OnEditorFocusLost(const QString& text, Qt::FocusReason reason) {
    if (sender() != m_pInPlaceEdit)
        return;
    CommitEditorText(text);
    // A menu or another window only borrows the focus; a click into another pane means the
    // user has left the value, so the editor goes.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        EndInPlaceEdit();
}

void CPasswordListView::CommitEditorText(const QString& text) {
    // An emptied editor keeps the old value: a field is never cleared by accident.
    if (text.isEmpty() || ShownNode() == nullptr)
        return;
    if (m_strEditOffered == text)
        return;
    m_strEditOffered = text;
    const PasswordNode& record = m_model->Record();
    if (FieldRows::FieldText(record, FieldRows::FieldAt(record.kind, m_nEditRow)) == nullptr)
        return;
    const std::optional<std::string> bytes = text == m_strEditStartText
                                                 ? std::optional<std::string>(m_strEditStartBytes)
                                                 : ToFileText(text);
    if (!bytes) {
        if (m_prompts) {
            const QString name = RowName(m_nEditRow);
            m_prompts->Stop(this,
                            UnstorableTextMessage(name.isEmpty() ? QStringLiteral("value") : name));
        }
        return;
    }
    m_model->StoreField(m_nEditRow, *bytes);
}

CInPlaceEdit* CPasswordListView::InPlaceEdit() const {
    return m_pInPlaceEdit.data();
}

void CPasswordListView::EndInPlaceEdit() {
    CloseEditor(true);
}

void CPasswordListView::CloseEditor(bool store) {
    CInPlaceEdit* edit = m_pInPlaceEdit.data();
    m_pInPlaceEdit = nullptr;
    if (edit == nullptr)
        return;
    disconnect(edit, nullptr, this, nullptr);
    edit->removeEventFilter(this);
    // The focus comes back to the list before the editor goes, so it does not wander off to
    // the next pane.
    if (edit->hasFocus())
        setFocus(Qt::OtherFocusReason);
    edit->hide();
    const QString text = edit->text();
    edit->deleteLater();
    if (store)
        CommitEditorText(text);
    viewport()->update();
}

// ---- Keys ----

bool CPasswordListView::IsListKey(const QKeyEvent* event) const {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Tab:
            // Shift+Tab comes as Backtab from most keyboards, as Tab with Shift from some.
            return mods == Qt::NoModifier || mods == Qt::ShiftModifier;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
        case Qt::Key_Escape:
            return mods == Qt::NoModifier;
        case Qt::Key_Backtab:
            return mods == Qt::ShiftModifier || mods == Qt::NoModifier;
        default:
            return false;
    }
}

bool CPasswordListView::HandleKey(const QKeyEvent* event) {
    if (!IsListKey(event))
        return false;
    switch (event->key()) {
        case Qt::Key_Tab:
            EndInPlaceEdit();
            ApplyStep(event->modifiers() & Qt::ShiftModifier
                          ? FieldRows::BacktabStep(m_nSelectionMark, RowCount())
                          : FieldRows::TabStep(m_nSelectionMark, RowCount()));
            break;
        case Qt::Key_Backtab:
            EndInPlaceEdit();
            ApplyStep(FieldRows::BacktabStep(m_nSelectionMark, RowCount()));
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EndInPlaceEdit();
            ApplyStep(FieldRows::EnterStep(m_nSelectionMark, RowCount()));
            break;
        case Qt::Key_F2:
            EndInPlaceEdit();
            ApplyStep(FieldRows::F2Step(m_nSelectionMark, RowCount()));
            break;
        case Qt::Key_Escape:
            // Esc stores what was typed: the list has no cancel, and nothing typed is lost.
            EndInPlaceEdit();
            break;
        default:
            return false;
    }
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
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsListKey(key))
        return false;
    // Claimed before shortcuts see it, then handled when it arrives as a key press.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    else
        HandleKey(key);
    return true;
}

bool CPasswordListView::event(QEvent* event) {
    // Tab would move the focus before keyPressEvent saw it; the list keeps it for its rows.
    return TakeListKey(event) || QAbstractScrollArea::event(event);
}

bool CPasswordListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pInPlaceEdit)
        return QAbstractScrollArea::eventFilter(watched, event);
    // The list's keys work while the editor has the focus, too.
    if (TakeListKey(event))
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
    if (RowCount() > 0 && event->modifiers() == Qt::NoModifier) {
        const int page = std::max(1, viewport()->height() / RowHeight());
        int row = m_nSelectionMark;
        switch (event->key()) {
            case Qt::Key_Up:
                row = row < 0 ? 0 : std::max(0, row - 1);
                break;
            case Qt::Key_Down:
                row = std::min(RowCount() - 1, row + 1);
                break;
            case Qt::Key_Home:
                row = 0;
                break;
            case Qt::Key_End:
                row = RowCount() - 1;
                break;
            case Qt::Key_PageUp:
                row = std::max(0, row - page);
                break;
            case Qt::Key_PageDown:
                row = std::min(RowCount() - 1, std::max(0, row) + page);
                break;
            default:
                QAbstractScrollArea::keyPressEvent(event);
                return;
        }
        SetSelectionMark(row);
        return;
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

QAction* CPasswordListView::MenuAction(int id, QMenu* menu) {
    // The menu's entries act on this list, whatever pane the window thinks is active; they
    // look and enable as the window's own commands do.
    QAction* shared = m_commandAction ? m_commandAction(id) : nullptr;
    const CommandInfo* info = FindCommand(id);
    auto* action =
        new QAction(shared ? shared->text() : QString::fromUtf8(info ? info->text : ""), menu);
    action->setData(id);
    action->setEnabled(shared ? shared->isEnabled() : ShownNode() != nullptr);
    if (shared)
        action->setStatusTip(shared->statusTip());
    if (id == cmd::ID_MODIFY)
        connect(action, &QAction::triggered, this, &CPasswordListView::OnModify);
    else if (id == cmd::ID_DELETE)
        connect(action, &QAction::triggered, this, &CPasswordListView::OnDelete);
    else if (shared)
        connect(action, &QAction::triggered, shared, &QAction::trigger);
    return action;
}

void CPasswordListView::ShowContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("listMenu"));
    FillMenu(&menu, ContextMenuLayout(kListMenu), [&](int id) { return MenuAction(id, &menu); });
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
