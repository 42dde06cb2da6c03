// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/prctl.h>
#include <sys/resource.h>

#include "app/CQuillockApp.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "store/TreeOperations.h"

using namespace quillock;

namespace {

// A field key and a code page that no file has by default: Cyrillic titles only survive a round
// trip between the two programs when both read them from the same settings file.
const QString kCyrillicTitle = QStringLiteral("Почта");

// The configuration home the shared settings file is written under; the window in this process
// reads its settings from here, and RunCli passes the same value to the companion.
QString ConfigHome() {
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

// Runs quillock-cli with the settings of `configHome`, the master password on standard input.
QProcess* RunCli(const QString& configHome, const QStringList& arguments, const QByteArray& input) {
    // The caller owns the returned process; every caller here wraps it in a std::unique_ptr.
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only XDG_CONFIG_HOME is replaced; the rest of this process's environment is passed on, so
    // the companion reads the settings file under configHome.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(QUILLOCK_CLI_PATH), arguments);
    // All input is written and the channel closed before waiting, so a program that reads to the
    // end of its input is not left waiting for more.
    process->write(input);
    process->closeWriteChannel();
    // Waits at most 20000 ms, so a companion that hangs cannot stall the test without limit.
    process->waitForFinished(20000);
    return process;
}

}  // namespace

class SharedSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A configuration home with no settings file in it, so the companion runs on its built-in
    // field key.
    QTemporaryDir m_emptyConfig;

  private slots:
    void initTestCase() {
        // mkpath also creates the configuration home itself if it does not exist yet.
        QDir().mkpath(ConfigHome() + QStringLiteral("/Brinvale"));
        QFile settings(ConfigHome() + QStringLiteral("/Brinvale/Quillock.conf"));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncate replaces any existing settings file, leaving exactly this field key and code
        // page.
        settings.write("[Store]\nFieldKey=not the key every file has\nCodePage=1251\n");
    }

    void theWindowWritesNoCoreDump() {
        // Constructing the application is enough here: the checks run with no InitInstance call.
        CQuillockApp app;
        // PR_GET_DUMPABLE returns 0 when the process is not dumpable.
        QCOMPARE(prctl(PR_GET_DUMPABLE), 0);
        rlimit core{};
        QCOMPARE(getrlimit(RLIMIT_CORE, &core), 0);
        // Only the soft limit, rlim_cur, is compared.
        QCOMPARE(core.rlim_cur, rlim_t{0});
    }

    void theCompanionReadsWhatTheWindowWrote() {
        const QString path = m_dir.filePath(QStringLiteral("window.qlk"));
        {
            // The inner scope destroys the application before the companion runs, so the window no
            // longer holds the file it saved.
            CQuillockApp app;
            QVERIFY(app.InitInstance({}, false));
            PasswordDocument& document = *app.Document();
            document.Create(path, "secret", "", "", "Root");
            // ToFileText returns no value when the title cannot be written in the file's encoding;
            // with the settings' code page the Cyrillic title converts.
            const std::optional<std::string> title = ToFileText(kCyrillicTitle);
            QVERIFY2(title, "the window converts through the code page of the settings");
            PasswordNode category;
            category.title = *title;
            category.kind = NodeKind::Category;
            InsertNode(document.Session(), document.Tree().FirstRoot(), category);
            // Save writes the file that the companion lists next.
            document.Save();
        }
        std::unique_ptr<QProcess> listed(RunCli(ConfigHome(), {"ls", path}, "secret\n"));
        QCOMPARE(listed->exitCode(), 0);
        // The companion prints the category as its title followed by a slash, decoded through the
        // same code page.
        QCOMPARE(QString::fromUtf8(listed->readAllStandardOutput()), kCyrillicTitle + "/\n");
        // Under the built-in key the same file's master password does not decipher.
        std::unique_ptr<QProcess> defaults(RunCli(m_emptyConfig.path(), {"ls", path}, "secret\n"));
        // The companion exits with 2 here because the master password does not open the file under
        // the built-in key.
        QCOMPARE(defaults->exitCode(), 2);
    }

    void theWindowReadsWhatTheCompanionWrote() {
        const QString path = m_dir.filePath(QStringLiteral("companion.qlk"));
        // The create command reads two lines of input, each the same master password.
        std::unique_ptr<QProcess> created(
            RunCli(ConfigHome(), {"create", path, "--legacy"}, "secret\nsecret\n"));
        QCOMPARE(created->exitCode(), 0);
        // A leading slash names the new category directly under the root.
        std::unique_ptr<QProcess> added(
            RunCli(ConfigHome(), {"add", path, "/" + kCyrillicTitle, "--category"}, "secret\n"));
        QCOMPARE(added->exitCode(), 0);

        CQuillockApp app;
        QVERIFY(app.InitInstance({}, false));
        PasswordDocument& document = *app.Document();
        // The test expects the file to open with an empty second argument to Open and its master
        // password to read back as "secret".
        document.Open(path, {});
        QVERIFY(document.IsOpen());
        QCOMPARE(document.Settings().masterPassword, std::string("secret"));
        const TreeNode* root = document.Tree().FirstRoot();
        // The root holds only the category the companion added.
        QVERIFY(root != nullptr && root->childCount() == 1);
        // FromFileText converts back through the code page, so the title compares equal to the
        // original.
        QCOMPARE(FromFileText(root->child(0)->record().title), kCyrillicTitle);

        // While the window has it open, the companion's change waits, then fails naming it.
        std::unique_ptr<QProcess> blocked(
            RunCli(ConfigHome(), {"add", path, "/Later", "--category"}, "secret\n"));
        QVERIFY(blocked->exitCode() != 0);
        // The companion's error output names the file path.
        QVERIFY(QString::fromUtf8(blocked->readAllStandardError()).contains(path));
        // Once Close releases the file, the same add succeeds.
        document.Close();
        std::unique_ptr<QProcess> after(
            RunCli(ConfigHome(), {"add", path, "/Later", "--category"}, "secret\n"));
        QCOMPARE(after->exitCode(), 0);
    }
};

// QTEST_MAIN supplies main(), which builds the application object and runs the private slots in
// declaration order.
QTEST_MAIN(SharedSettingsTest)
#include "SharedSettingsTest.moc"
