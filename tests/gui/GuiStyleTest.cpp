// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include "frame/COutlookView.h"
#include "frame/CaptionBar.h"
#include "commands/CommandIds.h"
#include "widgets/CGuiButton.h"
#include "widgets/CGuiFolder.h"
#include "widgets/CGuiFolderHeader.h"
#include "widgets/CGuiMiniSplitter.h"
#include "widgets/CGuiMiniTool.h"
#include "widgets/CGuiOutLook.h"
#include "widgets/CGuiToolButton.h"
#include "widgets/DialogTheme.h"
#include "widgets/GuiDrawLayer.h"
#include "widgets/GuiStyle.h"

using namespace quillock;

namespace {

// Reads the Window role, which the theme code is expected to set on each widget it recolours.
QColor windowColor(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

// sRGB relative luminance: each channel is linearized, then weighted 0.2126, 0.7152 and 0.0722.
// Black gives 0 and white gives 1.
double luminance(const QColor& color) {
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

// Contrast ratio from 1 to 21, the same whichever colour comes first. For black against white: (1
// + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// What the frame does on a theme change, reduced to the pieces under test.
void switchTheme(int style, CaptionBar& bar, COutlookView& view) {
    // The globals are set before the widgets restyle. cleanup puts them back because they outlive
    // each test.
    g_bOfficeXpTheme = style == STYLE_OFFICE_XP ? 1 : 0;
    GuiDrawLayer::m_Style = style;
    bar.SetStyle(style);
    view.ApplyShortcutStyle(style);
}

}  // namespace

class GuiStyleTest : public QObject {
    Q_OBJECT
  private slots:
    void cleanup();
    void stylesHaveReadableDistinctColours();
    void switchingStyleRecoloursEverything();
    void captionBarTexts();
    void altIFocusesTheFindBox();
    void enterAndGoBothSendFindGo();
};

// QtTest calls this after every test function, so a test that switched to XP does not leave the
// globals at XP for the next one.
void GuiStyleTest::cleanup() {
    g_bOfficeXpTheme = 0;
    GuiDrawLayer::m_Style = STYLE_OFFICE_2003;
}

void GuiStyleTest::stylesHaveReadableDistinctColours() {
    // The button highlight colour is used as the white of the caption bar's Find: text.
    const QColor white = GuiDrawLayer::GetRGBColorBTNHigh();
    for (int style : {STYLE_OFFICE_XP, STYLE_OFFICE_2003}) {
        // The caption bar puts black text (file name, Go) and white text (Find:) on the shadow.
        const QColor shadow = GuiDrawLayer::GetRGBColorShadow(style);
        // QVERIFY2 prints the failing shadow colour's name.
        QVERIFY2(contrast(shadow, Qt::black) >= 4.5, qPrintable(shadow.name()));
        QVERIFY2(contrast(shadow, white) >= 4.5, qPrintable(shadow.name()));
        // Face and hot backgrounds carry black text and must reach the stricter ratio of 7.
        QVERIFY(contrast(GuiDrawLayer::GetRGBColorFace(style), Qt::black) >= 7);
        QVERIFY(contrast(GuiDrawLayer::GetRGBColorHot(style), Qt::black) >= 7);
    }
    // The two styles must differ visibly in face and shadow, or switching styles would show no
    // change.
    QVERIFY(GuiDrawLayer::GetRGBColorFace(STYLE_OFFICE_XP) !=
            GuiDrawLayer::GetRGBColorFace(STYLE_OFFICE_2003));
    QVERIFY(GuiDrawLayer::GetRGBColorShadow(STYLE_OFFICE_XP) !=
            GuiDrawLayer::GetRGBColorShadow(STYLE_OFFICE_2003));
}

void GuiStyleTest::switchingStyleRecoloursEverything() {
    CaptionBar bar;
    COutlookView view;

    QDialog dialog;
    // Because the layout is installed on the dialog, each added widget is reparented to it and
    // freed with it.
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel("Find what:");
    auto* edit = new QLineEdit;
    auto* findNext = new CGuiButton("Find Next", "&Find Next");
    auto* cancel = new CGuiButton("Cancel", "&Cancel");
    auto* ok = new CGuiButton("OK");
    for (QWidget* widget : QList<QWidget*>{label, edit, findNext, cancel, ok}) {
        layout->addWidget(widget);
    }
    // Captured before any theme is applied, so the checks below prove the theme leaves an edit
    // field's base colour alone.
    const QColor editBase = edit->palette().color(QPalette::Base);

    // Going 2003, XP, 2003 checks that nothing from XP lingers once the style is switched back.
    for (int style : {STYLE_OFFICE_2003, STYLE_OFFICE_XP, STYLE_OFFICE_2003}) {
        const bool xp = style == STYLE_OFFICE_XP;
        const QColor face = GuiDrawLayer::GetRGBColorFace(style);
        const QColor shadow = GuiDrawLayer::GetRGBColorShadow(style);
        switchTheme(style, bar, view);
        ApplyDialogTheme(&dialog);

        QCOMPARE(windowColor(&bar), face);
        for (CGuiMiniTool* tool : {bar.fileTool(), bar.findTool()}) {
            QCOMPARE(tool->style(), style);
            QCOMPARE(windowColor(tool), shadow);
        }
        QCOMPARE(bar.fileTool()->GetButton(cmd::ID_FILE_CAPTION)->style(), style);
        QCOMPARE(bar.findTool()->GetButton(cmd::ID_FIND_GO)->style(), style);
        QCOMPARE(bar.captionSplitter()->color(), shadow);
        QCOMPARE(bar.captionSplitter()->lineColor(), GuiDrawLayer::GetRGBColorBTNHigh());

        CGuiFolder* folder = view.folder();
        QCOMPARE(windowColor(folder), face);
        for (int i = 0; i < folder->FolderCount(); ++i) {
            QCOMPARE(windowColor(view.page(i)), face);
            QCOMPARE(view.page(i)->style(), style);
            QCOMPARE(view.page(i)->items().first().button->style(), style);
            QCOMPARE(folder->FolderHeader(i)->style(), style);
        }

        QCOMPARE(windowColor(&dialog), face);
        QCOMPARE(windowColor(label), face);
        QCOMPARE(edit->palette().color(QPalette::Base), editBase);
        // XP buttons use the plain border; 2003 buttons use the drawn one.
        const int border = xp ? CGuiButton::kBorderPlain : CGuiButton::kBorderDrawn;
        for (CGuiButton* button : {findNext, cancel, ok}) {
            QCOMPARE(button->styleBorder(), border);
        }
        // Under XP the mnemonic ampersand is dropped, and back under 2003 "&Find Next" returns. OK
        // was built without a mnemonic text, so it reads "OK" either way.
        QCOMPARE(findNext->text(), xp ? QString("Find Next") : QString("&Find Next"));
        QCOMPARE(cancel->text(), xp ? QString("Cancel") : QString("&Cancel"));
        QCOMPARE(ok->text(), QString("OK"));
    }
}

void GuiStyleTest::captionBarTexts() {
    CaptionBar bar;
    CGuiToolButton* file = bar.fileTool()->GetButton(cmd::ID_FILE_CAPTION);
    CGuiToolButton* go = bar.findTool()->GetButton(cmd::ID_FIND_GO);
    QVERIFY(file != nullptr && go != nullptr);
    // The default texts carry trailing blanks, and the file button's tooltip starts equal to its
    // caption.
    QCOMPARE(bar.FileCaption(), QString("Untitled   "));
    QCOMPARE(file->toolTip(), QString("Untitled   "));
    QCOMPARE(file->fontColor(), QColor(Qt::black));
    QCOMPARE(go->caption(), QString("Go   "));
    QCOMPARE(go->toolTip(), QString("Click to begin Search   "));
    QCOMPARE(bar.findTool()->captionLabel()->text(), QString("F&ind:     "));
    QCOMPARE(bar.findEdit()->width(), 300);
    QCOMPARE(bar.height(), 32);

    // Caption and tooltip are set separately: the name is shown, the full path is in the tooltip.
    bar.SetFileCaption("bank.qlk   ", "/home/me/bank.qlk");
    QCOMPARE(bar.FileCaption(), QString("bank.qlk   "));
    QCOMPARE(file->toolTip(), QString("/home/me/bank.qlk"));
    file->click();  // nothing handles ID_FILE_CAPTION; the click must be harmless
    QCOMPARE(bar.FileCaption(), QString("bank.qlk   "));
}

// The window must be active so that Alt+I, the mnemonic of the "F&ind:" label, can move the focus
// to the edit.
void GuiStyleTest::altIFocusesTheFindBox() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    auto* bar = new CaptionBar;
    layout->addWidget(other);
    layout->addWidget(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTest::keyClick(other, Qt::Key_I, Qt::AltModifier);
    QVERIFY(bar->findEdit()->hasFocus());
}

void GuiStyleTest::enterAndGoBothSendFindGo() {
    CaptionBar bar;
    bar.show();
    QSignalSpy sent(&bar, &CaptionBar::commandTriggered);
    QLineEdit* edit = bar.findEdit();
    // Return on the main keys, Enter on the keypad and a click on Go each emit commandTriggered
    // once.
    QTest::keyClicks(edit, "bank");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    QTest::mouseClick(bar.findTool()->GetButton(cmd::ID_FIND_GO), Qt::LeftButton);
    // The text typed before the three triggers is still in the box afterwards.
    QCOMPARE(bar.FindText(), QString("bank"));
    QCOMPARE(sent.size(), 3);
    for (const QList<QVariant>& signal : sent) {
        // The first signal argument of every emission is the Go command's id.
        QCOMPARE(signal.at(0).toInt(), int(cmd::ID_FIND_GO));
    }
}

QTEST_MAIN(GuiStyleTest)
#include "GuiStyleTest.moc"
