// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FieldRowPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "views/FieldListModel.h"
#include "views/FieldRows.h"
#include "widgets/ImageStrips.h"

namespace quillock {

namespace {

// Text starts this far right of its cell's edge.
constexpr int kTextIndent = 5;
// Rows are at least as high as the 16-pixel pictures drawn in them, plus a separating line.
constexpr int kImageSize = 16;
// With 16-pixel pictures this is 17, the floor RowHeight applies whatever the font.
constexpr int kMinimumRowHeight = kImageSize + 1;

const QColor kMarkBackground(233, 233, 233);
const QColor kRowBackground(255, 255, 255);
const QColor kNameColour(0, 0, 0);
const QColor kValueColour(2, 66, 111);

}  // namespace

FieldRowPainter::FieldRowPainter() = default;

// The three picture strips load on the first call only and stay in the mutable cache, so a const
// painter can still fill it; every later call returns the same cached set. QList::value(0) gives
// an empty pixmap when the globe strip holds no picture, so a failed load draws nothing rather
// than failing.
const FieldRowPainter::Pictures& FieldRowPainter::LoadedPictures() const {
    if (!m_pictures) {
        m_pictures = Pictures{LoadBitmapImageList(QString::fromLatin1(pictures::kValueToggle16),
                                                  pictures::kSmallImageWidth),
                              LoadBitmapImageList(QString::fromLatin1(pictures::kRecordIcons16),
                                                  pictures::kSmallImageWidth),
                              LoadBitmapImageList(QString::fromLatin1(pictures::kLinkGlobe16),
                                                  pictures::kSmallImageWidth)
                                  .value(0)};
    }
    return *m_pictures;
}

// The text line plus three pixels, floored at the picture height: a font 13 pixels high gives 17
// (the floor), one 20 pixels high gives 23.
int FieldRowPainter::RowHeight(const QFontMetrics& metrics) {
    return std::max(kMinimumRowHeight, metrics.height() + 3);
}

void FieldRowPainter::PaintRow(QPainter& painter, const FieldListModel& model, int row,
                               const QRect& name, const QRect& value, int paneWidth, bool current,
                               const QFont& font) const {
    // The name cell's height is taken as the row's height; the value cell is expected to share it.
    const int height = name.height();
    // One pixel of the control's own background is left between the rows.
    painter.fillRect(QRect(0, name.top(), paneWidth, height - 1),
                     current ? kMarkBackground : kRowBackground);

    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    QFont nameFont = font;
    nameFont.setWeight(QFont::Bold);
    painter.setFont(nameFont);
    painter.setPen(kNameColour);
    painter.drawText(name.adjusted(kTextIndent, 0, 0, -1), flags, model.RowName(row));
    painter.setFont(font);
    painter.setPen(kValueColour);
    const QString text = model.RowText(row);
    painter.drawText(value.adjusted(kTextIndent, 0, 0, -1), flags, text);

    // Centres a 16-pixel picture in the row less its separating line: a 23-pixel row gives (22 -
    // 16) / 2 = 3 pixels below the top, a 17-pixel row gives 0.
    const int imageTop = name.top() + std::max(0, (height - 1 - kImageSize) / 2);
    const Pictures& images = LoadedPictures();
    // The switch is drawn only for items, with its left edge kToggleZone pixels from the pane's
    // right edge, inside the area a click toggles.
    if (row == FieldRows::kToggleRow && model.Record().kind == NodeKind::Item) {
        const int image =
            model.ShowValues() ? pictures::kValuesShownImage : pictures::kValuesHiddenImage;
        painter.drawPixmap(paneWidth - FieldRows::kToggleZone, imageTop,
                           images.toggleImages.value(image));
    }
    // IconRow() is -1 while no record is shown, so no row matches then; an icon number outside the
    // strip draws an empty pixmap.
    if (row == model.IconRow())
        painter.drawPixmap(value.left() + kTextIndent, imageTop,
                           images.iconImages.value(model.Record().icon));
    // Tested on the text as shown, so a masked value never gets the globe; the globe sits in the
    // last kLinkZone pixels of the name column, just left of the value cell.
    if (FieldRows::IsLinkText(text))
        painter.drawPixmap(value.left() - FieldRows::kLinkZone, imageTop, images.linkImage);
}

}  // namespace quillock
