// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>
#include <QString>

namespace quillock {

// A dialog button that follows the theme. With border style 0 it is a plain push button; with
// border style 3 it is drawn in the colours of its display style. It can hold a caption for
// each theme ("Find Next" plain, "&Find Next" drawn) so that ApplyDialogTheme can switch it.
class CGuiButton : public QPushButton {
    Q_OBJECT
  public:
    static constexpr int kBorderPlain = 0;
    static constexpr int kBorderDrawn = 3;

    explicit CGuiButton(QWidget* parent = nullptr);
    // `themedCaption` is shown under Office 2003; empty means the same as `plainCaption`.
    CGuiButton(const QString& plainCaption, const QString& themedCaption = QString(),
               QWidget* parent = nullptr);

    void SetStyleBorder(int border);
    int styleBorder() const { return m_border; }

    void SetCaption(const QString& caption);
    QString caption() const { return m_caption; }
    // Without text the button shows only its icon; the caption is kept for later.
    void ShowText(bool show);
    bool isTextShown() const { return m_showText; }

    void SetThemeCaptions(const QString& plainCaption, const QString& themedCaption);
    QString plainCaption() const { return m_plainCaption; }
    QString themedCaption() const { return m_themedCaption; }
    // Office XP: plain push button with the plain caption. Office 2003: border style 3 and
    // the themed caption. Buttons without theme captions keep their caption.
    void ApplyTheme(bool officeXp);

    void SetStyle(int style);
    int style() const { return m_style; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_border = kBorderDrawn;
    int m_style;
    bool m_showText = true;
    QString m_caption;
    QString m_plainCaption;
    QString m_themedCaption;
};

}  // namespace quillock
