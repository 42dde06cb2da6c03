#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "dialogs/CAboutDlg.h"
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
    ScriptedPrompts* prompts = nullptr;
    QList<QUrl> opened;
    bool openerWorks = true;

    Window() {
        auto scripted = std::make_unique<ScriptedPrompts>();
        prompts = scripted.get();
        frame.SetPrompts(std::move(scripted));
        frame.Help().SetOpener([this](const QUrl& url) {
            opened << url;
            return openerWorks;
        });
        frame.UpdateCommandUI();
    }
};

bool WriteManual(const QString& folder) {
    QDir(folder).mkpath("QuillockHelp40");
    QFile file(QDir(folder).filePath("QuillockHelp40/index.html"));
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
}

// The texts of the page's headings, tags taken out and the entities the manual uses read back.
QStringList Headings(const QString& html) {
    static const QRegularExpression heading("<h[1-6][^>]*>(.*?)</h[1-6]>",
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag("<[^>]*>");
    QStringList texts;
    for (const auto& match : heading.globalMatch(html)) {
        QString text = match.captured(1).remove(tag);
        text.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">");
        texts << text.replace("&amp;", "&");
    }
    return texts;
}

// A menu text as the user reads it: "&&" is an ampersand, a single '&' marks the mnemonic.
QString Plain(const char* menuText) {
    QString text = QString::fromLatin1(menuText);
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
        QVERIFY(WriteManual(installed.path()));
        w.frame.Help().SetManualFolders({empty.path(), installed.path()});
        QAction* help = w.frame.CommandAction(ID_HELP);
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(help->isEnabled());
        help->trigger();
        QCOMPARE(w.opened, QList<QUrl>{QUrl::fromLocalFile(
                               QDir(installed.path()).filePath("QuillockHelp40/index.html"))});
        QCOMPARE(w.prompts->log, QStringList());
    }

    void aMissingManualNamesWhereItWasLookedForNeverTheWorkingDirectory() {
        Window w;
        QTemporaryDir working;
        QVERIFY(WriteManual(working.path()));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        QTemporaryDir besideProgram;
        QTemporaryDir dataFolder;
        w.frame.Help().SetManualFolders({besideProgram.path(), dataFolder.path()});
        w.frame.OnCommand(ID_HELP);
        QDir::setCurrent(before);
        QCOMPARE(w.opened, QList<QUrl>());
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

    void websiteOpensOurAddressAndSaysSoWhenNoBrowserStarts() {
        Window w;
        w.frame.OnCommand(ID_WEBSITE);
        QCOMPARE(w.opened, QList<QUrl>{QUrl("https://quillock.example/")});
        QCOMPARE(w.prompts->log, QStringList());
        w.openerWorks = false;
        w.frame.OnCommand(ID_WEBSITE);
        QCOMPARE(w.prompts->log, QStringList{"stop: No web browser could be started for "
                                             "https://quillock.example/."});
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
        driver.WhenOpen<CAboutDlg>([&](CAboutDlg* d) {
            shown = d->InfoText();
            title = d->windowTitle();
            if (click)
                QTest::mouseClick(d->findChild<QLabel*>("picture"), Qt::LeftButton);
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        w.frame.OnCommand(ID_APP_ABOUT);
        QVERIFY(!driver.stuck);
        QCOMPARE(title, QString("About Quillock"));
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
        QVERIFY(headings.size() > 10);
        QStringList missing;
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
