// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPixmap>

#include <optional>

class QFont;
class QFontMetrics;
class QPainter;
class QRect;

namespace quillock {

class FieldListModel;

// Draws the rows of the field list: bold names in black, values in dark blue, the current row
// on grey, and the pictures some rows carry: the show/hide switch on an item's row 1, the
// record's picture in the Icon row and the globe before a web address.
class FieldRowPainter {
  public:
    FieldRowPainter();

    // Rows are as high as a line of text plus a little air, and never lower than the pictures
    // drawn in them plus a separating line.
    static int RowHeight(const QFontMetrics& metrics);

    // Paints `row` of `model` into its `name` and `value` cells of a pane `paneWidth` wide.
    void PaintRow(QPainter& painter, const FieldListModel& model, int row, const QRect& name,
                  const QRect& value, int paneWidth, bool current, const QFont& font) const;

  private:
    struct Pictures {
        QList<QPixmap> toggleImages;
        QList<QPixmap> iconImages;
        QPixmap linkImage;
    };
    // The pictures load with the first row painted: the window starts with no file open and
    // paints no rows, so its start does not wait for them.
    const Pictures& LoadedPictures() const;

    mutable std::optional<Pictures> m_pictures;
};

}  // namespace quillock
