// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QtTest>

#include <functional>
#include <memory>

#include "dialogs/CAboutDlg.h"
#include "dialogs/CAppPreferenceDlg.h"
#include "dialogs/CChangePasswordDlg.h"
#include "dialogs/CColorSettingsDlg.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/CFindDlg.h"
#include "dialogs/CHintQuestionDlg.h"
#include "dialogs/CImportPreviewDlg.h"
#include "dialogs/CLoadFromTemplateDlg.h"
#include "dialogs/CMergeDlg.h"
#include "dialogs/CNewFileDlg.h"
#include "dialogs/COneTimeCodeDlg.h"
#include "dialogs/CPasswordGeneratorDlg.h"
#include "dialogs/CPasswordHealthDlg.h"
#include "dialogs/CPreferencesDlg.h"
#include "dialogs/CSelectIconDlg.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/Prompts.h"
#include "dialogs/StrengthMeter.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/CMainToolBar.h"
#include "store/FormatImport.h"
#include "store/Merge.h"
#include "store/SystemRandomSource.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "widgets/ClipboardService.h"
#include "widgets/GuiStyle.h"
#include "widgets/PanePalette.h"

using namespace quillock;
using namespace quillock::testing;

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

// The roles widgets draw text and marks with.
constexpr QPalette::ColorRole kTextRoles[] = {
    QPalette::WindowText,      QPalette::ButtonText,      QPalette::Text, QPalette::BrightText,
    QPalette::PlaceholderText, QPalette::HighlightedText, QPalette::Link, QPalette::LinkVisited,
};

// The part of `top` that `widget` paints itself: for a scroll area its viewport, else its
// rectangle less its visible children's.
QRegion OwnArea(QWidget* widget, QWidget* top) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        QWidget* viewport = area->viewport();
        return QRegion(QRect(viewport->mapTo(top, QPoint(0, 0)), viewport->size()));
    }
    QRegion own(QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()));
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow())
            own -= QRect(child->mapTo(top, QPoint(0, 0)), child->size());
    return own;
}

// How well the text of `widget` reads: `top` is rendered as it is and again with the widget's
// text colours made transparent, so the pixels that change are its text and the second
// picture holds what is painted behind them. A glyph's fully covered pixels carry the text's
// own colour; the rest are blends towards the background. So the measure is the highest
// contrast of a text pixel with its background; 0 when the widget drew no text at all.
double TextContrast(QWidget* top, QWidget* widget) {
    const QImage shown = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPalette original = widget->palette();
    QPalette blank = original;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : kTextRoles)
            blank.setColor(group, role, Qt::transparent);
    widget->setPalette(blank);
    const QImage behind = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    widget->setPalette(original);
    const qreal ratio = shown.devicePixelRatio();
    double best = 0;
    for (const QRect& rect : OwnArea(widget, top)) {
        const QRect pixels =
            QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
        for (int y = pixels.top(); y <= pixels.bottom() && y < shown.height(); ++y)
            for (int x = pixels.left(); x <= pixels.right() && x < shown.width(); ++x) {
                const QRgb text = shown.pixel(x, y), background = behind.pixel(x, y);
                if (text != background)
                    best = std::max(best, ContrastRatio(QColor(text), QColor(background)));
            }
    }
    return best;
}

bool ShowsText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return !label->text().trimmed().isEmpty() && label->pixmap().isNull();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return !button->text().isEmpty();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return !edit->text().isEmpty();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return !group->title().isEmpty();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return !combo->isEditable() && !combo->currentText().isEmpty();
    if (auto* page = qobject_cast<QTextEdit*>(widget))
        return !page->document()->isEmpty();
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        return view->model() != nullptr && view->model()->rowCount(view->rootIndex()) > 0 &&
               !view->model()->index(0, 0, view->rootIndex()).data().toString().isEmpty();
    return false;
}

// Every label, edit box, button, group title, list and page of a shown window whose text reads
// worse than the minimum, as 'type name "text": ratio'; "nothing to read" when none shows text.
// Disabled controls are left out, as the accessibility guidelines leave them: their faint text
// is how they say they are off.
QStringList Unreadable(QWidget* top) {
    // Empty boxes and lines would hide their colours; they get a sample to show. Selected text
    // is drawn in the desktop's selection colours, so nothing is selected.
    for (QLineEdit* edit : top->findChildren<QLineEdit*>())
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("Sample 123"));
    for (QLabel* label : top->findChildren<QLabel*>())
        if (label->isVisible() && label->text().isEmpty() && label->pixmap().isNull())
            label->setText(QStringLiteral("Sample"));
    QApplication::processEvents();
    for (QLineEdit* edit : top->findChildren<QLineEdit*>())
        edit->deselect();
    QStringList failures;
    int measured = 0;
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->isWindow() ||
            !ShowsText(widget))
            continue;
        ++measured;
        const double contrast = TextContrast(top, widget);
        if (contrast < kMinimumContrast)
            failures << QStringLiteral("%1 %2 \"%3\": %4")
                            .arg(QString::fromLatin1(widget->metaObject()->className()),
                                 widget->objectName(), widget->property("text").toString().left(30),
                                 QString::number(contrast, 'f', 2));
    }
    if (measured == 0)
        failures << QStringLiteral("nothing to read");
    return failures;
}

