// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillock {

// The width of the field list's name column: the one the user chose by dragging the line between
// the columns, or the default, and what of it a pane of a given width can show. The value column
// always keeps a part of the pane, and the name column never shrinks to nothing.
class NameColumn {
  public:
    static constexpr int kDefaultWidth = 150;
    static constexpr int kMinimumWidth = 24;
    // Wider than any screen: a width this large is damage, never a choice.
    static constexpr int kMaximumWidth = 4096;
    // The value column keeps at least this much of the pane: room for a short value or a mask
    // left of the show/hide switch, which takes the pane's last 50 pixels on row 1.
    static constexpr int kMinimumValueWidth = 100;
    // The grip by which the line between the columns is dragged: the first pixels of the value
    // column, which hold no text.
    static constexpr int kGripWidth = 4;

    // Takes a width from the settings or from a drag; a width outside the sensible range is
    // ignored and false is returned.
    bool SetWanted(int width) noexcept;
    int Wanted() const noexcept { return m_wanted; }

    // The width the column has in a pane `paneWidth` pixels wide.
    int WidthIn(int paneWidth) const noexcept;
    // The width a drag of the line to `x` asks for in such a pane.
    static int DraggedTo(int x, int paneWidth) noexcept;
    // Whether `x` lies on the grip of a name column `width` pixels wide.
    static bool OnGrip(int x, int width) noexcept;

  private:
    int m_wanted = kDefaultWidth;
};

}  // namespace quillock
