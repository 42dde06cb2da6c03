// SPDX-License-Identifier: GPL-3.0-or-later
// The X primary selection against the secrets the window shows in clear text. Runs on a real X
// server (Xvfb): the offscreen platform has no primary selection.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

#include "commands/CommandIds.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "store/TreeOperations.h"
#include "support/DocumentTestSupport.h"
#include "support/DialogTestSupport.h"
#include "support/ScriptedWindow.h"
#include "views/CInPlaceEdit.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "widgets/ClipboardService.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

class PrimarySelectionTest : public QObject, ScriptedWindow<ScriptedPrompts> {
    Q_OBJECT

    QClipboard* Clipboard() const { return QGuiApplication::clipboard(); }

    // Opens the editor on the Password row of an item whose password is `secret`, as a click
    // there does, and publishes its selected text as the line edit does on a mouse release.
    CInPlaceEdit* EditPassword(const char* secret) {
        TreeNode* item = AddItem("Bank");
        EditRecord(m_doc->Session(), item, [&](PasswordNode& r) { r.password = secret; });
        m_frame->GetTreeView()->SelectNode(item);
        CPasswordListView* list = m_frame->GetListView();
        for (int row = 0; row < list->RowCount(); ++row) {
            if (list->RowName(row) == "Password")
                list->BeginEditRow(row);
        }
        CInPlaceEdit* editor = list->InPlaceEdit();
        if (editor == nullptr || editor->text() != secret)
            return nullptr;
        editor->selectAll();
        Clipboard()->setText(editor->selectedText(), QClipboard::Selection);
        return editor;
    }

  private slots:
    void initTestCase() {
        if (!Clipboard()->supportsSelection())
            QFAIL("this test needs a platform with a primary selection (run it under Xvfb)");
    }
    void init() {
        StartWindow();
        m_doc->Create(Path("safe.qlk"), "pw", "", "", "Safe");
        m_frame->show();
    }
    void cleanup() {
        Clipboard()->clear(QClipboard::Selection);
        QVERIFY(StopWindow());
    }

    void aPasswordSelectedInTheEditorIsMarkedAndGoneWhenTheEditorCloses_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Esc") << 0;
        QTest::newRow("File > Close") << 1;
    }
    void aPasswordSelectedInTheEditorIsMarkedAndGoneWhenTheEditorCloses() {
        QFETCH(int, how);
        CInPlaceEdit* editor = EditPassword("hunter2-secret");
        QVERIFY(editor != nullptr);
        QCoreApplication::processEvents();
        // Meanwhile clipboard managers are told it is a password.
        const QMimeData* data = Clipboard()->mimeData(QClipboard::Selection);
        QVERIFY(data != nullptr);
        QCOMPARE(data->text(), QString("hunter2-secret"));
        QCOMPARE(data->data(ClipboardService::kSecretHintFormat), QByteArray("secret"));

        if (how == 0)
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            m_frame->OnCommand(ID_CLOSE_FILE);
        QCoreApplication::processEvents();
        QCOMPARE(m_frame->GetListView()->InPlaceEdit(), nullptr);
        QVERIFY(Clipboard()->text(QClipboard::Selection) != "hunter2-secret");
    }

    void whatTheUserSelectedSinceIsLeftAlone() {
        CInPlaceEdit* editor = EditPassword("hunter2-secret");
        QVERIFY(editor != nullptr);
        Clipboard()->setText("selected elsewhere", QClipboard::Selection);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(Clipboard()->text(QClipboard::Selection), QString("selected elsewhere"));
    }
};

QTEST_MAIN(PrimarySelectionTest)
#include "PrimarySelectionTest.moc"
