// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "commands/CommandIds.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "document/PasswordDocument.h"
#include "frame/ImportCommands.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/OpenFileHandlers.h"
#include "support/TreeText.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// An open file: Root { Mail (category), note (item) }, the root selected, and the imports.
struct Handlers : OpenFileHandlers {
    ImportCommands imports{{document, prompts, panes}};
    TreeNode* item = nullptr;

    Handlers() {
        imports.Register(router);
        InsertNode(document.Session(), root, Node("Mail", NodeKind::Category));
        item = InsertNode(document.Session(), root, Node("note", NodeKind::Item));
    }

    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

}  // namespace

class ImportCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void separatedTextComesInBelowTheSelection() {
        Handlers w;
        w.prompts.files << w.Write("a.csv", "Bank,ann,pw,Q?,A,notes, more\r\nShop,bob\n");
        w.Run(ID_IMPORT_COMMA);
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "Bank", "Shop"}));
        const PasswordNode& bank = w.root->child(2)->record();
        QCOMPARE(bank.notes, std::string("notes, more"));
        QCOMPARE(bank.kind, NodeKind::Item);

        w.prompts.files << w.Write("b.tsv", "Tabbed\tuser\n");
        w.Run(ID_IMPORT_TAB);
        QCOMPARE(w.root->child(4)->record().userName, std::string("user"));
    }

    void unstorableLinesAreTheUsersChoice() {
        Handlers w;
        const QString path = w.Write("c.csv", "fine\n\xD0\x96urnal\nalso fine\n");
        w.prompts.files << path;
        w.Run(ID_IMPORT_COMMA);  // the question is answered No
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note"}));
        QVERIFY(w.prompts.log.last().contains("line 2"));

        w.prompts.files << path;
        w.prompts.yes << true;
        w.Run(ID_IMPORT_COMMA);
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "fine", "also fine"}));
    }

    void aPasswordFileComesInAsACategoryBehindItsPassword() {
        Handlers w;
        RecordTree source;
        TreeNode* root = InsertNode(source, nullptr, Node("Other file", NodeKind::Root));
        InsertNode(source, root, Node("inside", NodeKind::Item));
        const QString path = w.dir.filePath("other.qlk");
        WritePasswordFile(QFile::encodeName(path).toStdString(), source,
                          FileSettings::NewFile("other pw", "", ""));
        ModalDriver driver;
        driver.WhenOpen<CEnterPasswordDlg>([](CEnterPasswordDlg* d) {
            LineEditOf(d, "password")->setText("other pw");
            ClickOk(d);
        });
        w.prompts.files << path;
        w.Run(ID_IMPORT_QUILLOCK);
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "Other file"}));
        const TreeNode* imported = w.root->child(2);
        QCOMPARE(imported->kind(), NodeKind::Category);
        QCOMPARE(Titles(imported), QStringList{"inside"});
        QVERIFY(!driver.stuck);
    }

    // Over 10,000 records an import asks first; No imports nothing.
    void largeImportsAskFirst() {
        Handlers w;
        QByteArray text;
        for (int i = 0; i < 10001; ++i)
            text += "item" + QByteArray::number(i) + ",user\n";
        const QString path = w.Write("many.csv", text);
        w.prompts.files << path;
        w.Run(ID_IMPORT_COMMA);
        QCOMPARE(w.prompts.log.last(),
                 "ask: This import would add 10001 records. Import them all?");
        QCOMPARE(w.root->childCount(), 2u);

        w.prompts.files << path;
        w.prompts.yes << true;
        w.Run(ID_IMPORT_COMMA);
        QCOMPARE(w.root->childCount(), 2u + 10001u);
    }

    // A password file whose records nest 50,000 levels deep comes in without a crash, flattened
    // below the depth limit, and the user is told.
    void aFiftyThousandLevelChainImports() {
        Handlers w;
        RecordTree chain;
        TreeNode* parent = InsertNode(chain, nullptr, Node("Chain", NodeKind::Root));
        for (int i = 1; i < 50000; ++i)
            parent = chain.Insert(parent, TVI_LAST, Node("link", NodeKind::Category));
        const QString path = w.dir.filePath("chain.qlk");
        WritePasswordFile(QFile::encodeName(path).toStdString(), chain,
                          FileSettings::NewFile("pw", "", ""));
        ModalDriver driver;
        driver.WhenOpen<CEnterPasswordDlg>([](CEnterPasswordDlg* d) {
            LineEditOf(d, "password")->setText("pw");
            ClickOk(d);
        });
        w.prompts.files << path;
        w.prompts.yes << true;  // the question about 50,000 records
        w.Run(ID_IMPORT_QUILLOCK);
        QCOMPARE(w.document.Tree().Count(), std::size_t{3 + 50000});
        QVERIFY2(!w.prompts.log.filter("were nested more than 1000 levels deep").isEmpty(),
                 qPrintable(w.prompts.log.join('|')));
        QVERIFY(!driver.stuck);
    }

    void failuresAreReportedAndItemsAreNoTarget() {
        Handlers w;
        w.prompts.files << w.dir.filePath("missing.csv");
        w.Run(ID_IMPORT_COMMA);
        QVERIFY(w.prompts.log.last().startsWith("stop: Nothing was imported"));
        QCOMPARE(w.root->childCount(), 2u);

        w.panes.SelectNode(w.item);
        for (int id : {ID_IMPORT_QUILLOCK, ID_IMPORT_COMMA, ID_IMPORT_TAB})
            QVERIFY(!w.router.IsEnabled(id));
    }
};

QTEST_MAIN(ImportCommandsTest)
#include "ImportCommandsTest.moc"
