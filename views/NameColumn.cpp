// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/NameColumn.h"

#include <algorithm>

namespace quillock {

bool NameColumn::SetWanted(int width) noexcept {
    if (width < kMinimumWidth || width > kMaximumWidth)
        return false;
    m_wanted = width;
    return true;
}

int NameColumn::WidthIn(int paneWidth) const noexcept {
    return DraggedTo(m_wanted, paneWidth);
}

// The name column leaves at least kMinimumValueWidth: in a 400-pixel pane a drag to 350 gives 300
// and a drag to 10 gives 24; in a pane 124 pixels or narrower it is always 24.
int NameColumn::DraggedTo(int x, int paneWidth) noexcept {
    const int widest = std::max(kMinimumWidth, paneWidth - kMinimumValueWidth);
    return std::clamp(x, kMinimumWidth, std::min(widest, kMaximumWidth));
}

// The grip lies just right of the column's edge: with a width of 150, x from 151 to 154.
bool NameColumn::OnGrip(int x, int width) noexcept {
    return x > width && x <= width + kGripWidth;
}

}  // namespace quillock
