// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace quillock {

class CGuiToolButton;

// A horizontal strip of small tool buttons, optionally led by a caption and holding one edit
// box, such as the two halves of the caption bar. The strip draws its own background colour;
// its buttons draw on it.
class CGuiMiniTool : public QWidget {
    Q_OBJECT
  public:
    explicit CGuiMiniTool(QWidget* parent = nullptr);

    // The pictures the buttons take by index; an index outside the list gives no picture.
    void SetImageList(const QList<QPixmap>& images);
    // Appends a button; the strip keeps it and forwards its command.
    CGuiToolButton* AddButton(int image, int command, const QString& caption,
                              const QString& tooltip);
    // The button that sends `command`, or null.
    CGuiToolButton* GetButton(int command) const;

    // Takes `edit` into the strip after the buttons added so far, `width` pixels wide.
    void CreateEdit(QLineEdit* edit, int width);
    QLineEdit* edit() const { return m_edit; }

    // A caption at the start of the strip; its mnemonic ("&Find:") focuses the edit box.
    void SetCaption(const QString& text);
    QLabel* captionLabel() const { return m_caption; }
    void SetColorCaption(const QColor& color);

    void SetColor(const QColor& color);
    QColor color() const { return m_color; }

    // With autosize the strip keeps to the width of its contents; without, it takes the room
    // its parent gives it.
    void AutoSize(bool autoSize);

    void SetStyle(int style);
    int style() const { return m_style; }

  signals:
    void commandTriggered(int id);

  private:
    QHBoxLayout* m_layout;
    QLabel* m_caption = nullptr;
    QLineEdit* m_edit = nullptr;
    QList<CGuiToolButton*> m_buttons;
    QList<QPixmap> m_images;
    QColor m_color;
    int m_style;
};

}  // namespace quillock