// The window's own dialogs, made as the commands make them.
struct DialogMaker {
    const char* name;
    std::function<std::unique_ptr<QWidget>(Prompts&, ClipboardService&)> make;
};

const QList<DialogMaker>& Dialogs() {
    static const QList<DialogMaker> dialogs{
        {"CAboutDlg", [](Prompts&, ClipboardService&) { return std::make_unique<CAboutDlg>(); }},
        {"CAppPreferenceDlg",
         [](Prompts&, ClipboardService&) { return std::make_unique<CAppPreferenceDlg>(nullptr); }},
        {"CChangePasswordDlg",
         [](Prompts& p, ClipboardService&) { return std::make_unique<CChangePasswordDlg>(p); }},
        {"CColorSettingsDlg",
         [](Prompts& p, ClipboardService&) { return std::make_unique<CColorSettingsDlg>(p); }},
        {"CEnterPasswordDlg",
         [](Prompts& p, ClipboardService&) {
             auto dialog = std::make_unique<CEnterPasswordDlg>(p);
             dialog->SetShowHintButton(true);
             return dialog;
         }},
        {"CFindDlg",
         [](Prompts&, ClipboardService&) {
             auto dialog = std::make_unique<CFindDlg>();
             dialog->SetMessage(QStringLiteral("Search string not found"));
             return dialog;
         }},
        {"CHintQuestionDlg",
         [](Prompts& p, ClipboardService&) {
             auto dialog = std::make_unique<CHintQuestionDlg>(p);
             dialog->SetSetMode(false);
             dialog->SetQuestion("Name of your first pet?");
             return dialog;
         }},
        {"CLoadFromTemplateDlg",
         [](Prompts& p, ClipboardService&) { return std::make_unique<CLoadFromTemplateDlg>(p); }},
        {"CNewFileDlg",
         [](Prompts& p, ClipboardService&) { return std::make_unique<CNewFileDlg>(p); }},
        {"CPasswordGeneratorDlg",
         [](Prompts& p, ClipboardService& c) {
             return std::make_unique<CPasswordGeneratorDlg>(p, c);
         }},
        {"COneTimeCodeDlg",
         [](Prompts& p, ClipboardService&) {
             return std::make_unique<COneTimeCodeDlg>(p, QStringLiteral("Site"));
         }},
        {"CPasswordHealthDlg",
         [](Prompts& p, ClipboardService&) {
             return std::make_unique<CPasswordHealthDlg>(std::vector<HealthEntry>{},
                                                         std::vector<QString>{}, p, nullptr);
         }},
        {"CMergeDlg",
         [](Prompts&, ClipboardService&) {
             // A merge that adds one record, living as long as the test program.
             static RecordTree open;
             static const std::unique_ptr<const Merge> merge = [] {
                 InsertNode(open, nullptr, Node("Root", NodeKind::Root));
                 auto other = std::make_unique<RecordTree>();
                 TreeNode* root = InsertNode(*other, nullptr, Node("Root", NodeKind::Root));
                 InsertNode(*other, root, Node("Gmail", NodeKind::Item));
                 return std::make_unique<const Merge>(open, std::move(other), "other.qlk", 0,
                                                      SystemRandomSource::Shared());
             }();
             return std::make_unique<CMergeDlg>(*merge);
         }},
        {"CImportPreviewDlg",
         [](Prompts&, ClipboardService&) {
             // An import of one item that loses its history, living as long as the test program.
             static const ForeignImport read = [] {
                 ForeignImport made;
                 TreeNode* group =
                     InsertNode(*made.records, nullptr, Node("Email", NodeKind::Category));
                 InsertNode(*made.records, group, Node("Gmail", NodeKind::Item));
                 made.notImported.push_back("Email / Gmail: 2 older versions");
                 return made;
             }();
             return std::make_unique<CImportPreviewDlg>(read, QStringLiteral("Root"));
         }},
        {"StrengthMeter",
         [](Prompts&, ClipboardService&) {
             auto meter = std::make_unique<StrengthMeter>();
             meter->Show(QStringLiteral("correct horse"));
             return meter;
         }},
        {"CPreferencesDlg",
         [](Prompts& p, ClipboardService&) { return std::make_unique<CPreferencesDlg>(p); }},
        {"CSelectIconDlg",
         [](Prompts&, ClipboardService&) { return std::make_unique<CSelectIconDlg>(); }},
        {"HelpWindow",
         [](Prompts&, ClipboardService&) {
             auto window = std::make_unique<HelpWindow>();
             window->ShowPage(QStringLiteral(QUILLOCK_MANUAL_INDEX));
             return window;
         }},
    };
    return dialogs;
}

