// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/HelpWindow.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/HelpCommands.h"
#include "support/DialogTestSupport.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// A window whose opener only writes down what it was given.
struct Window {
    PasswordDocument document;
    CMainFrame frame{document};
    // Points at the prompts after the frame has taken ownership of them; it stays valid as long as
    // frame does.
    ScriptedPrompts* prompts = nullptr;
    // Every URL handed to the opener, in order.
    QList<QUrl> opened;
    // The opener's return value; a test sets it false to make the browser fail to start.
    bool openerWorks = true;

    Window() {
        auto scripted = std::make_unique<ScriptedPrompts>();
        prompts = scripted.get();
        frame.SetPrompts(std::move(scripted));
        frame.Help().SetOpener([this](const QUrl& url) {
            opened << url;
            return openerWorks;
        });
        // Refreshes the command states before any test reads whether an action is enabled.
        frame.UpdateCommandUI();
    }
};

// The folder the build puts the manual in (beside the program).
QString BuiltManualFolder() {
    // Returns the parent of the folder holding the built index. WriteManual's layout is the same:
    // each manual folder holds a subfolder with index.html.
    return QFileInfo(QStringLiteral(QUILLOCK_MANUAL_INDEX)).dir().absoluteFilePath("..");
}

// True when a heading of the page shown carries the id `anchor`.
bool PageHasAnchor(QTextBrowser* page, const QString& anchor) {
    // Walks every block and fragment of the rendered page, and checks the anchor names Qt keeps in
    // the character formats of id-bearing elements.
    for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return true;
    return false;
}

// Matches the exact text at any depth and returns the first hit, or null when there is none.
QTreeWidgetItem* ContentsEntry(QTreeWidget* contents, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        contents->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

bool WriteManual(const QString& folder) {
    // The result of mkpath is not checked; if the folder is missing, open fails and the function
    // returns false.
    QDir(folder).mkpath("QuillockHelp40");
    QFile file(QDir(folder).filePath("QuillockHelp40/index.html"));
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
}

// The texts of the page's headings, tags taken out and the entities the manual uses read back.
QStringList Headings(const QString& html) {
    // The match is non-greedy and dot matches newlines, so a heading spanning lines is read and
    // each match stops at its own closing tag. The expression is static, so it is compiled once.
    static const QRegularExpression heading("<h[1-6][^>]*>(.*?)</h[1-6]>",
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag("<[^>]*>");
    QStringList texts;
    for (const auto& match : heading.globalMatch(html)) {
        QString text = match.captured(1).remove(tag);
        text.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">");
        // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" instead of "<".
        texts << text.replace("&amp;", "&");
    }
    return texts;
}

// A menu text as the user reads it: "&&" is an ampersand, a single '&' marks the mnemonic.
QString Plain(const char* menuText) {
    QString text = QString::fromLatin1(menuText);
    // 0x1 shields the doubled ampersand while the single ones are removed. For example, "Find &&
    // &Replace" becomes "Find & Replace".
    text.replace("&&", QChar(0x1));
    text.remove(u'&');
    return text.replace(QChar(0x1), u'&');
}

}  // namespace

class HelpCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void f1OpensTheManualFoundInTheFirstFolderHoldingIt() {
        Window w;
        QTemporaryDir empty;
        QTemporaryDir installed;
        // The first folder exists but is empty, so the lookup must go past it to the second.
        QVERIFY(WriteManual(installed.path()));
        w.frame.Help().SetManualFolders({empty.path(), installed.path()});
        QAction* help = w.frame.CommandAction(ID_HELP);
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(help->isEnabled());
        help->trigger();
        HelpWindow* window = w.frame.Help().Window();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->Source(),
                 QUrl::fromLocalFile(QDir(installed.path()).filePath("QuillockHelp40/index.html")));
        // The manual opens in the program's own window: nothing reaches the opener and no prompt
        // appears.
        QCOMPARE(w.opened, QList<QUrl>());
        QCOMPARE(w.prompts->log, QStringList());
        // Asked again, the same window comes back.
        window->close();
        help->trigger();
        QCOMPARE(w.frame.Help().Window(), window);
        QVERIFY(window->isVisible());
    }

    // The whole window, F1 pressed: the built manual in the program's help window, nothing
    // handed to the desktop. Its contents go to a section, Back and Forward retrace the way,
    // find in page goes round the page, and a link to the web goes to the browser.
    void f1ShowsTheManualInsideTheProgram() {
        Window w;
        w.frame.Help().SetManualFolders({BuiltManualFolder()});
        w.frame.show();
        QApplication::setActiveWindow(&w.frame);
        QVERIFY(QTest::qWaitForWindowActive(&w.frame));
        QTest::keyClick(&w.frame, Qt::Key_F1);
        HelpWindow* window = w.frame.Help().Window();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QString("Quillock Help"));
        QCOMPARE(w.opened, QList<QUrl>());
        QCOMPARE(w.prompts->log, QStringList());
        QTextBrowser* page = window->Browser();
        QVERIFY(page->toPlainText().startsWith("Quillock Help"));
        QVERIFY(PageHasAnchor(page, "export-to-ms-excel"));

        auto* back = window->findChild<QToolButton*>("back");
        auto* forward = window->findChild<QToolButton*>("forward");
        // Both history buttons start disabled, before any navigation.
        QVERIFY(!back->isEnabled() && !forward->isEnabled());
        QTreeWidgetItem* entry = ContentsEntry(window->Contents(), "Export to MS Excel");
        QVERIFY(entry != nullptr);
        // The entry must sit under the File menu's entry.
        QVERIFY(entry->parent() != nullptr);  // under the File menu's entry
        QCOMPARE(entry->parent()->text(0), QString("File menu"));
        window->Contents()->scrollToItem(entry);
        QTest::mouseClick(window->Contents()->viewport(), Qt::LeftButton, {},
                          window->Contents()->visualItemRect(entry).center());
        QCOMPARE(window->Source().fragment(), QString("export-to-ms-excel"));
        // The jump to the section must also scroll the page down.
        QVERIFY(page->verticalScrollBar()->value() > 0);
        QVERIFY(back->isEnabled());

        back->click();
        // Back returns to the top of the index, with no fragment.
        QCOMPARE(window->Source().fragment(), QString());
        QVERIFY(forward->isEnabled());
        QTest::keyClick(window, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(window->Source().fragment(), QString("export-to-ms-excel"));
        // A link of the page to another of its sections is followed in the window.
        emit page->anchorClicked(QUrl("#the-command-line-companion"));
        QCOMPARE(window->Source().fragment(), QString("the-command-line-companion"));

        // Find in page: Ctrl+F, a text, Enter; F3 goes on and round; a missing text says so.
        auto* findText = window->findChild<QLineEdit*>("findText");
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findText->hasFocus());
        QTest::keyClicks(findText, "hint question");
        QTest::keyClick(findText, Qt::Key_Return);
        QCOMPARE(page->textCursor().selectedText().toLower(), QString("hint question"));
        const int first = page->textCursor().position();
        QSet<int> places{first};
        // Presses F3 until the cursor is back at the first match after at least one other place.
        // The cap of 200 stops a wrap that never comes from hanging the test.
        for (int i = 0; i < 200 && !(places.size() > 1 && page->textCursor().position() == first);
             ++i) {
            QTest::keyClick(findText, Qt::Key_F3);
            places << page->textCursor().position();
        }
        QCOMPARE(page->textCursor().position(), first);  // round the page and back
        // Besides the first match, at least two more places must have been visited.
        QVERIFY(places.size() > 2);
        // A failed search returns false, reports it in the status label and leaves the cursor
        // where it was.
        QVERIFY(!window->FindInPage("no such words in the manual"));
        QVERIFY(window->findChild<QLabel*>("findStatus")->text().contains("not on this page"));
        QCOMPARE(page->textCursor().position(), first);

        emit page->anchorClicked(QUrl("https://www.example.org/"));
        QCOMPARE(w.opened, QList<QUrl>{QUrl("https://www.example.org/")});
        w.openerWorks = false;
        // When the opener fails, the URL is named in a stop prompt.
        emit page->anchorClicked(QUrl("https://www.example.org/"));
        QCOMPARE(w.prompts->log, QStringList{"stop: No web browser could be started for "
                                             "https://www.example.org/."});
    }

    void aMissingManualNamesWhereItWasLookedForNeverTheWorkingDirectory() {
        Window w;
        QTemporaryDir working;
        // The working directory holds a manual, so any lookup there would find it and no prompt
        // would appear.
        QVERIFY(WriteManual(working.path()));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        QTemporaryDir besideProgram;
        QTemporaryDir dataFolder;
        w.frame.Help().SetManualFolders({besideProgram.path(), dataFolder.path()});
        w.frame.OnCommand(ID_HELP);
        // The current directory is restored before the checks, so a failing QCOMPARE does not
        // leave it changed.
        QDir::setCurrent(before);
        QCOMPARE(w.opened, QList<QUrl>());
        // The prompt lists each index path it tried, one per line, in the order the folders were
        // given.
        QCOMPARE(w.prompts->log,
                 QStringList{"stop: The manual could not be found. It was looked for in:\n\n" +
                             QDir(besideProgram.path()).filePath("QuillockHelp40/index.html") +
                             "\n" + QDir(dataFolder.path()).filePath("QuillockHelp40/index.html")});
        // By default: beside the program, then the installed data folder.
        const QStringList defaults = HelpCommands::DefaultManualFolders();
        QCOMPARE(defaults.first(), QCoreApplication::applicationDirPath());
        QVERIFY(!defaults.contains(working.path()));
        QCOMPARE(defaults.size(), 2);
        QVERIFY(defaults.last().endsWith("/share/quillock"));
    }

    // A build with an address opens it in the browser (and says so when none starts); one
    // without shows the manual's page about the project, never a made-up address.
    void websiteOpensTheBuildsAddressOrTheProjectPage() {
        Window w;
        w.frame.Help().SetManualFolders({BuiltManualFolder()});
        // The address starts as the one built in; it is then cleared to reach the case of a build
        // without one.
        QCOMPARE(w.frame.Help().WebsiteAddress(), HelpCommands::BuildWebsiteAddress());
        w.frame.Help().SetWebsiteAddress(QString());
        w.frame.OnCommand(ID_WEBSITE);
        QCOMPARE(w.opened, QList<QUrl>());
        HelpWindow* window = w.frame.Help().Window();
        QVERIFY(window != nullptr && window->isVisible());
        QCOMPARE(window->Source().fragment(), HelpCommands::ProjectAnchor());
        QVERIFY(PageHasAnchor(window->Browser(), HelpCommands::ProjectAnchor()));
        // The project section must be scrolled into view, not just named in the URL.
        QVERIFY(window->Browser()->verticalScrollBar()->value() > 0);

        w.frame.Help().SetWebsiteAddress("https://quillock.example.org/");
        w.frame.OnCommand(ID_WEBSITE);
        QCOMPARE(w.opened, QList<QUrl>{QUrl("https://quillock.example.org/")});
        QCOMPARE(w.prompts->log, QStringList());
        w.openerWorks = false;
        w.frame.OnCommand(ID_WEBSITE);
        QCOMPARE(w.prompts->log, QStringList{"stop: No web browser could be started for "
                                             "https://quillock.example.org/."});
    }

    void aboutShowsTheBuildsVersionAndClosesOnAClickOrEsc_data() {
        QTest::addColumn<bool>("click");
        QTest::newRow("click") << true;
        QTest::newRow("Esc") << false;
    }
    void aboutShowsTheBuildsVersionAndClosesOnAClickOrEsc() {
        QFETCH(bool, click);
        Window w;
        ModalDriver driver;
        QString shown;
        QString title;
        // The callback runs while the modal dialog is open. It reads the text and title, then
        // closes the dialog with a click on the picture or with Escape.
        driver.WhenOpen<CAboutDlg>([&](CAboutDlg* d) {
            shown = d->InfoText();
            title = d->windowTitle();
            if (click)
                QTest::mouseClick(d->findChild<QLabel*>("picture"), Qt::LeftButton);
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        w.frame.OnCommand(ID_APP_ABOUT);
        // stuck stays false only if the driver saw the dialog open and close.
        QVERIFY(!driver.stuck);
        QCOMPARE(title, QString("About Quillock"));
        // QUILLOCK_TEST_VERSION is a string literal joined at compile time to the text before it.
        QVERIFY2(shown.contains("Quillock version " QUILLOCK_TEST_VERSION), qPrintable(shown));
        QVERIFY(shown.contains(QString("Qt version ") + qVersion()));
        QVERIFY2(shown.contains("GNU General Public License, version 3 or later"),
                 qPrintable(shown));
    }

    // A command added to the window without a section in the manual fails here.
    void theManualHasASectionForEveryCommand() {
        QFile file(QUILLOCK_MANUAL_INDEX);
        QVERIFY2(file.open(QIODevice::ReadOnly), QUILLOCK_MANUAL_INDEX);
        const QStringList headings = Headings(QString::fromUtf8(file.readAll()));
        // The parse must find more than ten headings before the per-command check is trusted.
        QVERIFY(headings.size() > 10);
        QStringList missing;
        // A command passes when its plain menu text is contained in any heading. All the missing
        // ones are collected, so a single failure names every one of them.
        for (const CommandInfo& command : CommandTable()) {
            const QString text = Plain(command.text);
            const bool found = std::any_of(headings.begin(), headings.end(),
                                           [&](const QString& h) { return h.contains(text); });
            if (!found)
                missing << text;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("no section for: " + missing.join(", ")));
    }
};

QTEST_MAIN(HelpCommandsTest)
#include "HelpCommandsTest.moc"
