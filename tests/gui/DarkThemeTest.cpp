#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>

#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/CMainToolBar.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "widgets/GuiStyle.h"
#include "widgets/PanePalette.h"

using namespace quillock;

namespace {

// The readable minimum for body text.
constexpr double kMinimumContrast = 4.5;

// A desktop with a dark colour scheme: light text on dark surfaces.
QPalette DarkPalette() {
    QPalette dark;
    const QColor surface(0x2b, 0x2b, 0x2b), face(0x3c, 0x3c, 0x3c), text(0xee, 0xee, 0xee);
    dark.setColor(QPalette::Window, face);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, surface);
    dark.setColor(QPalette::AlternateBase, face);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, face);
    dark.setColor(QPalette::ButtonText, text);
    return dark;
}

}  // namespace

class DarkThemeTest : public QObject {
    Q_OBJECT
  private slots:
    void contrastRatioMatchesTheGuidelines() {
        QCOMPARE(qRound(ContrastRatio(Qt::black, Qt::white)), 21);
        QCOMPARE(ContrastRatio(Qt::gray, Qt::gray), 1.0);
        QVERIFY(ContrastRatio(QColor(0xee, 0xee, 0xee), Qt::white) < kMinimumContrast);
    }

    // The palette changes before and after the window is built: both must stay readable.
    void textContrastsWithItsSurfaceUnderADarkDesktop_data() {
        QTest::addColumn<bool>("darkBeforeWindow");
        QTest::addColumn<int>("style");
        QTest::newRow("dark at start, Office 2003") << true << int(STYLE_OFFICE_2003);
        QTest::newRow("dark at start, Office XP") << true << int(STYLE_OFFICE_XP);
        QTest::newRow("turned dark while running") << false << int(STYLE_OFFICE_2003);
    }
    void textContrastsWithItsSurfaceUnderADarkDesktop() {
        QFETCH(bool, darkBeforeWindow);
        QFETCH(int, style);
        const QPalette original = QApplication::palette();
        if (darkBeforeWindow)
            QApplication::setPalette(DarkPalette());
        {
            PasswordDocument document;
            CMainFrame frame(document);
            frame.ApplyTheme(style);
            if (!darkBeforeWindow)
                QApplication::setPalette(DarkPalette());
            frame.show();
            // The panes drawn white keep dark text.
            for (QWidget* pane : std::initializer_list<QWidget*>{
                     frame.GetTreeView(), frame.GetListView(), frame.GetNotesView()}) {
                const QPalette& p = pane->palette();
                QCOMPARE(p.color(QPalette::Base), QColor(Qt::white));
                QVERIFY2(ContrastRatio(p.color(QPalette::Base), p.color(QPalette::Text)) >=
                             kMinimumContrast,
                         qPrintable(pane->objectName()));
            }
            // The bars' faces come with a text colour of their own.
            for (QWidget* bar : std::initializer_list<QWidget*>{frame.menuBar(), frame.GetToolBar(),
                                                                frame.statusBar()}) {
                const QPalette& p = bar->palette();
                QVERIFY2(ContrastRatio(p.color(QPalette::Window), p.color(QPalette::WindowText)) >=
                             kMinimumContrast,
                         qPrintable(bar->objectName()));
                QVERIFY2(ContrastRatio(p.color(QPalette::Button), p.color(QPalette::ButtonText)) >=
                             kMinimumContrast,
                         qPrintable(bar->objectName()));
            }
        }
        QApplication::setPalette(original);
    }
};

QTEST_MAIN(DarkThemeTest)
#include "DarkThemeTest.moc"