// Light and dark desktops under both display styles.
void AddPaletteRows() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("style");
    QTest::newRow("dark, Office 2003") << true << int(STYLE_OFFICE_2003);
    QTest::newRow("dark, Office XP") << true << int(STYLE_OFFICE_XP);
    QTest::newRow("light, Office 2003") << false << int(STYLE_OFFICE_2003);
    QTest::newRow("light, Office XP") << false << int(STYLE_OFFICE_XP);
}

// Puts the desktop's palette and the display style in place for one test, and back after.
class DesktopLook {
  public:
    DesktopLook(bool dark, int style) : m_palette(QApplication::palette()) {
        QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
        g_bOfficeXpTheme = style == STYLE_OFFICE_XP ? 1 : 0;
    }
    ~DesktopLook() {
        QApplication::setPalette(m_palette);
        g_bOfficeXpTheme = 0;
    }

  private:
    QPalette m_palette;
};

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

    // Every dialog of the window, rendered: each label, edit box, button and list reads on what
    // is painted behind it.
    void everyDialogIsReadable_data() { AddPaletteRows(); }
    void everyDialogIsReadable() {
        QFETCH(bool, dark);
        QFETCH(int, style);
        DesktopLook look(dark, style);
        RecordingPrompts prompts;
        ClipboardService clipboard;
        QStringList failures;
        for (const DialogMaker& maker : Dialogs()) {
            std::unique_ptr<QWidget> dialog = maker.make(prompts, clipboard);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            for (const QString& failure : Unreadable(dialog.get()))
                failures << QString::fromLatin1(maker.name) + ": " + failure;
            // For a look with one's own eyes: QUILLOCK_DIALOG_PICTURES=folder keeps them.
            const QString pictures = qEnvironmentVariable("QUILLOCK_DIALOG_PICTURES");
            if (!pictures.isEmpty())
                dialog->grab().save(QDir(pictures).filePath(
                    QStringLiteral("%1 %2.png").arg(maker.name, QTest::currentDataTag())));
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

    // The messages and the file, font and colour choosers, as the prompts show them.
    void everyMessageAndChooserIsReadable_data() { AddPaletteRows(); }
    void everyMessageAndChooserIsReadable() {
        QFETCH(bool, dark);
        QFETCH(int, style);
        DesktopLook look(dark, style);
        CFindDlg parent;  // a themed dialog, as most messages have one
        parent.show();
        QtPrompts prompts;
        const QList<std::pair<QString, std::function<void()>>> shows{
            {"information", [&] { prompts.Inform(&parent, "The file was saved."); }},
            {"stop", [&] { prompts.Stop(&parent, "The file could not be opened."); }},
            {"question", [&] { prompts.AskYesNo(&parent, "Delete the item?"); }},
            {"warning", [&] { prompts.Warn(&parent, "The file is in use."); }},
            {"warning with a box",
             [&] {
                 bool doNotShowAgain = false;
                 prompts.Warn(&parent, "The workbook holds passwords.", doNotShowAgain);
             }},
            {"choice",
             [&] {
                 prompts.AskChoice(&parent, "Seal the file?", {"Seal", "Keep"});
             }},
            {"file chooser",
             [&] { prompts.OpenFileName(&parent, "Open", "Password Files (*.qlk)", "qlk"); }},
            {"font chooser", [&] { prompts.ChooseFont(&parent, parent.font()); }},
            {"colour chooser", [&] { prompts.ChooseColor(&parent, Qt::red); }},
        };
        QStringList failures;
        for (const auto& [name, show] : shows) {
            ModalDriver driver;
            bool seen = false;
            driver.WhenOpen<QDialog>([&, name = name](QDialog* box) {
                seen = true;
                for (const QString& failure : Unreadable(box))
                    failures << name + ": " + failure;
                box->reject();
            });
            show();
            QVERIFY2(seen && !driver.stuck, qPrintable(name));
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

    // A dialog added to the window without a place in the list above fails here.
    void theReadabilityTestKnowsEveryDialog() {
        QDir folder(QStringLiteral(QUILLOCK_RES_DIR "/../dialogs"));
        static const QRegularExpression declaration(
            QStringLiteral(R"(class\s+(\w+)\s*:\s*public\s+Q(Dialog|Widget|MainWindow)\b)"));
        QStringList declared;
        for (const QString& header : folder.entryList({"*.h"}, QDir::Files)) {
            QFile file(folder.filePath(header));
            QVERIFY(file.open(QIODevice::ReadOnly));
            for (const auto& match : declaration.globalMatch(QString::fromUtf8(file.readAll())))
                declared << match.captured(1);
        }
        QStringList known;
        for (const DialogMaker& maker : Dialogs())
            known << QString::fromLatin1(maker.name);
        declared.sort();
        known.sort();
        QVERIFY(declared.size() > 10);
        QCOMPARE(declared, known);
    }
};

QTEST_MAIN(DarkThemeTest)
#include "DarkThemeTest.moc"
