// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace quillock {

class CGuiToolButton;

// One folder's page of the shortcut bar: a column of large buttons, each a 32x32 picture above
// its caption. The buttons take keyboard focus like any other button; a click sends the
// button's command.
class CGuiOutLook : public QWidget {
    Q_OBJECT
  public:
    // What each item was added with; the button shows the caption and sends the command.
    struct Item {
        int command;
        int image;
        CGuiToolButton* button;
    };

    explicit CGuiOutLook(QWidget* parent = nullptr);

    // The pictures the items take by index; an index outside the list gives no picture.
    void SetImageList(const QList<QPixmap>& images);
    CGuiToolButton* AddItem(int command, const QString& caption, int image, const QString& tooltip);

    const QList<Item>& items() const { return m_items; }
    CGuiToolButton* GetButton(int command) const;

    void SetStyle(int style);
    int style() const { return m_style; }

  signals:
    void commandTriggered(int id);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QVBoxLayout* m_layout;
    QList<QPixmap> m_images;
    QList<Item> m_items;
    int m_style;
};

}  // namespace quillock
