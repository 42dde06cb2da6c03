// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "dialogs/CMergeDlg.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "support/DocumentTestSupport.h"
#include "support/ScriptedWindow.h"

namespace quillock {

using namespace testing;

// The window finds the conflict copy a sync tool left beside the file it opens, merges it in on
// the user's word after showing what it changes, moves it to the trash, and Undo takes the
// merge back.
class MergeCommandsTest : public QObject, ScriptedWindow<> {
    Q_OBJECT

    // R { Gmail } with Gmail's password `password`, and `extra` beside Gmail when given.
    void WriteFile(const QString& path, const char* password, const char* extra) {
        RecordTree tree;
        TreeNode* root = InsertNode(tree, nullptr, Node("R", NodeKind::Root));
        PasswordNode gmail = Node("Gmail", NodeKind::Item);
        gmail.password = password;
        InsertNode(tree, root, gmail);
        if (extra != nullptr)
            InsertNode(tree, root, Node(extra, NodeKind::Item));
        WritePasswordFile(PasswordDocument::NativePath(path), tree,
                          FileSettings::NewFile("pw", "Pet?", "Rex"));
    }

    QStringList Records() const {
        QStringList lines;
        const TreeNode* root = m_doc->Tree().FirstRoot();
        for (std::size_t i = 0; root != nullptr && i < root->childCount(); ++i) {
            const PasswordNode& r = root->child(i)->record();
            lines << QString::fromStdString(r.title + "=" + r.password);
        }
        return lines;
    }

  private slots:
    void init() { StartWindow(); }
    void cleanup() { QVERIFY(StopWindow()); }

    void aConflictCopyFoundAtOpenIsMergedTrashedAndUndone() {
        // The desktop's trash of this test lives in its own folder.
        QVERIFY(QDir().mkpath(Path("data")));
        QFile::setPermissions(Path("data"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_DATA_HOME", QFile::encodeName(Path("data")));
        const QString copyName = "safe.sync-conflict-20261213-101500-ABCDEFG.qlk";
        WriteFile(Path("safe.qlk"), "one", nullptr);
        WriteFile(Path(copyName), "two", "Bank");

        m_prompts->choices << 0;  // Merge and Move to Trash
        QString summary;
        m_driver->WhenOpen<CMergeDlg>([&](CMergeDlg* dialog) {
            summary = dialog->Summary();
            dialog->findChild<QAbstractButton*>("ok")->click();
        });
        Open(Path("safe.qlk"), {"pw", "pw"});  // the file's password, then the copy's

        QTRY_VERIFY(!QFile::exists(Path(copyName)));
        QVERIFY(QFile::exists(Path("data/Trash/files/" + copyName)));
        QVERIFY(m_prompts->log.filter("choose: ").join("").contains(copyName));
        QVERIFY(summary.contains("1 added"));
        QVERIFY(summary.contains("1 changed in both files"));
        const QString kept = "Gmail (from " + copyName + ", ";
        const QStringList merged = Records();
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged[0], QString("Gmail=one"));
        QVERIFY(merged[1].startsWith(kept) && merged[1].endsWith(")=two"));
        QCOMPARE(merged[2], QString("Bank="));

        // Becoming active again asks nothing more about the copy.
        const qsizetype asked = m_prompts->log.size();
        m_frame->activateWindow();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(m_frame.get(), &activate);
        QTest::qWait(20);
        QCOMPARE(m_prompts->log.size(), asked);

        m_frame->OnCommand(cmd::ID_EDIT_UNDO);
        QCOMPARE(Records(), QStringList{"Gmail=one"});
    }

    void mergeFromFileTakesAnExportInTheFilesText() {
        WriteFile(Path("safe.qlk"), "one", nullptr);
        Open(Path("safe.qlk"), {"pw"});
        const auto writeExport = [&](const QString& name, const QString& title) {
            QFile file(Path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral(
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeePassFile><Root><Group>"
                           "<Name>Shops</Name><Entry><String><Key>Title</Key><Value>%1</Value>"
                           "</String><String><Key>Password</Key><Value>x</Value></String></Entry>"
                           "</Group></Root></KeePassFile>\n")
                           .arg(title)
                           .toUtf8());
        };
        writeExport("unfit.xml", QString::fromUtf8("日本"));
        writeExport("fit.xml", QString::fromUtf8("Café"));

        // A legacy file cannot hold the title: nothing is merged, and the record is named.
        m_prompts->files << Path("unfit.xml");
        m_frame->OnCommand(cmd::ID_MERGE_FROM_FILE);
        QVERIFY(m_prompts->log.filter("open: ").join("").contains("KeePass 2 XML (*.xml)"));
        QVERIFY(m_prompts->log.filter("stop: Nothing was merged").join("").contains(
            QString::fromUtf8("日本")));
        QCOMPARE(Records(), QStringList{"Gmail=one"});

        // One it can hold arrives in the file's code page, below the root.
        m_prompts->files << Path("fit.xml");
        m_driver->WhenOpen<CMergeDlg>(
            [](CMergeDlg* dialog) { dialog->findChild<QAbstractButton*>("ok")->click(); });
        m_frame->OnCommand(cmd::ID_MERGE_FROM_FILE);
        QCOMPARE(Records(), (QStringList{"Gmail=one", "Shops="}));
        const TreeNode* shops = m_doc->Tree().FirstRoot()->child(1);
        QCOMPARE(shops->childCount(), std::size_t{1});
        QCOMPARE(shops->child(0)->record().title, std::string("Caf\xE9"));
    }
};

}  // namespace quillock

QTEST_MAIN(quillock::MergeCommandsTest)
#include "MergeCommandsTest.moc"
