// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <map>
#include <optional>

#include "dialogs/Prompts.h"
#include "document/AppSettings.h"
#include "store/RecordTree.h"
#include "support/DocumentTestSupport.h"
#include "store/TreeNode.h"
#include "support/DialogTestSupport.h"
#include "views/CInPlaceEdit.h"
#include "views/CPasswordListView.h"
#include "views/FieldRows.h"
#include "views/NameColumn.h"

using namespace quillock;
using quillock::testing::RecordingPrompts;
using quillock::testing::WriteCounter;
using quillock::testing::EditRecord;
using quillock::testing::Insert;
using quillock::testing::Remove;

namespace {

// The icon is chosen by kind: items get the item icon, while categories and the root get the
// category icon; the four custom strings default to empty.
PasswordNode Record(const char* title, NodeKind kind, std::array<std::string, 4> custom = {}) {
    PasswordNode r;
    r.title = title;
    r.kind = kind;
    r.icon = kind == NodeKind::Item ? kItemIcon : kCategoryIcon;
    r.customFields = std::move(custom);
    return r;
}

// A root naming its items' custom fields, a category naming its own, an item in each, and an
// item at the top level with nobody to name its fields. Values are shown masked at first.
struct Fixture {
    // Both settings files live in here, so each fixture starts from fresh settings and removes
    // them when it goes.
    QTemporaryDir dir;
    // `valueSwitchInRowOne` opens a second AppSettings on these same two paths to see what the
    // list wrote.
    AppSettings settings{dir.filePath("Quillock.conf"), dir.filePath("BVQuillock.ini")};
    RecordingPrompts prompts;
    FileSession session;
    // Bound to the session's tree, which exists by now because `session` is declared first.
    const RecordTree& tree = session.Tree();
    TreeNode* root = nullptr;
    TreeNode* bank = nullptr;
    TreeNode* savings = nullptr;
    TreeNode* loose = nullptr;
    TreeNode* stray = nullptr;
    // URLs handed to the link opener, in order.
    QList<QUrl> opened;
    // The current icon passed to each chooser call; one entry per dialog that would have opened.
    QList<int> iconRequests;
    // What the chooser returns; left empty, it stands for Cancel.
    std::optional<int> iconAnswer;
    // The window goes before the tree it shows.
    QWidget window;
    // Owned by `window` through its parent, so it goes with the window.
    CPasswordListView* list = nullptr;
    // A second focusable widget, used to take focus away from the in-place editor.
    QLineEdit* elsewhere = nullptr;

    Fixture() {
        // The root's four custom strings are the field names for items directly below it.
        root = Insert(session, nullptr, TVI_LAST,
                           Record("Vault", NodeKind::Root, {"Site", "PIN", "Branch", "Email"}));
        // The Bank category names only its first two custom fields.
        bank = Insert(session, root, TVI_LAST,
                           Record("Bank", NodeKind::Category, {"Website", "Account", "", ""}));
        PasswordNode s = Record("Savings", NodeKind::Item, {"www.bank.example", "12345", "", ""});
        s.userName = "alice";
        s.password = "abcde";
        s.hintQuestion = "Pet?";
        s.hintAnswer = "Rex";
        s.type = "Web";
        savings = Insert(session, bank, TVI_LAST, s);
        PasswordNode l = Record("Loose", NodeKind::Item, {"a", "b", "c", "d"});
        l.userName = "bob";
        loose = Insert(session, root, TVI_LAST, l);
        // Inserted with no parent, beside the root, so no record above it names its fields.
        stray = Insert(session, nullptr, TVI_LAST, Record("Stray", NodeKind::Item, {"x", "", "", ""}));

        auto* layout = new QVBoxLayout(&window);
        list = new CPasswordListView(&window);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(list);
        layout->addWidget(elsewhere);
        // The tree, settings and prompts are all set before anything is shown.
        list->SetTree(&session);
        list->SetSettings(&settings);
        list->SetPrompts(&prompts);
        // Records the URL and reports success, so no browser is started.
        list->SetLinkOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        // Records the icon it was given and answers with `iconAnswer`, so no dialog opens.
        list->SetIconChooser([this](QWidget*, int current) {
            iconRequests << current;
            return iconAnswer;
        });
        window.resize(480, 400);
        window.show();
        window.activateWindow();
        // Focus and key tests need an active window; QFAIL here only leaves the constructor.
        if (!QTest::qWaitForWindowActive(&window))
            QFAIL("the test window did not become active");
    }

    // The name column, one entry per row, blank rows included.
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < list->RowCount(); ++row)
            names << list->RowName(row);
        return names;
    }
    // The displayed values, so masked fields read as stars here.
    QStringList Values() const {
        QStringList values;
        for (int row = 0; row < list->RowCount(); ++row)
            values << list->RowText(row);
        return values;
    }
    // Clicks `dx` pixels right of the cell's left edge at its vertical centre; a negative `dx`
    // lands left of the cell.
    void ClickAt(int row, int column, int dx) {
        const QRect cell = list->CellRect(row, column);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(cell.left() + dx, cell.center().y()));
    }
    // Clicks row 1 `fromRight` pixels left of the list's right edge.
    void ClickToggle(int fromRight) {
        // The x position is counted from the viewport's right edge, where the show/hide switch
        // lies.
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {},
            QPoint(list->viewport()->width() - fromRight, list->CellRect(1, 1).center().y()));
    }
    // Keys go to the editor while it is open and to the list otherwise, matching where focus is.
    QWidget* KeyTarget() const {
        return list->InPlaceEdit() ? static_cast<QWidget*>(list->InPlaceEdit()) : list;
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(KeyTarget(), key, modifiers);
    }
    // Replaces the editor's text as typing over its selection would.
    void Type(const QString& text) {
        // A failed QVERIFY returns from this helper, but the calling test still carries on.
        CInPlaceEdit* edit = list->InPlaceEdit();
        QVERIFY(edit);
        edit->selectAll();
        // Emptying is done by selecting all and pressing Backspace, so the editor sees a real key
        // that deletes the selection.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            edit->insert(text);
    }
};

}  // namespace

// Lets ListKey values be stored in QTest data columns.
Q_DECLARE_METATYPE(quillock::ListKey)

namespace {

QString Repeat(char c, int n) {
    return QString(n, QLatin1Char(c));
}

}  // namespace

