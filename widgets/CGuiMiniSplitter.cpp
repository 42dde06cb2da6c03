// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CGuiMiniSplitter.h"

#include <QHBoxLayout>
#include <QPainter>

#include "widgets/CGuiMiniTool.h"

namespace quillock {

namespace {
constexpr int kGap = 7;  // room for the parting line between the tools
}

CGuiMiniSplitter::CGuiMiniSplitter(QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Spacing of kGap between the two tools leaves room for the parting line.
    m_layout->setSpacing(kGap);
}

bool CGuiMiniSplitter::AddMiniToolLeft(CGuiMiniTool* tool) {
    // Each side takes one tool only; a null tool or a second tool for a side gives false.
    if (tool == nullptr || m_left != nullptr) {
        return false;
    }
    m_left = tool;
    // The left tool is inserted at the front with stretch 1, so it comes before any right tool and
    // takes the extra width; the right tool keeps its size.
    m_layout->insertWidget(0, tool, 1);
    return true;
}

bool CGuiMiniSplitter::AddMiniToolRight(CGuiMiniTool* tool) {
    if (tool == nullptr || m_right != nullptr) {
        return false;
    }
    m_right = tool;
    m_layout->addWidget(tool, 0);
    return true;
}

void CGuiMiniSplitter::SetColor(const QColor& background, const QColor& line) {
    m_background = background;
    m_line = line;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    // Also setting the palette's window colour means children that fill from the palette match the
    // background.
    setPalette(palette);
    update();
}

void CGuiMiniSplitter::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // An invalid colour, the QColor default, means no fill at all.
    if (m_background.isValid()) {
        painter.fillRect(rect(), m_background);
    }
    if (m_left != nullptr && m_right != nullptr && m_line.isValid()) {
        // The line sits in the middle of the gap: a left tool ending at x 99 and a right tool
        // starting at 107 give (99 + 107 + 1) / 2 = 103.
        const int x = (m_left->geometry().right() + m_right->geometry().left() + 1) / 2;
        painter.setPen(m_line);
        // The line stops 4 pixels short of the top and bottom edges.
        painter.drawLine(x, 4, x, height() - 5);
    }
}

}  // namespace quillock
