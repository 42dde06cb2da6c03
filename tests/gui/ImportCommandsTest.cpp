#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "dialogs/CEnterPasswordDlg.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "commands/CommandIds.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/TreeText.h"
#include "views/CPasswordTreeView.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

PasswordNode Node(const char* title, NodeKind kind) {
    PasswordNode r;
    r.title = title;
    r.kind = kind;
    r.icon = kind == NodeKind::Item ? kItemIcon : kCategoryIcon;
    return r;
}

// An open file: Root { Mail (category), note (item) }, the root selected.
struct Window {
    QTemporaryDir dir;
    PasswordDocument document;
    CMainFrame frame{document};
    ScriptedPrompts* prompts = nullptr;
    TreeNode* root = nullptr;
    TreeNode* item = nullptr;

    Window() {
        auto scripted = std::make_unique<ScriptedPrompts>();
        prompts = scripted.get();
        frame.SetPrompts(std::move(scripted));
        OpenEmptyFile(document, dir.filePath("open.qlk"));
        root = InsertNode(document.Tree(), nullptr, Node("Root", NodeKind::Root));
        InsertNode(document.Tree(), root, Node("Mail", NodeKind::Category));
        item = InsertNode(document.Tree(), root, Node("note", NodeKind::Item));
        frame.GetTreeView()->SelectNode(root);
        frame.UpdateCommandUI();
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
        Window w;
        w.prompts->files << w.Write("a.csv", "Bank,ann,pw,Q?,A,notes, more\r\nShop,bob\n");
        w.frame.OnCommand(ID_IMPORT_COMMA);
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "Bank", "Shop"}));
        const PasswordNode& bank = w.root->child(2)->record();
        QCOMPARE(bank.notes, std::string("notes, more"));
        QCOMPARE(bank.kind, NodeKind::Item);

        w.prompts->files << w.Write("b.tsv", "Tabbed\tuser\n");
        w.frame.OnCommand(ID_IMPORT_TAB);
        QCOMPARE(w.root->child(4)->record().userName, std::string("user"));
    }

    void unstorableLinesAreTheUsersChoice() {
        Window w;
        const QString path = w.Write("c.csv", "fine\n\xD0\x96urnal\nalso fine\n");
        w.prompts->files << path;
        w.frame.OnCommand(ID_IMPORT_COMMA);  // the question is answered No
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note"}));
        QVERIFY(w.prompts->log.last().contains("line 2"));

        w.prompts->files << path;
        w.prompts->yes << true;
        w.frame.OnCommand(ID_IMPORT_COMMA);
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "fine", "also fine"}));
    }

    void aPasswordFileComesInAsACategoryBehindItsPassword() {
        Window w;
        RecordTree source;
        TreeNode* root = InsertNode(source, nullptr, Node("Other file", NodeKind::Root));
        InsertNode(source, root, Node("inside", NodeKind::Item));
        const QString path = w.dir.filePath("other.qlk");
        WritePasswordFile(QFile::encodeName(path).toStdString(), source,
                          FileSettings::NewFile("other pw", "", ""));
        ModalDriver driver;
        driver.WhenOpen<CEnterPasswordDlg>([](CEnterPasswordDlg* d) {
            Edit(d, "password")->setText("other pw");
            ClickOk(d);
        });
        w.prompts->files << path;
        w.frame.OnCommand(ID_IMPORT_QUILLOCK);
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "Other file"}));
        const TreeNode* imported = w.root->child(2);
        QCOMPARE(imported->kind(), NodeKind::Category);
        QCOMPARE(Titles(imported), QStringList{"inside"});
        QVERIFY(!driver.stuck);
    }

    void failuresAreReportedAndItemsAreNoTarget() {
        Window w;
        w.prompts->files << w.dir.filePath("missing.csv");
        w.frame.OnCommand(ID_IMPORT_COMMA);
        QVERIFY(w.prompts->log.last().startsWith("stop: Nothing was imported"));
        QCOMPARE(w.root->childCount(), 2u);

        w.frame.GetTreeView()->SelectNode(w.item);
        w.frame.UpdateCommandUI();
        for (int id : {ID_IMPORT_QUILLOCK, ID_IMPORT_COMMA, ID_IMPORT_TAB})
            QVERIFY(!w.frame.CommandAction(id)->isEnabled());
    }
};

QTEST_MAIN(ImportCommandsTest)
#include "ImportCommandsTest.moc"