class ListViewTest : public QObject {
    Q_OBJECT
  private slots:
    // Every record starts with three blank rows; an item then has six fixed fields, four custom
    // fields and Icon, 3 + 6 + 4 + 1 = 14 rows, while a category or root has Title, four custom
    // fields and Icon, 3 + 1 + 4 + 1 = 9.
    void rowsShowTheRecord_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        const QStringList blanks{"", "", ""};
        const QStringList itemNames{"Title",         "User Name",   "Password",
                                    "Hint Question", "Hint Answer", "Type"};
        const QStringList defaults{"Custom Field 1", "Custom Field 2", "Custom Field 3",
                                   "Custom Field 4"};
        // Bank names only its first two fields, so the third and fourth labels stay empty rather
        // than falling back to the root's names or the defaults.
        QTest::newRow("item: labels from its category")
            << "savings" << blanks + itemNames + QStringList{"Website", "Account", "", "", "Icon"}
            << blanks + QStringList{"Savings",          "alice", "abcde", "Pet?", "Rex", "Web",
                                    "www.bank.example", "12345", "",      "",     ""};
        // Loose sits directly under the root, so its labels are the root's four names.
        QTest::newRow("item: labels from the root")
            << "loose" << blanks + itemNames + QStringList{"Site", "PIN", "Branch", "Email", "Icon"}
            << blanks + QStringList{"Loose", "bob", "", "", "", "", "a", "b", "c", "d", ""};
        // Stray has no parent, so its labels are the defaults.
        QTest::newRow("item at the top level: default labels")
            << "stray" << blanks + itemNames + defaults + QStringList{"Icon"}
            << blanks + QStringList{"Stray", "", "", "", "", "", "x", "", "", "", ""};
        // A category shows the field names it gives its items as its own values, with default
        // labels beside them.
        QTest::newRow("category: its own field names as values")
            << "bank" << blanks + QStringList{"Title"} + defaults + QStringList{"Icon"}
            << blanks + QStringList{"Bank", "Website", "Account", "", "", ""};
        QTest::newRow("root") << "root"
                              << blanks + QStringList{"Title"} + defaults + QStringList{"Icon"}
                              << blanks +
                                     QStringList{"Vault", "Site", "PIN", "Branch", "Email", ""};
    }
    void rowsShowTheRecord() {
        QFETCH(QString, node);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        Fixture f;
        // Values are switched to shown and the settings passed in again, so this test reads every
        // value in clear.
        f.settings.SetShowPasswords(1);
        f.list->SetSettings(&f.settings);
        const std::map<QString, TreeNode*> nodes{{"savings", f.savings},
                                                 {"loose", f.loose},
                                                 {"stray", f.stray},
                                                 {"bank", f.bank},
                                                 {"root", f.root}};
        // `at` throws on an unknown key; every data row names a key of the map.
        f.list->ShowSelectedNode(nodes.at(node));
        QCOMPARE(f.Names(), names);
        QCOMPARE(f.Values(), values);
    }

    void noSelectionShowsNothingAndIgnoresInput() {
        Fixture f;
        // A record is shown first so that clearing really empties a full list.
        f.list->ShowSelectedNode(f.savings);
        f.list->ShowSelectedNode(nullptr);
        QCOMPARE(f.list->RowCount(), 0);
        f.list->setFocus();
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_F2})
            f.Press(key);
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, QPoint(200, 10));
        // With no rows, neither keys, a click nor a direct request can open an editor or set a
        // mark.
        f.list->BeginEditRow(0);
        QCOMPARE(f.list->SelectionMark(), -1);
        QVERIFY(!f.list->InPlaceEdit());
        QVERIFY(f.iconRequests.isEmpty());
        // The click did not reach the show/hide switch.
        QCOMPARE(f.settings.GetShowPasswords(), 0);
    }

    void secretValuesAreMaskedAndEditedInClear() {
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        // Rows 3 to 8 are Title, User Name, Password, Hint Question, Hint Answer and Type; the
        // four middle ones are masked, while the title and type show in clear.
        QCOMPARE(f.Values().mid(3, 6),
                 (QStringList{"Savings", "********", "********", "********", "********", "Web"}));
        // Row 5 is the password: three blanks, then Title, then User Name.
        f.list->BeginEditRow(5);
        QVERIFY(f.list->InPlaceEdit());
        QCOMPARE(f.list->InPlaceEdit()->text(), QString("abcde"));
        QCOMPARE(f.list->InPlaceEdit()->accessibleName(), QString("Password"));
        f.Type("abcdef");
        // Esc ends the edit and keeps what was typed.
        f.Press(Qt::Key_Escape);
        QCOMPARE(f.savings->record().password, std::string("abcdef"));
        // The mask is the same whatever the length.
        QCOMPARE(f.list->RowText(5), QString("********"));
    }

    void screenReadersHearMaskedValuesAsHidden() {
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        const FieldListModel* model = f.list->Model();
        // Reads what a screen reader would be given for a cell.
        auto spoken = [&](int row, int column) {
            return model->data(model->index(row, column), Qt::AccessibleTextRole).toString();
        };
        QCOMPARE(spoken(5, 0), QString("Password"));
        // A masked value is spoken as the word "hidden" rather than as the stars shown on screen.
        QCOMPARE(spoken(5, 1), QString("hidden"));
        QCOMPARE(spoken(3, 1), QString("Savings"));
        // Switches the model to show values, so the same cell is now spoken in clear.
        f.list->Model()->ToggleValues();
        QCOMPARE(spoken(5, 1), QString("abcde"));
    }

    // Screen readers see a table: a row per field with a name cell and a value cell.
    void screenReadersSeeATableOfFields_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // 14 rows for an item and 9 for a category; row numbers count the three blank rows.
        QTest::newRow("masked password") << "savings" << false << 14 << 5 << "Password"
                                         << "hidden";
        QTest::newRow("masked user name") << "savings" << false << 14 << 4 << "User Name"
                                          << "hidden";
        QTest::newRow("password shown") << "savings" << true << 14 << 5 << "Password"
                                        << "abcde";
        // Loose has no hint question, so the masked but empty value is spoken as empty, not as
        // "hidden".
        QTest::newRow("empty secret is empty") << "loose" << false << 14 << 6 << "Hint Question"
                                               << "";
        QTest::newRow("title") << "savings" << false << 14 << 3 << "Title"
                               << "Savings";
        QTest::newRow("custom field named by the category")
            << "savings" << false << 14 << 9 << "Website"
            << "www.bank.example";
        QTest::newRow("blank row") << "savings" << false << 14 << 0 << ""
                                   << "";
        // A category's row 4 is its first custom field name, Website, labelled with the default
        // name.
        QTest::newRow("category") << "bank" << false << 9 << 4 << "Custom Field 1"
                                  << "Website";
    }
    void screenReadersSeeATableOfFields() {
        QFETCH(QString, node);
        QFETCH(bool, shown);
        QFETCH(int, rows);
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QString, value);
        Fixture f;
        // Settings are passed in again so the list picks up the chosen show state.
        f.settings.SetShowPasswords(shown ? 1 : 0);
        f.list->SetSettings(&f.settings);
        // Only Bank and Loose are named in the data; every other case uses Savings.
        f.list->ShowSelectedNode(node == "bank" ? f.bank : node == "loose" ? f.loose : f.savings);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(f.list);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::Table);
        QAccessibleTableInterface* table = list->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), rows);
        QCOMPARE(table->columnCount(), 2);
        QAccessibleInterface* nameCell = table->cellAt(row, 0);
        QAccessibleInterface* valueCell = table->cellAt(row, 1);
        QVERIFY(nameCell && valueCell);
        QCOMPARE(nameCell->text(QAccessible::Name), name);
        QCOMPARE(valueCell->text(QAccessible::Name), value);
        QCOMPARE(valueCell->role(), QAccessible::Cell);
        // A cell knows its place, its table, and where it is on the screen.
        QAccessibleTableCellInterface* cell = valueCell->tableCellInterface();
        QVERIFY(cell);
        QCOMPARE(cell->rowIndex(), row);
        QCOMPARE(cell->columnIndex(), 1);
        QCOMPARE(cell->table(), list);
        QCOMPARE(cell->rowHeaderCells(), QList<QAccessibleInterface*>{nameCell});
        // The table's children run name, value for each row, so a row's value cell is child row *
        // 2 + 1; for row 5 that is child 11.
        QCOMPARE(list->indexOfChild(valueCell), row * 2 + 1);
        QCOMPARE(list->child(row * 2 + 1), valueCell);
        // The accessible hit test works in screen coordinates, so the cell centre is mapped out of
        // the viewport.
        const QPoint centre = f.list->viewport()->mapToGlobal(f.list->CellRect(row, 1).center());
        QCOMPARE(list->childAt(centre.x(), centre.y()), valueCell);
        QCOMPARE(valueCell->rect().center(), centre);
        // The row of the selection mark is the selected one, for the table and for its cells.
        QVERIFY(!cell->isSelected());
        f.list->SetSelectionMark(row);
        QVERIFY(cell->isSelected() && table->isRowSelected(row));
        QCOMPARE(table->selectedRows(), QList<int>{row});
        // A selected row reports both of its cells, name first.
        QCOMPARE(table->selectedCells(), (QList<QAccessibleInterface*>{nameCell, valueCell}));
    }

    // Whether or not a screen reader is listening, the table is always the shown record's.
    // The offscreen platform has no screen-reader bridge, so QAccessible stays inactive here
    // and Qt never passes the list's model change on; a listening reader's refill is played by
    // handing the table the change the list announces.
    void screenReaderTableFollowsTheShownRecord_data() {
        QTest::addColumn<bool>("listening");
        QTest::newRow("no screen reader") << false;
        QTest::newRow("screen reader listening") << true;
    }
    void screenReaderTableFollowsTheShownRecord() {
        QFETCH(bool, listening);
        Fixture f;
        // This case depends on accessibility being inactive, as it is on the offscreen platform.
        QVERIFY(!QAccessible::isActive());
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(f.list)->tableInterface();
        // Shows the node and, when a reader is listening, hands the table a model reset as Qt
        // would.
        const auto show = [&](TreeNode* node) {
            f.list->ShowSelectedNode(node);
            QAccessibleTableModelChangeEvent reset(f.list,
                                                   QAccessibleTableModelChangeEvent::ModelReset);
            if (listening)
                table->modelChange(&reset);
        };
        // Before anything is shown the table has no rows and no cells.
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(table->cellAt(0, 0) == nullptr);

        show(f.savings);
        QCOMPARE(table->rowCount(), 14);
        QCOMPARE(table->cellAt(5, 1)->text(QAccessible::Name), QString("hidden"));
        f.list->Model()->ToggleValues();
        QCOMPARE(table->cellAt(5, 1)->text(QAccessible::Name), QString("abcde"));
        // Kept to check what an Icon cell handed out before the refill says once the category's
        // shorter table replaces the item's.
        QAccessibleInterface* iconRow = table->cellAt(13, 0);
        QCOMPARE(iconRow->text(QAccessible::Name), QString("Icon"));

        show(f.bank);
        QCOMPARE(table->rowCount(), 9);
        QCOMPARE(table->cellAt(3, 1)->text(QAccessible::Name), QString("Bank"));
        QCOMPARE(table->cellAt(5, 1)->text(QAccessible::Name), QString("Account"));
        // A category has only 9 rows, so row 13 no longer exists.
        QVERIFY(table->cellAt(13, 0) == nullptr);
        // A cell handed out before the refill is gone for a listening reader (it was told);
        // otherwise it stays, and says nothing of a row the list no longer has.
        if (!listening)
            QVERIFY(!iconRow->isValid() && iconRow->text(QAccessible::Name).isEmpty());

        show(nullptr);
        QCOMPARE(table->rowCount(), 0);
    }

    void valueSwitchInRowOne_data() {
        QTest::addColumn<bool>("category");
        QTest::addColumn<int>("fromRight");
        QTest::addColumn<bool>("toggles");
        // Clicks 1 and 49 pixels from the right edge toggle and 60 does not, so the switch's left
        // edge lies between those two points.
        QTest::newRow("item, right edge") << false << 1 << true;
        QTest::newRow("item, inner edge of the switch") << false << 49 << true;
        QTest::newRow("item, left of the switch") << false << 60 << false;
        QTest::newRow("category toggles too") << true << 10 << true;
    }
    void valueSwitchInRowOne() {
        QFETCH(bool, category);
        QFETCH(int, fromRight);
        QFETCH(bool, toggles);
        Fixture f;
        f.list->ShowSelectedNode(category ? f.bank : f.savings);
        // Row 1 carries the switch for items and categories alike.
        f.ClickToggle(fromRight);
        QCOMPARE(f.list->Model()->ShowValues(), toggles);
        // Written at once: another reader of the settings file sees it.
        AppSettings reader(f.dir.filePath("Quillock.conf"), f.dir.filePath("BVQuillock.ini"));
        QCOMPARE(reader.GetShowPasswords(), toggles ? 1 : 0);
        // On a category, row 5 is a custom field name rather than the password, so the mask is
        // checked for items only.
        if (!category)
            QCOMPARE(f.list->RowText(5), toggles ? QString("abcde") : QString("********"));
        if (!toggles)
            return;
        // A second click switches back, and the setting is written back as 0.
        f.ClickToggle(fromRight);
        QCOMPARE(f.list->Model()->ShowValues(), false);
        QCOMPARE(reader.GetShowPasswords(), 0);
    }

    // A value opens whole and, left untouched, is stored as it was, whatever its length; typing
    // stops at 254 characters or at the length the value had.
    void editorLength_data() {
        // Rows used: 3 Title, 5 Password, 8 Type, 9 first custom field.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("editorLength");
        QTest::addColumn<int>("storedLength");
        // Lengths on both sides of 254: values of any length open whole and are stored back
        // unchanged when left untouched.
        for (int length : {253, 254, 255, 1000}) {
            QTest::addRow("title of %d", length)
                << 3 << Repeat('t', length) << QString() << length << length;
            QTest::addRow("type of %d", length)
                << 8 << Repeat('y', length) << QString() << length << length;
            QTest::addRow("custom value of %d", length)
                << 9 << Repeat('c', length) << QString() << length << length;
        }
        QTest::newRow("long secret opens whole and stays whole")
            << 5 << Repeat('p', 300) << QString() << 300 << 300;
        // A short value gives the 254-character cap, so 300 typed characters stop at 254.
        QTest::newRow("typing stops at the limit")
            << 3 << "Short" << Repeat('x', 300) << 254 << 254;
        // A 300-character value raises the cap to its own length, so 400 typed stop at 300.
        QTest::newRow("typing over a long value stops at its length")
            << 9 << Repeat('c', 300) << Repeat('x', 400) << 300 << 300;
    }
    void editorLength() {
        QFETCH(int, row);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, editorLength);
        QFETCH(int, storedLength);
        Fixture f;
        // Maps a row to the record member it edits, using the record's kind to find the field.
        const auto field = [row](PasswordNode& r) -> std::string& {
            return *FieldRows::FieldText(r, FieldRows::FieldAt(r.kind, row));
        };
        // The value is set through the session before the record is shown.
        EditRecord(f.session, f.savings, [&](PasswordNode& r) { field(r) = stored.toStdString(); });
        f.list->ShowSelectedNode(f.savings);
        f.list->BeginEditRow(row);
        QVERIFY(f.list->InPlaceEdit());
        if (!typed.isEmpty())
            f.Type(typed);
        QCOMPARE(f.list->InPlaceEdit()->text().size(), editorLength);
        f.list->EndInPlaceEdit();
        PasswordNode r = f.savings->record();
        QCOMPARE(static_cast<int>(field(r).size()), storedLength);
        // When nothing was typed, the stored bytes must match exactly, not just in length.
        if (typed.isEmpty())
            QCOMPARE(QString::fromStdString(field(r)), stored);
    }

    void leavingTheEditorStoresWhatWasTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("editorRow");
        // The expected row of the editor afterwards: -1 means closed, 8 means a click on Type
        // opened it there, and 4 means Tab moved on to User Name.
        QTest::newRow("Esc keeps the text") << "Bank login"
                                            << "esc"
                                            << "Bank login" << -1;
        QTest::newRow("ended by a command") << "Bank login"
                                            << "end"
                                            << "Bank login" << -1;
        QTest::newRow("focus to another pane") << "Bank login"
                                               << "focus"
                                               << "Bank login" << -1;
        QTest::newRow("click on another row") << "Bank login"
                                              << "click"
                                              << "Bank login" << 8;
        QTest::newRow("Tab moves on") << "Bank login"
                                      << "tab"
                                      << "Bank login" << 4;
        // An emptied title is refused and the title goes back to Savings.
        QTest::newRow("emptied, Esc") << ""
                                      << "esc"
                                      << "Savings" << -1;
        QTest::newRow("emptied, ended") << ""
                                        << "end"
                                        << "Savings" << -1;
        QTest::newRow("emptied, focus lost") << ""
                                             << "focus"
                                             << "Savings" << -1;
    }
    void leavingTheEditorStoresWhatWasTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, title);
        QFETCH(int, editorRow);
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        // A click 20 pixels into the title's value cell opens the editor on it.
        f.ClickAt(3, 1, 20);
        QVERIFY(f.list->InPlaceEdit());
        // Focus arrives through the event loop, so it is waited for.
        QTRY_VERIFY(f.list->InPlaceEdit()->hasFocus());
        f.Type(typed);
        if (how == "esc")
            f.Press(Qt::Key_Escape);
        else if (how == "end")
            f.list->EndInPlaceEdit();
        else if (how == "focus")
            f.elsewhere->setFocus();
        else if (how == "click")
            f.ClickAt(8, 1, 20);
        else if (how == "tab")
            f.Press(Qt::Key_Tab);
        QCOMPARE(QString::fromStdString(f.savings->record().title), title);
        QCOMPARE(f.list->RowText(3), title);
        // EditRow is read only while an editor is open; otherwise -1 stands in for it.
        QCOMPARE(f.list->InPlaceEdit() ? f.list->EditRow() : -1, editorRow);
        // An emptied title is refused with a word; anything typed is stored in silence.
        QCOMPARE(f.prompts.messages.isEmpty(), !typed.isEmpty());
    }

    // Any field but the title can be emptied: the editor left empty stores the empty value.
    void anEmptiedFieldIsStored() {
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        // Row 4 is User Name, which starts out as "alice".
        const int row = 4;  // the user name
        QVERIFY(!f.savings->record().userName.empty());
        f.ClickAt(row, 1, 20);
        QVERIFY(f.list->InPlaceEdit());
        QTRY_VERIFY(f.list->InPlaceEdit()->hasFocus());
        f.list->InPlaceEdit()->selectAll();
        // Delete removes the selected text, leaving the editor empty.
        QTest::keyClick(f.list->InPlaceEdit(), Qt::Key_Delete);
        f.list->EndInPlaceEdit();
        QCOMPARE(f.savings->record().userName, std::string());
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void keysTheListKeeps_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<ListKey>("taken");
        // Plain ints, because the data columns are ints.
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << ListKey::Tab;
        QTest::newRow("Tab with Shift") << int(Qt::Key_Tab) << shift << ListKey::Backtab;
        QTest::newRow("Backtab with Shift") << int(Qt::Key_Backtab) << shift << ListKey::Backtab;
        QTest::newRow("Backtab alone") << int(Qt::Key_Backtab) << none << ListKey::Backtab;
        // Keys the list leaves alone map to None, so they reach the window.
        QTest::newRow("Ctrl+Tab is the window's")
            << int(Qt::Key_Tab) << int(Qt::ControlModifier) << ListKey::None;
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << keypad << ListKey::Enter;
        QTest::newRow("Alt+Return is the window's")
            << int(Qt::Key_Return) << int(Qt::AltModifier) << ListKey::None;
        QTest::newRow("F2") << int(Qt::Key_F2) << none << ListKey::F2;
        QTest::newRow("Shift+F2 is the window's") << int(Qt::Key_F2) << shift << ListKey::None;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << none << ListKey::Escape;
        QTest::newRow("a letter") << int(Qt::Key_A) << none << ListKey::None;
    }
    void keysTheListKeeps() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(ListKey, taken);
        // Checks only the key mapping; no widget is involved.
        QCOMPARE(FieldRows::KeyFor(key, Qt::KeyboardModifiers(modifiers)), taken);
    }

    void keys_data() {
        QTest::addColumn<bool>("category");
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("newMark");
        QTest::addColumn<int>("editorRow");  // -1: no editor
        QTest::addColumn<bool>("iconDialog");
        const int tab = Qt::Key_Tab, backtab = Qt::Key_Backtab, enter = Qt::Key_Return,
                  f2 = Qt::Key_F2;
        // With no mark, Tab goes to row 0, a blank row, so no editor opens.
        QTest::newRow("Tab without a mark") << false << -1 << tab << 0 << -1 << false;
        // Items have 14 rows, so Tab from row 13 wraps to row 0.
        QTest::newRow("Tab from the last row wraps") << false << 13 << tab << 0 << -1 << false;
        // From Title, Tab lands on User Name and opens its editor.
        QTest::newRow("Tab onto a value edits it") << false << 3 << tab << 4 << 4 << false;
        QTest::newRow("Tab onto Icon selects only") << false << 12 << tab << 13 << -1 << false;
        // A category's last row is 8, so its Tab wraps from there.
        QTest::newRow("Tab wraps on a category") << true << 8 << tab << 0 << -1 << false;
        QTest::newRow("Shift+Tab from row 0 to Icon") << false << 0 << backtab << 13 << -1 << false;
        QTest::newRow("Shift+Tab without a mark") << false << -1 << backtab << 13 << -1 << false;
        QTest::newRow("Shift+Tab edits the row above") << false << 5 << backtab << 4 << 4 << false;
        // With no mark, Enter and F2 both go to row 1 without opening an editor.
        QTest::newRow("Enter without a mark") << false << -1 << enter << 1 << -1 << false;
        QTest::newRow("Enter on a value selects only") << false << 5 << enter << 5 << -1 << false;
        // On Icon, Enter and F2 call the chooser once instead of opening an editor.
        QTest::newRow("Enter on Icon picks one") << false << 13 << enter << 13 << -1 << true;
        QTest::newRow("F2 without a mark") << false << -1 << f2 << 1 << -1 << false;
        QTest::newRow("F2 edits the marked row") << false << 6 << f2 << 6 << 6 << false;
        QTest::newRow("F2 on Icon picks one") << false << 13 << f2 << 13 << -1 << true;
        QTest::newRow("F2 on a category's Icon") << true << 8 << f2 << 8 << -1 << true;
    }
    void keys() {
        QFETCH(bool, category);
        QFETCH(int, mark);
        QFETCH(int, key);
        QFETCH(int, newMark);
        QFETCH(int, editorRow);
        QFETCH(bool, iconDialog);
        Fixture f;
        f.list->ShowSelectedNode(category ? f.bank : f.savings);
        f.list->setFocus();
        f.list->SetSelectionMark(mark);
        // Backtab is sent with Shift held, as a keyboard sends it.
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        f.Press(static_cast<Qt::Key>(key), modifiers);
        QCOMPARE(f.list->SelectionMark(), newMark);
        QCOMPARE(f.list->InPlaceEdit() ? f.list->EditRow() : -1, editorRow);
        QCOMPARE(f.iconRequests.size(), iconDialog ? 1 : 0);
        // Row 1 is reached by keys at its left edge, never at the value switch.
        QCOMPARE(f.settings.GetShowPasswords(), 0);
        // Focus never leaves for another widget: either the list keeps it or an editor is open.
        QVERIFY(f.list->hasFocus() || f.list->InPlaceEdit());
    }

    // Arrows, Home, End and the page keys move the current row, from the keypad too (Num Lock
    // off); with the editor open they leave the rows alone.
    void arrowKeysMoveTheMark_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("mark");
        // Page moves depend on the row height, so they are worked out once the test has measured
        // it.
        QTest::addColumn<int>("newMark");  // -2: a page below the mark, -3: a page above it
        QTest::addColumn<bool>("editing");
        QTest::newRow("Down without a mark") << int(Qt::Key_Down) << false << -1 << 0 << false;
        QTest::newRow("Down") << int(Qt::Key_Down) << false << 5 << 6 << false;
        QTest::newRow("Down stops at Icon") << int(Qt::Key_Down) << false << 13 << 13 << false;
        QTest::newRow("Up stops at row 0") << int(Qt::Key_Up) << false << 0 << 0 << false;
        QTest::newRow("Home") << int(Qt::Key_Home) << false << 9 << 0 << false;
        QTest::newRow("End") << int(Qt::Key_End) << false << 2 << 13 << false;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << false << 1 << -2 << false;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << false << 12 << -3 << false;
        QTest::newRow("Up on the keypad") << int(Qt::Key_Up) << true << 5 << 4 << false;
        QTest::newRow("End on the keypad") << int(Qt::Key_End) << true << 2 << 13 << false;
        QTest::newRow("Page Down on the keypad")
            << int(Qt::Key_PageDown) << true << 1 << -2 << false;
        QTest::newRow("Down in the editor") << int(Qt::Key_Down) << false << 5 << 5 << true;
        QTest::newRow("Page Up in the editor") << int(Qt::Key_PageUp) << true << 5 << 5 << true;
    }
    void arrowKeysMoveTheMark() {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(int, mark);
        QFETCH(int, newMark);
        QFETCH(bool, editing);
        Fixture f;
        // Short enough that a page is fewer rows than the record has.
        f.window.resize(480, 180);
        // The resize takes effect through the event loop, so the check is retried until it does.
        QTRY_VERIFY(f.list->viewport()->height() < 14 * f.list->CellRect(0, 0).height());
        // Whole rows that fit in the viewport; a 150-pixel viewport with 20-pixel rows gives 7.
        const int page = f.list->viewport()->height() / f.list->CellRect(0, 0).height();
        QVERIFY(page > 1);
        f.list->ShowSelectedNode(f.savings);
        f.list->setFocus();
        if (editing)
            f.list->BeginEditRow(mark);
        else
            f.list->SetSelectionMark(mark);
        f.Press(static_cast<Qt::Key>(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        // The moves are clamped to rows 0 to 13; with a page of 7, Page Down from 1 gives 8 and
        // Page Up from 12 gives 5.
        if (newMark == -2)
            newMark = std::min(13, mark + page);
        else if (newMark == -3)
            newMark = std::max(0, mark - page);
        QCOMPARE(f.list->SelectionMark(), newMark);
        QCOMPARE(f.list->InPlaceEdit() != nullptr, editing);
        // The current row is in view.
        QVERIFY(f.list->viewport()->rect().contains(f.list->CellRect(newMark, 1)));
    }

    void shiftTabFromTheEditorStoresAndMovesUp() {
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        // Row 8 is Type.
        f.list->BeginEditRow(8);
        f.Type("Mail");
        // Shift+Tab stores the typed value, then opens the editor on the row above.
        f.Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(f.savings->record().type, std::string("Mail"));
        QVERIFY(f.list->InPlaceEdit());
        QCOMPARE(f.list->EditRow(), 7);
        // Row 7 is Hint Answer; it is shown masked but opens in clear.
        QCOMPARE(f.list->InPlaceEdit()->text(), QString("Rex"));
    }

    void iconRow_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("answer");  // -1: Cancel
        QTest::addColumn<int>("icon");
        // A click 5 pixels in hits the picture, so the chooser opens with the current item icon
        // and its answer of 40 is stored; Cancel keeps the icon, and 60 pixels in is past the
        // picture, so no chooser opens.
        QTest::newRow("chosen") << 5 << 40 << 40;
        QTest::newRow("cancelled") << 5 << -1 << int(kItemIcon);
        QTest::newRow("right of the picture") << 60 << 40 << int(kItemIcon);
    }
    void iconRow() {
        QFETCH(int, dx);
        QFETCH(int, answer);
        QFETCH(int, icon);
        Fixture f;
        if (answer >= 0)
            f.iconAnswer = answer;
        f.list->ShowSelectedNode(f.savings);
        f.ClickAt(13, 1, dx);
        // Matches the data: offsets under 50 reach the picture.
        QCOMPARE(f.iconRequests, dx < 50 ? QList<int>{kItemIcon} : QList<int>{});
        QCOMPARE(f.savings->record().icon, icon);
        // The icon was stored at once, so committing the rows afterwards leaves it as it is.
        f.list->CommitRows();
        QCOMPARE(f.savings->record().icon, icon);
    }

    void links_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        // Rows used: 3 Title, 4 User Name, 8 Type; -8 and -17 hit the globe left of the value, -30
        // misses it.
        QTest::addColumn<int>("dx");  // from the value cell's left edge
        QTest::addColumn<bool>("globe");
        QTest::addColumn<QUrl>("opened");
        QTest::newRow("http") << 8 << "http://example.com/login?a=1" << -8 << true
                              << QUrl("http://example.com/login?a=1");
        QTest::newRow("https") << 8 << "https://bank.example/" << -8 << true
                               << QUrl("https://bank.example/");
        QTest::newRow("www, any case")
            << 3 << "WWW.Example.org/x" << -8 << true << QUrl("http://WWW.Example.org/x");
        QTest::newRow("left edge of the globe")
            << 3 << "www.example.org" << -17 << true << QUrl("http://www.example.org");
        QTest::newRow("left of the globe") << 3 << "www.example.org" << -30 << true << QUrl();
        QTest::newRow("www inside text")
            << 8 << "Portal at www.example.org" << -8 << false << QUrl();
        QTest::newRow("another scheme") << 8 << "ftp://www.example.org/" << -8 << false << QUrl();
        QTest::newRow("a program") << 8 << "http:/usr/bin/xterm" << -8 << false << QUrl();
        QTest::newRow("a file") << 8 << "/usr/bin/firefox" << -8 << false << QUrl();
        // A masked user name shows stars, so it never shows a globe.
        QTest::newRow("masked user name") << 4 << "www.example.org" << -8 << false << QUrl();
    }
    void links() {
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(int, dx);
        QFETCH(bool, globe);
        QFETCH(QUrl, opened);
        Fixture f;
        EditRecord(f.session, f.savings, [&](PasswordNode& r) {
            (row == 3 ? r.title : row == 4 ? r.userName : r.type) = value.toStdString();
        });
        f.list->ShowSelectedNode(f.savings);
        // Whether a globe shows is decided from the text on screen.
        QCOMPARE(FieldRows::IsLinkText(f.list->RowText(row)), globe);
        f.ClickAt(row, 1, dx);
        QCOMPARE(f.opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{opened});
        // A click left of the value cell, on the globe or not, never opens the editor.
        QVERIFY(!f.list->InPlaceEdit());
    }

    void unstorableCharacterIsRefused_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("focus lost, then the tree's commit") << "focus";
    }
    void unstorableCharacterIsRefused() {
        QFETCH(QString, how);
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        f.ClickAt(3, 1, 20);
        QTRY_VERIFY(f.list->InPlaceEdit() && f.list->InPlaceEdit()->hasFocus());
        // The é has a byte in the code page, but the check mark does not.
        f.Type(QString::fromUtf8("Caf\u00e9 \u2713"));
        if (how == "esc") {
            f.Press(Qt::Key_Escape);
        } else {
            f.elsewhere->setFocus();
            // After losing focus, LeaveRecord plays the commit the tree would do.
            f.list->LeaveRecord();
        }
        // Exactly one message, naming the field; the stored title and the row are both left as
        // they were.
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY(f.prompts.messages.first().contains("Title"));
        QCOMPARE(f.savings->record().title, std::string("Savings"));
        QCOMPARE(f.list->RowText(3), QString("Savings"));
    }

    void characterOfTheCodePageIsStoredAsItsByte() {
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        // Starting at row 0, the edit ends up on the title, as the stored title shows.
        f.list->BeginEditRow(0);
        f.Type(QString::fromUtf8("Caf\u00e9 \u20ac"));
        f.list->EndInPlaceEdit();
        // Each character is stored as its single Windows-1252 byte: é becomes 0xE9 and € becomes
        // 0x80, while the row still shows them as typed.
        QCOMPARE(f.savings->record().title, std::string("Caf\xe9 \x80"));
        QCOMPARE(f.list->RowText(3), QString::fromUtf8("Caf\u00e9 \u20ac"));
    }

    void untouchedValueKeepsItsBytes() {
        // 0x81 means nothing in Windows-1252; opening and leaving the editor must not lose it
        // or complain about it.
        Fixture f;
        EditRecord(f.session, f.savings, [](PasswordNode& r) { r.type = "A\x81Z"; });
        f.list->ShowSelectedNode(f.savings);
        // Row 8 is Type; it is opened and closed with no typing.
        f.list->BeginEditRow(8);
        f.list->EndInPlaceEdit();
        QCOMPARE(f.savings->record().type, std::string("A\x81Z"));
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void categoryFieldNameBecomesItemLabel() {
        Fixture f;
        f.list->ShowSelectedNode(f.bank);
        // Starting at row 1 on a category, the editor opens on row 4, its first custom field name.
        f.list->BeginEditRow(1);
        QCOMPARE(f.list->EditRow(), 4);
        QCOMPARE(f.list->InPlaceEdit()->text(), QString("Website"));
        f.Type("Portal");
        // Return stores the name, and it becomes the label of that field, at row 9, on the items
        // below.
        f.Press(Qt::Key_Return);
        QCOMPARE(f.bank->record().customFields[0], std::string("Portal"));
        f.list->ShowSelectedNode(f.savings);
        QCOMPARE(f.list->RowName(9), QString("Portal"));
    }

    void changesMadeElsewhereAreNotUndone() {
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        // Edits made through the session while the record is shown appear in the list at once.
        EditRecord(f.session, f.savings, [](PasswordNode& r) { r.title = "Renamed"; });
        EditRecord(f.session, f.bank, [](PasswordNode& r) { r.customFields[1] = "IBAN"; });
        QCOMPARE(f.list->RowText(3), QString("Renamed"));
        // Row 10 is the item's second custom field label, which the category names.
        QCOMPARE(f.list->RowName(10), QString("IBAN"));
        // With no editor open, leaving writes nothing back over the outside edits.
        f.list->LeaveRecord();  // nothing is being edited
        QCOMPARE(f.savings->record().title, std::string("Renamed"));
    }

    void removedRecordIsNeverWritten_data() {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<bool>("forgotten");
        // The editor holds typed text when its record, the record's category or the whole tree
        // goes; the typed text is then never written and the list empties.
        QTest::newRow("the record") << "record" << true;
        QTest::newRow("its category") << "category" << true;
        QTest::newRow("the whole tree") << "clear" << true;
        QTest::newRow("another record") << "sibling" << false;
    }
    void removedRecordIsNeverWritten() {
        QFETCH(QString, removal);
        QFETCH(bool, forgotten);
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        f.list->BeginEditRow(0);
        f.Type("Typed");
        // Attached after typing, so only writes made from here on are counted.
        WriteCounter counter;
        f.tree.AddListener(&counter);
        if (removal == "record")
            Remove(f.session, f.savings);
        else if (removal == "category")
            Remove(f.session, f.bank);
        else if (removal == "clear")
            f.session.Close();
        else
            Remove(f.session, f.loose);
        // What the window does before it moves the selection.
        f.list->LeaveRecord();
        f.tree.RemoveListener(&counter);
        if (forgotten) {
            QCOMPARE(counter.writes, 0);
            QVERIFY(f.list->ShownNode() == nullptr);
            QCOMPARE(f.list->RowCount(), 0);
        } else {
            // When another record is removed, leaving stores the typed title as usual.
            QCOMPARE(f.list->ShownNode(), f.savings);
            QCOMPARE(f.savings->record().title, std::string("Typed"));
        }
    }

    void contextMenu_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("Modify edits the clicked row") << "Modify";
        QTest::newRow("Delete asks the window") << "Delete";
    }
    void contextMenu() {
        QFETCH(QString, choice);
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        // Delete is passed on as a signal for the window rather than done by the list.
        QSignalSpy deletes(f.list, &CPasswordListView::deleteRequested);
        QStringList entries;
        // The zero-delay timer runs once the popup's own event loop is going, finds the active
        // popup, notes its entries, picks `choice` and presses Return.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                entries << action->text();
                if (action->text() == choice)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        const QPoint pos = f.list->CellRect(5, 1).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                f.list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(f.list->viewport(), &event);
        // The separator is an action with empty text.
        QCOMPARE(entries, (QStringList{"Modify", "Delete", "", "Copy User Name", "Copy Value",
                                       "Copy One-Time Code"}));
        // The right-click on row 5 also marks that row.
        QCOMPARE(f.list->SelectionMark(), 5);
        if (choice == "Modify") {
            QVERIFY(f.list->InPlaceEdit());
            QCOMPARE(f.list->EditRow(), 5);
            QCOMPARE(deletes.size(), 0);
        } else {
            QVERIFY(!f.list->InPlaceEdit());
            QCOMPARE(deletes.size(), 1);
        }
    }

    // The name column keeps a chosen width within what the pane can show; a width no pane
    // could show is ignored.
    void nameColumnWidth_data() {
        QTest::addColumn<int>("chosen");  // 0: none chosen
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("shown");  // -1: the pane's width less the value column's least
        // The default width is 150; 24 is the narrowest accepted, so 23, negative values and
        // 100000 fall back to 150, while 3000 is kept but shown only as wide as the pane allows.
        QTest::newRow("default") << 0 << 150 << 150;
        QTest::newRow("chosen") << 210 << 210 << 210;
        QTest::newRow("narrowest") << 24 << 24 << 24;
        QTest::newRow("too narrow") << 23 << 150 << 150;
        QTest::newRow("negative") << -40 << 150 << 150;
        QTest::newRow("beyond any screen") << 100000 << 150 << 150;
        QTest::newRow("wider than the pane") << 3000 << 3000 << -1;
    }
    void nameColumnWidth() {
        QFETCH(int, chosen);
        QFETCH(int, wanted);
        QFETCH(int, shown);
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        f.list->SetNameColumnWidth(chosen);
        const int pane = f.list->viewport()->width();
        if (shown < 0)
            shown = pane - NameColumn::kMinimumValueWidth;
        QCOMPARE(f.list->NameColumnWidth(), wanted);
        QCOMPARE(f.list->CellRect(5, 0).width(), shown);
        QCOMPARE(f.list->CellRect(5, 1).left(), shown);
        // The value column always runs to the viewport's last pixel.
        QCOMPARE(f.list->CellRect(5, 1).right(), pane - 1);
        // A resize keeps the width the user chose.
        f.window.resize(f.window.width() + 60, f.window.height());
        QTRY_COMPARE(f.list->viewport()->width(), pane + 60);
        // Only the clipped 3000 case grows with the pane, by the 60 pixels added; every other
        // width stays put.
        QCOMPARE(f.list->CellRect(5, 0).width(), wanted == 3000 ? shown + 60 : shown);
    }

    void nameColumnFollowsTheDraggedLine_data() {
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("width");  // -1: the pane's width less the value column's least
        QTest::newRow("wider") << 230 << 230;
        QTest::newRow("narrower") << 90 << 90;
        // Dragging past the left edge stops at the narrowest width, 24; past the right edge it
        // stops where the value column keeps its least width.
        QTest::newRow("past the left edge") << -50 << 24;
        QTest::newRow("past the right edge") << 5000 << -1;
    }
    void nameColumnFollowsTheDraggedLine() {
        QFETCH(int, to);
        QFETCH(int, width);
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        if (width < 0)
            width = f.list->viewport()->width() - NameColumn::kMinimumValueWidth;
        QWidget* viewport = f.list->viewport();
        const int y = f.list->CellRect(5, 1).center().y();
        // The column line is grabbed 2 pixels inside the value cell, and 3 pixels to the left of
        // that point the cursor is still an arrow.
        const QPoint grip(f.list->CellRect(5, 1).left() + 2, y);
        const auto moveTo = [&](QPoint pos, Qt::MouseButtons buttons) {
            // A hand-built move event carries the buttons held, so the drag is seen as one.
            QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton,
                             buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        };
        moveTo(grip - QPoint(3, 0), Qt::NoButton);
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        moveTo(grip, Qt::NoButton);
        QCOMPARE(viewport->cursor().shape(), Qt::SplitHCursor);
        QTest::mousePress(viewport, Qt::LeftButton, {}, grip);
        moveTo(QPoint(to, y), Qt::LeftButton);
        // The release is clamped to 0..400 so it lands inside the viewport.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(std::clamp(to, 0, 400), y));
        QCOMPARE(f.list->CellRect(5, 0).width(), width);
        QCOMPARE(f.list->NameColumnWidth(), width);
        // Taking the line is no click on the value: no editor opens.
        QVERIFY(!f.list->InPlaceEdit());
        QCOMPARE(f.list->SelectionMark(), -1);
    }

    // However wide the name column is asked to be in a narrow pane, the values stay usable: a
    // masked value reads whole, and the keys that reach row 1 at its value cell's left edge never
    // work the show/hide switch, which lies in the value column's right part.
    void wideNameColumnInANarrowPane_data() {
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("key");
        QTest::newRow("F2 without a mark") << -1 << int(Qt::Key_F2);
        QTest::newRow("Tab from row 0") << 0 << int(Qt::Key_Tab);
        QTest::newRow("Shift+Tab from row 2") << 2 << int(Qt::Key_Backtab);
    }
    void wideNameColumnInANarrowPane() {
        QFETCH(int, mark);
        QFETCH(int, key);
        Fixture f;
        // In a 300-pixel window, the asked-for 4000 cannot be kept.
        f.window.resize(300, 400);
        QTRY_VERIFY(f.list->viewport()->width() < 300);
        f.list->SetNameColumnWidth(4000);
        f.list->ShowSelectedNode(f.savings);
        const QRect value = f.list->CellRect(5, 1);
        // The value column still starts past 150 pixels and is wide enough for the masked value
        // with 10 pixels to spare.
        QVERIFY(value.left() > 150);
        QVERIFY(value.width() > f.list->fontMetrics().horizontalAdvance(f.list->RowText(5)) + 10);
        f.list->setFocus();
        f.list->SetSelectionMark(mark);
        f.Press(static_cast<Qt::Key>(key),
                key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // Each key lands on row 1 at the left edge of its value cell and leaves the values masked.
        QCOMPARE(f.list->SelectionMark(), 1);
        QCOMPARE(f.list->Model()->ShowValues(), false);
        QCOMPARE(f.list->RowText(5), QString("********"));
    }

    void modifyWithoutMarkEditsTheTitle() {
        Fixture f;
        f.list->ShowSelectedNode(f.savings);
        // With no mark, Modify opens the editor on the title, row 3, and marks that row.
        f.list->OnModify();
        QVERIFY(f.list->InPlaceEdit());
        QCOMPARE(f.list->EditRow(), 3);
        QCOMPARE(f.list->SelectionMark(), 3);
    }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(ListViewTest)
#include "ListViewTest.moc"
