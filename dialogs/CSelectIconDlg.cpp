// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CSelectIconDlg.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"
#include "widgets/ImageStrips.h"

namespace quillock {

namespace {

// Room around each picture in the grid.
constexpr int kCellPadding = 8;

}  // namespace

CSelectIconDlg::CSelectIconDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("selectIconDlg");
    setWindowTitle(QStringLiteral("Select Icon"));

    const QSize iconSize(pictures::kRecordIconLargeWidth, pictures::kRecordIconLargeHeight);
    m_iconList = new QListWidget(this);
    m_iconList->setObjectName("iconList");
    m_iconList->setViewMode(QListView::IconMode);
    m_iconList->setMovement(QListView::Static);
    m_iconList->setResizeMode(QListView::Adjust);
    m_iconList->setWrapping(true);
    m_iconList->setUniformItemSizes(true);
    m_iconList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_iconList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_iconList->setIconSize(iconSize);
    m_iconList->setGridSize(iconSize + QSize(kCellPadding, kCellPadding));

    // One entry per picture, in strip order, so an entry's row is the icon index.
    const QList<QIcon> pictures = LoadIconList(QString::fromLatin1(pictures::kRecordIcons32),
                                               pictures::kRecordIconLargeWidth);
    for (const QIcon& picture : pictures)
        new QListWidgetItem(picture, QString(), m_iconList);
    connect(m_iconList, &QListWidget::itemDoubleClicked, this, &CSelectIconDlg::accept);

    auto* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_iconList, 1);
    layout->addWidget(buttons);

    // 266 x 215 dialog units in the program's old dialog font.
    resize(400, 350);
    ApplyDialogTheme(this);
}

void CSelectIconDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The caller sets m_nIcon after construction, so the mark is placed on opening.
    QListWidgetItem* current = m_iconList->item(m_nIcon);
    if (current != nullptr) {
        m_iconList->setCurrentItem(current);
        m_iconList->scrollToItem(current);
    } else {
        m_iconList->setCurrentItem(nullptr);
        m_iconList->clearSelection();
    }
    m_iconList->setFocus();
}

void CSelectIconDlg::accept() {
    // The marked picture; without one (an icon number the strip does not have, and no click),
    // the record keeps its number.
    if (m_iconList->currentRow() >= 0)
        m_nIcon = m_iconList->currentRow();
    QDialog::accept();
}

}  // namespace quillock
