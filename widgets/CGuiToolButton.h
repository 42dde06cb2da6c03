// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QToolButton>

namespace quillock {

// A flat button with a picture and a caption that sends one command when clicked. The caption
// bar shows it with the picture beside the caption; the shortcut bar's pages show it with a
// large picture above a caption that wraps.
class CGuiToolButton : public QToolButton {
    Q_OBJECT
  public:
    explicit CGuiToolButton(int command = -1, QWidget* parent = nullptr);

    int command() const { return m_command; }
    void SetCommand(int command) { m_command = command; }

    // A null picture leaves the caption alone on the button.
    void SetImage(const QPixmap& image);
    QPixmap image() const { return m_image; }

    // Background behind the button; an invalid colour lets the parent show through.
    void SetColor(const QColor& color);
    QColor color() const { return m_color; }
    void SetFontColor(const QColor& color);
    // The colour the caption is drawn in: the one set, else the palette's button text.
    QColor fontColor() const;

    // Captions take '&' as in menus: "&&" shows one '&'.
    void SetCaption(const QString& caption);
    QString caption() const { return text(); }
    void SetToolTip(const QString& tooltip) { setToolTip(tooltip); }

    void SetStyle(int style);
    int style() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

  signals:
    void commandTriggered(int id);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool isStacked() const { return toolButtonStyle() == Qt::ToolButtonTextUnderIcon; }
    QSize imageSpace() const;
    int wrappedTextHeight(int textWidth) const;

    int m_command;
    int m_style;
    QPixmap m_image;
    QColor m_color;
    QColor m_fontColor;
    // The last wrapped caption height worked out, with what it was worked out for.
    mutable int m_wrapWidth = -1;
    mutable int m_wrapHeight = 0;
    mutable QString m_wrapText;
    mutable QFont m_wrapFont;
};

}  // namespace quillock
