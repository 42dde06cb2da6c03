// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

#include "commands/CommandIds.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/CHintQuestionDlg.h"
#include "dialogs/CLoadFromTemplateDlg.h"
#include "dialogs/CNewFileDlg.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/FileLifecycle.h"
#include "frame/ImportCommands.h"
#include "store/AtomicFile.h"
#include "store/FileLock.h"
#include "store/PasswordFile.h"
#include "store/PasswordStrength.h"
#include "store/StoreError.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/ScriptedHandlers.h"
#include "support/TreeText.h"
#include "tests/support/Records.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// Log entry expected once three password attempts have all failed; the "stop:" prefix marks the
// kind of prompt, as other log checks in this file also do.
const QString kTooMany = "stop: Too many attempts, unauthorized user !";

// Reads a file as the store sees it, without any window.
std::unique_ptr<RecordTree> ReadBack(const QString& path, const std::string& password,
                                     FileSettings* settings = nullptr) {
    // The tree is handed back on the heap, so callers can chain a call on the result such as
    // `ReadBack(...)->FirstRoot()`.
    auto tree = std::make_unique<RecordTree>();
    FileSettings read;
    // The callback accepts the file's settings only when their master password equals `password`,
    // so a wrong password makes the read refuse the file rather than return its records.
    ReadPasswordFile(QFile::encodeName(path).toStdString(), *tree, read,
                     [&](const FileSettings& f) { return f.masterPassword == password; });
    // Settings are copied out only on request; most callers need just the tree.
    if (settings)
        *settings = read;
    return tree;
}

QString RootTitle(const RecordTree& tree) {
    // A tree with no root yields an empty title rather than a null dereference.
    return tree.FirstRoot() ? QString::fromStdString(tree.FirstRoot()->record().title) : QString();
}

// Writes a password file the way another program would: a root titled `title` with one item.
void WriteOtherFile(const QString& path, const char* title, const std::string& password) {
    RecordTree tree;
    // The root is inserted at the top level and the item under it, so the file holds exactly two
    // records: `title` and "theirs".
    TreeNode* top = InsertNode(tree, nullptr, testing_support::Root(title));
    InsertNode(tree, top, testing_support::Item("theirs"));
    WritePasswordFile(QFile::encodeName(path).toStdString(), tree,
                      FileSettings::NewFile(password, "", ""));
}

// Whether another writer could take the lock of `path` at once.
bool Lockable(const QString& path) {
    // A zero wait makes the probe fail at once instead of blocking when the lock is held.
    try {
        FileLock lock(QFile::encodeName(path).toStdString(), std::chrono::milliseconds(0));
        // The probe lock is local and goes out of scope on return, so a true result does not leave
        // the file held by the test.
        return true;
    } catch (const StoreError& error) {
        // Only a Locked error counts as held; any other store error, such as a missing file, still
        // reports the file as lockable.
        return error.code() != StoreError::Code::Locked;
    }
}

}  // namespace

// Test slots that drive file commands through the router (new, open, close, save, save as, delete,
// templates, import and reload) and check the document, the bytes on disk, the recent-file list
// and the log of scripted prompts. Prompt answers are queued before each command runs, and a
// command that finds no queued answer takes the refusing one, such as No or the last button.
class FileLifecycleTest : public QObject, ScriptedHandlers<ScriptedPrompts> {
    Q_OBJECT

    std::unique_ptr<FileLifecycle> m_files;
    std::unique_ptr<ImportCommands> m_imports;  // a file can be imported into itself

    // A new file in the legacy format, which these tests read back with the store; sealed new
    // files have tests of their own. The dialog asks before it keeps a very weak password, and
    // these tests keep theirs.
    void NewFile(const QString& path, const QString& password, int command = ID_FILE_NEW) {
        // The queued path answers the file chooser that the dialog's browse button opens.
        m_prompts->files << path;
        // Strength is rated on the UTF-8 bytes of the password, so the Yes is queued only when the
        // dialog itself would ask.
        const QByteArray utf8 = password.toUtf8();
        if (PasswordStrength::Estimate(std::string_view(utf8.constData(), utf8.size())).rating() ==
            PasswordStrength::Rating::VeryWeak)
            m_prompts->yes << true;
        // The handler is registered before the command runs, so it is in place when the new-file
        // dialog appears.
        m_driver->WhenOpen<CNewFileDlg>([password](CNewFileDlg* d) {
            d->SetSealed(false);
            Click(d, "browse");
            LineEditOf(d, "password")->setText(password);
            LineEditOf(d, "confirm")->setText(password);
            ClickOk(d);
        });
        // `command` also takes ID_NEW_TEMPLATE, so the same steps create templates.
        RunCommand(command);
    }

  private slots:
    void init() {
        // Every case starts with a clean recent-file list.
        StartHandlers();
        // The seal callback reads the setting each time it is called, so a later
        // `SetSealNewFiles(false)` in a test takes effect without rebuilding the object.
        m_files = std::make_unique<FileLifecycle>(
            FileLifecycle::Context{*m_doc, *m_prompts, m_panes, *m_recent,
                                   [this] { return m_settings->GetSealNewFiles(); }, [] {}});
        // Registration routes the lifecycle command ids to this object; without it RunCommand
        // would reach nothing for them.
        m_files->Register(*m_router);
        m_imports =
            std::make_unique<ImportCommands>(ImportCommands::Context{*m_doc, *m_prompts, m_panes});
        m_imports->Register(*m_router);
    }

    void cleanup() {
        // The command objects are destroyed inside StopHandlers, last created first, and the case
        // fails if StopHandlers reports false.
        QVERIFY(StopHandlers([this] {
            m_imports.reset();
            m_files.reset();
        }));
    }

    void newThenCloseWritesTheRootAndOpensAgain() {
        const QString path = Path("new.qlk");
        NewFile(path, "s3cret");
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(m_doc->Path(), path);
        // The terms add up to 236 bytes; the check runs before any close, so it pins the size of
        // the file exactly as creation wrote it.
        QCOMPARE(QFileInfo(path).size(), 4 + 33 + 4 + 17 + 17 + 17 + 4 * 33 + 12);  // header only
        QCOMPARE(m_settings->RecentFiles(), QStringList{path});

        RunCommand(ID_CLOSE_FILE);
        QVERIFY(!m_doc->IsOpen());
        QVERIFY(m_doc->Tree().Empty());
        // Reading the file back without a window shows that the close wrote the default root.
        QCOMPARE(RootTitle(*ReadBack(path, "s3cret")), QString("Add Categories and Passwords..."));

        Open(path, {"s3cret"});
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(RootTitle(m_doc->Tree()), QString("Add Categories and Passwords..."));
        // After reopening, the first root is selected.
        QCOMPARE(m_panes.SelectedNode(), m_doc->Tree().FirstRoot());
    }

    void threeWrongPasswordsLeaveNoFileOpenAndTheRecentListAlone() {
        const QString path = Path("locked.qlk");
        NewFile(path, "right");
        RunCommand(ID_CLOSE_FILE);
        const QStringList recent = m_settings->RecentFiles();
        // The three guesses differ from "right" only in letter case, so the refusal also shows
        // that the comparison is case-sensitive.
        Open(path, {"wrong", "Right", "RIGHT"});
        QVERIFY(!m_doc->IsOpen());
        QVERIFY(m_doc->Path().isEmpty());
        QVERIFY(m_doc->Tree().Empty());
        QVERIFY(m_prompts->log.contains(kTooMany));
        // A failed open must not add its path to the recent list.
        QCOMPARE(m_settings->RecentFiles(), recent);
    }

    void cancellingOpenKeepsTheOpenFileSaved() {
        const QString path = Path("kept.qlk");
        NewFile(path, "pw");
        AddItem("Bank");
        RunCommand(ID_FILE_OPEN);  // no file chosen: cancelled
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(m_doc->Path(), path);
        // One child under the root shows that the "Bank" edit reached the disk even though the
        // open itself was cancelled.
        const auto saved = ReadBack(path, "pw");
        QVERIFY(saved->FirstRoot() && saved->FirstRoot()->childCount() == 1);
    }

    void newWhileOpenSavesFirstAndSaveAsLeavesTheOldFile() {
        const QString first = Path("first.qlk");
        NewFile(first, "pw");
        AddItem("Mail");
        RunCommand(ID_SAVE_FILE);
        const QString copy = Path("copy.qlk");
        m_prompts->files << copy;
        RunCommand(ID_SAVE_AS);
        QCOMPARE(m_doc->Path(), copy);
        AddItem("Only in the copy");
        NewFile(Path("second.qlk"), "pw2");
        QCOMPARE(ReadBack(first, "pw")->FirstRoot()->childCount(), 1u);
        QCOMPARE(ReadBack(copy, "pw")->FirstRoot()->childCount(), 2u);
        QCOMPARE(m_settings->RecentFiles().first(), Path("second.qlk"));
    }

    void deleteRemovesTheFileAfterTheQuestion() {
        const QString path = Path("doomed.qlk");
        NewFile(path, "pw");
        RunCommand(ID_DELETE_FILE);  // answered No
        QVERIFY(QFile::exists(path));
        // The second delete gets Yes, so only now is the file removed and the document emptied.
        m_prompts->yes << true;
        RunCommand(ID_DELETE_FILE);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!m_doc->IsOpen());
        QVERIFY(m_doc->Tree().Empty());
        // Its lock file goes with it.
        QVERIFY(!QFileInfo::exists(Path(".doomed.qlk.lock")));
        // Hidden files are listed as well, and any entry whose name contains "doomed" counts as
        // left over.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter("doomed"),
                 QStringList());
    }

    void aSaveNeverWritesThroughALinkPutInPlaceOfTheFile() {
        const QString path = Path("linked.qlk");
        const QString target = Path("target.qlk");
        NewFile(path, "pw");
        WriteOtherFile(target, "Target", "pw");
        // Someone swaps the file for a link while it is open here.
        QVERIFY(QFile::remove(path));
        // The file's name now points at `target`, which holds a different root titled "Target".
        QVERIFY(QFile::link(target, path));
        EditRecord(m_doc->Session(), m_doc->Tree().FirstRoot(),
                                 [](PasswordNode& r) { r.title = "Mine"; });
        RunCommand(ID_SAVE_FILE);  // the question's last button cancels
        // The save must detect the link and ask instead of writing through it; the failure message
        // prints the whole log line.
        QVERIFY2(m_prompts->log.last().startsWith("choose: The file \"" + path +
                                                  "\" was replaced by a symbolic link to \"" +
                                                  target + "\""),
                 qPrintable(m_prompts->log.last()));
        // The link's target keeps its own content and the link is left in place.
        QCOMPARE(RootTitle(*ReadBack(target, "pw")), QString("Target"));
        QVERIFY(QFileInfo(path).isSymLink());
        // The edit is still unsaved, since nothing was written.
        QVERIFY(m_doc->IsModified());

        // Save As is offered instead, and works.
        const QString elsewhere = Path("elsewhere.qlk");
        // Choice 0 is the first button of the link question, which leads to Save As with
        // `elsewhere` as the chosen name.
        m_prompts->choices << 0;
        m_prompts->files << elsewhere;
        RunCommand(ID_SAVE_FILE);
        QCOMPARE(RootTitle(*ReadBack(elsewhere, "pw")), QString("Mine"));
        QCOMPARE(RootTitle(*ReadBack(target, "pw")), QString("Target"));
    }

    void aDamagedFileOpensAndIsNotSavedOverWithoutConsent() {
        const QString path = Path("damaged.qlk");
        WriteOtherFile(path, "Safe", "pw");
        // A stray byte after the records.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            // A single extra byte after the records is what makes the file damaged.
            file.write("x");
        }
        // The damaged bytes are captured here so the later check can prove, byte for byte, that a
        // cancelled save changed nothing.
        const QByteArray damaged = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        Open(path, {"pw"});
        QVERIFY(m_doc->IsOpen());
        QVERIFY2(!m_prompts->log.filter("is damaged:").isEmpty(),
                 qPrintable(m_prompts->log.join('\n')));
        AddItem("Mine");
        RunCommand(ID_SAVE_FILE);  // cancelled: the last button
        // The damaged-file question offers three buttons; with no choice queued, the last one,
        // Cancel, is taken.
        QVERIFY(m_prompts->log.last().contains("[Save Over It|Save As...|Cancel]"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
        file.close();

        // Choice 0 is "Save Over It".
        m_prompts->choices << 0;
        RunCommand(ID_SAVE_FILE);
        QCOMPARE(RootTitle(*ReadBack(path, "pw")), QString("Safe"));
        // Three records: the root "Safe", the item "theirs" and the added "Mine".
        QCOMPARE(ReadBack(path, "pw")->Count(), std::size_t{3});
    }

    void aRecentEntryThatNoLongerOpensIsDroppedAndTheOpenFileStays() {
        const QString gone = Path("gone.qlk");
        NewFile(gone, "pw");
        const QString open = Path("open.qlk");
        NewFile(open, "pw");
        QFile::remove(gone);
        // The newest file comes first, so `gone` is the second entry.
        QCOMPARE(m_recent->Files(), (QStringList{open, gone}));
        // MRU_FIRST + 1 picks the second recent entry, the deleted `gone`.
        RunCommand(ID_FILE_MRU_FIRST + 1);
        QCOMPARE(m_doc->Path(), open);
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(m_settings->RecentFiles(), QStringList{open});
        // The failed open reports through a "stop:" prompt, and the entry that no longer opens is
        // dropped from the recent list.
        QVERIFY(m_prompts->log.last().startsWith("stop: "));
    }

    void filesThatCannotBeReadAreFailedOpens() {
        const QString good = Path("good.qlk");
        NewFile(good, "pw");
        AddItem("x");
        RunCommand(ID_CLOSE_FILE);
        const std::string bytes = ReadWholeFile(QFile::encodeName(good).toStdString());
        const QString truncated = Path("truncated.qlk");
        // Dropping the last 9 bytes cuts into the records, giving a file that exists but cannot be
        // read whole.
        WriteFileAtomically(QFile::encodeName(truncated).toStdString(),
                            bytes.substr(0, bytes.size() - 9));
        // A directory with a file's name, a truncated file and a missing path are each a failed
        // open.
        QDir(m_dir.path()).mkdir("folder.qlk");
        for (const QString& path : {truncated, Path("folder.qlk"), Path("missing.qlk")}) {
            // The log is cleared for each path, so the last entry checked belongs to that path's
            // open.
            m_prompts->log.clear();
            Open(path, {"pw"});
            QVERIFY2(!m_doc->IsOpen(), qPrintable(path));
            QVERIFY(m_doc->Path().isEmpty());
            QVERIFY2(!m_prompts->log.isEmpty() && m_prompts->log.last().contains(path),
                     qPrintable(m_prompts->log.join('|')));
        }
        // Nothing was written over the damaged file.
        QCOMPARE(QFileInfo(truncated).size(), qint64(bytes.size() - 9));
    }

    void aFailedSaveKeepsTheFileOpenWithItsEdits() {
        QDir(m_dir.path()).mkdir("sub");
        const QString path = Path("sub/file.qlk");
        NewFile(path, "pw");
        AddItem("unsaved edit");
        // Removing the parent directory makes the save fail while the document still holds the
        // edit.
        QDir(Path("sub")).removeRecursively();
        RunCommand(ID_SAVE_FILE);
        QVERIFY(m_prompts->log.last().startsWith("stop: The file could not be saved"));
        QVERIFY(m_doc->IsOpen());
        // The edit survives the failed save.
        QCOMPARE(m_doc->Tree().FirstRoot()->childCount(), 1u);
        // Closing asks before the edits are dropped; No keeps the file open.
        RunCommand(ID_CLOSE_FILE);
        QVERIFY(m_doc->IsOpen());
    }

    // The lock is held from the read to the close; a failed open holds none.
    void theOpenFileIsLockedUntilItIsClosed() {
        const QString path = Path("locked-while-open.qlk");
        NewFile(path, "pw");
        // The lock is taken as soon as the new file is created, not only on a later open.
        QVERIFY(!Lockable(path));
        RunCommand(ID_CLOSE_FILE);
        QVERIFY(Lockable(path));
        Open(path, {"pw"});
        QVERIFY(!Lockable(path));
        // Three wrong passwords close the file that was open, and the lock is released with it.
        Open(path, {"wrong", "wrong", "wrong"});
        QVERIFY(!m_doc->IsOpen());
        QVERIFY(Lockable(path));
    }

    // A file another writer holds opens read-only on request: no lock taken, no save under its
    // name, Save As still possible. Declined, nothing is open.
    void aLockedFileOpensReadOnlyOnRequest() {
        const QString path = Path("held.qlk");
        WriteOtherFile(path, "Held", "pw");
        const qint64 size = QFileInfo(path).size();
        // This lock is held for the whole test, standing for another writer.
        const FileLock other(QFile::encodeName(path).toStdString());
        // A zero wait makes the open see the held lock at once instead of waiting for it to be
        // freed.
        m_doc->SetLockWait(std::chrono::milliseconds(0));

        // No Yes is queued, so the read-only offer is declined and no password is asked.
        Open(path, {});
        QVERIFY(!m_doc->IsOpen());
        QVERIFY(m_prompts->log.last().startsWith("ask: The file \"" + path + "\" is in use"));

        m_prompts->yes << true;
        Open(path, {"pw"});
        QVERIFY(m_doc->IsOpen());
        QVERIFY(m_doc->IsReadOnly());
        AddItem("mine");
        RunCommand(ID_SAVE_FILE);
        QVERIFY(m_prompts->log.last().startsWith("stop: The file \"" + path +
                                                 "\" was opened read-only"));
        // The refused save leaves the held file at its original size.
        QCOMPARE(QFileInfo(path).size(), size);
        const QString copy = Path("copy.qlk");
        m_prompts->files << copy;
        RunCommand(ID_SAVE_AS);
        // Saving under a new name clears the read-only state, since the copy is not held by
        // anyone.
        QVERIFY(!m_doc->IsReadOnly());
        QCOMPARE(ReadBack(copy, "pw")->FirstRoot()->childCount(), 2u);
        QCOMPARE(QFileInfo(path).size(), size);
    }

    // Another program rewrote the open file: a save asks first, and each answer does what it
    // says; with nothing unsaved, the file is never written over.
    void aFileChangedOnDiskIsNotSavedOverSilently_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<bool>("savedElsewhere");
        // Each row gives the choice index, the root title expected on disk afterwards, and whether
        // a copy under the other name must exist.
        QTest::newRow("overwrite") << 0 << "Mine" << false;
        QTest::newRow("save as") << 1 << "Theirs" << true;
        QTest::newRow("cancel") << 2 << "Theirs" << false;
    }
    void aFileChangedOnDiskIsNotSavedOverSilently() {
        QFETCH(int, choice);
        QFETCH(QString, onDisk);
        QFETCH(bool, savedElsewhere);
        const QString path = Path("shared.qlk");
        // Any file left at this name is removed so that NewFile creates it anew.
        QFile::remove(path);
        NewFile(path, "pw");
        RunCommand(ID_SAVE_FILE);
        WriteOtherFile(path, "Theirs", "pw");
        // The save with nothing unsaved must neither ask nor overwrite the other program's
        // content.
        RunCommand(ID_SAVE_FILE);  // nothing unsaved: not asked, not written
        QCOMPARE(RootTitle(*ReadBack(path, "pw")), QString("Theirs"));
        QVERIFY(!m_prompts->log.last().startsWith("choose:"));

        EditRecord(m_doc->Session(), m_doc->Tree().FirstRoot(),
                   [](PasswordNode& r) { r.title = "Mine"; });
        // The name carries the row's choice, e.g. "elsewhere1.qlk" for Save As, so rows never
        // share a copy.
        const QString elsewhere = Path(QStringLiteral("elsewhere%1.qlk").arg(choice));
        m_prompts->choices << choice;
        m_prompts->files << elsewhere;
        RunCommand(ID_SAVE_FILE);
        QVERIFY(m_prompts->log.contains(
            "choose: The file \"" + path +
            "\" was changed by another program since it was opened here. Overwrite those changes "
            "with yours, save yours under another name, or cancel? [Overwrite|Save As...|Cancel]"));
        QCOMPARE(RootTitle(*ReadBack(path, "pw")), onDisk);
        QCOMPARE(QFile::exists(elsewhere), savedElsewhere);
        if (savedElsewhere)
            QCOMPARE(RootTitle(*ReadBack(elsewhere, "pw")), QString("Mine"));
        // Only Cancel, choice 2, leaves the edit unsaved; Overwrite and Save As both write it
        // somewhere.
        QCOMPARE(m_doc->IsModified(), choice == 2);
    }

    // A file replaced on disk while nothing is unsaved is offered for reloading when the window
    // comes to the front (the window's own test shows it asks then); a declined change is not
    // asked about again.
    void aChangedFileIsOfferedForReloading() {
        const QString path = Path("synced.qlk");
        NewFile(path, "pw");
        // `activate` runs the reload check directly.
        const auto activate = [this] { m_files->OfferReloadIfChanged(); };
        activate();
        // An unchanged file raises no Reload question.
        QVERIFY(m_prompts->log.filter("Reload").isEmpty());

        WriteOtherFile(path, "Synced", "pw");
        activate();  // declined
        // No Yes is queued, so the first offer is declined and counts once.
        QCOMPARE(m_prompts->log.filter("Reload").size(), 1);
        activate();
        // The count stays at one: a change that was declined is not offered again, and the tree
        // keeps its old root.
        QCOMPARE(m_prompts->log.filter("Reload").size(), 1);
        QCOMPARE(RootTitle(m_doc->Tree()), QString("Add Categories and Passwords..."));

        WriteOtherFile(path, "Synced again", "pw");
        m_prompts->yes << true;
        // The reload reads the file afresh, so it needs the password again.
        AnswerPasswords({"pw"});
        activate();
        QCOMPARE(RootTitle(m_doc->Tree()), QString("Synced again"));
        QVERIFY(!m_doc->ChangedOnDisk());
        // After the reload the file is still locked, and the changed-on-disk flag is cleared.
        QVERIFY(!Lockable(path));

        // Something unsaved: no reload is offered; the save asks instead.
        AddItem("unsaved");
        WriteOtherFile(path, "Third", "pw");
        activate();
        // The count stays at two, from the earlier accepted reload: unsaved edits suppress the
        // offer.
        QCOMPARE(m_prompts->log.filter("Reload").size(), 2);
    }

    // Saving over a file others can read warns once for that file, and keeps its permissions.
    void aFileOthersCanReadIsSavedWithAWarningOnce() {
        const QString path = Path("readable.qlk");
        NewFile(path, "pw");
        const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // The group and others read bits make the file readable by other users.
        QVERIFY(QFile::setPermissions(path, readable));
        RunCommand(ID_SAVE_FILE);
        RunCommand(ID_SAVE_FILE);
        // Two saves give only one warning for the same file.
        QCOMPARE(m_prompts->log.filter("can be read by other users").size(), 1);
        QVERIFY(m_prompts->log.filter("can be read by other users")[0].startsWith(
            "warn: The file \"" + path + "\""));
        // Qt's user bits (0x0700) are masked out; they describe the current user and would vary
        // with who runs the test.
        QCOMPARE(QFile::permissions(path) & 0x7077, readable);  // owner, group, others
    }

    // A file whose records nest 50,000 levels deep opens without a crash, flattened below the
    // depth limit, and says so.
    void aFiftyThousandLevelChainOpens() {
        const QString path = Path("chain.qlk");
        {
            RecordTree chain;
            PasswordNode link;
            link.title = "root";
            link.kind = NodeKind::Root;
            // The root goes at the top level; each later record is appended under the previous
            // one, giving one long chain.
            TreeNode* parent = chain.Insert(nullptr, TVI_LAST, link);
            link.kind = NodeKind::Category;
            link.title = "link";
            // Starting at 1, the loop adds 49,999 categories, so with the root there are 50,000
            // records.
            for (int i = 1; i < 50000; ++i)
                parent = chain.Insert(parent, TVI_LAST, link);
            WritePasswordFile(QFile::encodeName(path).toStdString(), chain,
                              FileSettings::NewFile("pw", "", ""));
        }
        Open(path, {"pw"});
        QVERIFY(m_doc->IsOpen());
        // All 50,000 records survive the open; only their nesting is flattened.
        QCOMPARE(m_doc->Tree().Count(), std::size_t{50000});
        QVERIFY2(!m_prompts->log.filter("nested more than 1000 levels deep").isEmpty(),
                 qPrintable(m_prompts->log.join('|')));
    }

    void templatesCarryTheirSettingsIntoNewFiles() {
        const QString templ = Path("base.qlt");
        NewFile(templ, "tpw", ID_NEW_TEMPLATE);
        QCOMPARE(RootTitle(m_doc->Tree()), QString("Add Template Categories and Items..."));
        m_doc->EditSettings([](FileSettings& settings) {
            // A field name and a root colour are set so the new file can be checked for carrying
            // them over.
            settings.customFieldNames[0] = "Account";
            settings.rootColour = 0x00123456;
        });
        RunCommand(ID_CLOSE_FILE);

        // The new file stays in the template's legacy format, to be read back with the store.
        m_settings->SetSealNewFiles(false);
        const QString fresh = Path("fresh.qlk");
        // The names are queued in the order the two browse buttons are clicked: new file first,
        // then template.
        m_prompts->files << fresh << templ;
        m_driver->WhenOpen<CLoadFromTemplateDlg>([](CLoadFromTemplateDlg* d) {
            Click(d, "browseNewFile");
            Click(d, "browseTemplate");
            ClickOk(d);
        });
        // The template's own password is asked when it is read.
        AnswerPasswords({"tpw"});
        RunCommand(ID_LOAD_FROM_TEMPLATE);
        QCOMPARE(m_doc->Path(), fresh);
        QVERIFY(m_doc->IsOpen());
        RunCommand(ID_CLOSE_FILE);
        FileSettings settings;
        QCOMPARE(RootTitle(*ReadBack(fresh, "tpw", &settings)),
                 QString("Add Template Categories and Items..."));
        // The new file takes the template's master password along with its other settings.
        QCOMPARE(settings.masterPassword, std::string("tpw"));
        QCOMPARE(settings.customFieldNames[0], std::string("Account"));
        QCOMPARE(settings.rootColour, 0x00123456u);
    }

    void saveAsTemplateWritesBothFilesAndListsTheTemplate() {
        const QString path = Path("work.qlk");
        NewFile(path, "pw");
        AddItem("edit");
        const QString templ = Path("work.qlt");
        m_prompts->files << templ;
        RunCommand(ID_SAVE_AS_TEMPLATE);
        // Saving as a template leaves the open document on its original path.
        QCOMPARE(m_doc->Path(), path);
        QCOMPARE(ReadBack(path, "pw")->FirstRoot()->childCount(), 1u);
        QCOMPARE(ReadBack(templ, "pw")->FirstRoot()->childCount(), 1u);
        // The template, not the working file, becomes the newest recent entry.
        QCOMPARE(m_settings->RecentFiles().first(), templ);
    }
    void theSaveBeforeExitWritesTheOpenFile() {
        const QString path = Path("last.qlk");
        NewFile(path, "pw");
        AddItem("typed just before closing");
        // SaveBeforeExit reports success, and the unsaved item reaches the file.
        QVERIFY(m_files->SaveBeforeExit());
        QCOMPARE(Titles(ReadBack(path, "pw")->FirstRoot()),
                 QStringList{"typed just before closing"});
    }

    void passwordAndHintChangesReachTheFileAtTheNextSave() {
        const QString path = Path("changed.qlk");
        NewFile(path, "old");
        // The password-change dialog is matched as a plain QDialog and filled through its named
        // fields.
        m_driver->WhenOpen<QDialog>([](QDialog* d) {
            LineEditOf(d, "oldPassword")->setText("old");
            LineEditOf(d, "newPassword")->setText("new");
            LineEditOf(d, "confirmPassword")->setText("new");
            ClickOk(d);
        });
        m_prompts->yes << true;  // "new" is very weak; keep it
        RunCommand(ID_CHANGE_PASSWORD);
        QCOMPARE(m_doc->Settings().masterPassword, std::string("new"));
        // Queued for the next password prompt, which must now accept "new".
        AnswerPasswords({"new"});
        m_driver->WhenOpen<CHintQuestionDlg>([](CHintQuestionDlg* d) {
            QuestionBox(d)->setEditText("Favourite colour?");
            LineEditOf(d, "answer")->setText("teal");
            ClickOk(d);
        });
        RunCommand(ID_CHANGE_HINT);
        RunCommand(ID_CLOSE_FILE);

        FileSettings saved;
        // The tree is ignored; only the settings that were read back are checked.
        ReadBack(path, "new", &saved);
        QCOMPARE(saved.masterPassword, std::string("new"));
        QCOMPARE(saved.hintQuestion, std::string("Favourite colour?"));
        QCOMPARE(saved.hintAnswer, std::string("teal"));
        // "old" is refused and "new" accepted on the second attempt, so the file opens.
        Open(path, {"old", "new"});
        QVERIFY(m_doc->IsOpen());
    }

    void editTemplateOpensItAndSavesItsEdits() {
        const QString templ = Path("edit.qlt");
        NewFile(templ, "tpw", ID_NEW_TEMPLATE);
        RunCommand(ID_CLOSE_FILE);
        m_prompts->files << templ;
        AnswerPasswords({"tpw"});
        RunCommand(ID_EDIT_TEMPLATE);
        // The open chooser for Edit Template was shown with the template filter.
        QVERIFY(m_prompts->log.contains("open: Password Template Files (*.qlt) .qlt"));
        QCOMPARE(m_doc->Path(), templ);
        AddItem("Bank");
        RunCommand(ID_SAVE_FILE);
        QCOMPARE(Titles(ReadBack(templ, "tpw")->FirstRoot()), QStringList{"Bank"});
        QCOMPARE(m_settings->RecentFiles().first(), templ);
    }

    // A template that stays shut brings back the file that was open, as it was saved, and the
    // new file's name is never used.
    void loadFromTemplateThatStaysShutKeepsTheOpenFile_data() {
        QTest::addColumn<bool>("cancelDialog");
        QTest::newRow("dialog cancelled") << true;
        QTest::newRow("three wrong passwords") << false;
    }
    void loadFromTemplateThatStaysShutKeepsTheOpenFile() {
        QFETCH(bool, cancelDialog);
        const QString tag = cancelDialog ? "cancelled" : "refused";
        const QString templ = Path(tag + ".qlt");
        // The template is created first; creating the working file afterwards takes its place as
        // the open file.
        NewFile(templ, "tpw", ID_NEW_TEMPLATE);
        const QString open = Path(tag + "-open.qlk");
        NewFile(open, "pw");
        AddItem("kept");
        const QString fresh = Path(tag + "-never.qlk");
        m_prompts->files << fresh << templ;
        m_driver->WhenOpen<CLoadFromTemplateDlg>([cancelDialog](CLoadFromTemplateDlg* d) {
            if (cancelDialog) {
                ClickCancel(d);
                return;
            }
            Click(d, "browseNewFile");
            Click(d, "browseTemplate");
            ClickOk(d);
        });
        // Three wrong passwords keep the template shut; the cancel row never reaches the password
        // prompt.
        if (!cancelDialog)
            AnswerPasswords({"a", "b", "c"});
        RunCommand(ID_LOAD_FROM_TEMPLATE);
        QCOMPARE(m_doc->Path(), open);
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(Titles(m_doc->Tree().FirstRoot()), QStringList{"kept"});
        // The new file's name is not used while the template stays shut.
        QVERIFY(!QFile::exists(fresh));
        RunCommand(ID_CLOSE_FILE);
        // Closing does not write the unused name either.
        QVERIFY(!QFile::exists(fresh));
        // The file that stayed open was saved with its item before the load attempt.
        QCOMPARE(Titles(ReadBack(open, "pw")->FirstRoot()), QStringList{"kept"});
    }

    void aFileNamedOnTheCommandLineOpensBehindItsPassword() {
        const QString path = Path("argument.qlk");
        NewFile(path, "pw");
        AddItem("Mail");
        RunCommand(ID_CLOSE_FILE);
        AnswerPasswords({"pw"});
        // The path is opened directly, without any chooser; the queued password answers its
        // prompt.
        m_files->OpenFromCommandLine(path);
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(m_doc->Path(), path);
        QCOMPARE(Titles(m_doc->Tree().FirstRoot()), QStringList{"Mail"});
        QCOMPARE(m_settings->RecentFiles().first(), path);
    }

    // The open file imported into itself comes in as it was last saved, below the selection,
    // and the result saves and reads back whole.
    void importingTheOpenFileIntoItself() {
        const QString path = Path("self.qlk");
        NewFile(path, "pw");
        AddItem("Mail");
        RunCommand(ID_SAVE_FILE);
        m_prompts->files << path;
        AnswerPasswords({"pw"});
        RunCommand(ID_IMPORT_QUILLOCK);
        const TreeNode* root = m_doc->Tree().FirstRoot();
        // The import goes below the selected root: its "Mail" item stays first, and the imported
        // copy of the saved file follows with its own default root title.
        QCOMPARE(Titles(root), (QStringList{"Mail", "Add Categories and Passwords..."}));
        // The imported root carries the "Mail" item as it was last saved.
        QCOMPARE(Titles(root->child(1)), QStringList{"Mail"});
        RunCommand(ID_SAVE_FILE);
        // Four records: the root, "Mail", the imported root and its "Mail".
        QCOMPARE(ReadBack(path, "pw")->Count(), 4u);
    }

    void aDeleteThatFailsKeepsTheFileOpen() {
        const QString path = Path("stuck.qlk");
        NewFile(path, "pw");
        AddItem("still here");
        // Something else now stands at the file's name that cannot be unlinked like a file.
        QVERIFY(QFile::remove(path));
        // A directory with content now stands at the file's name, so removing it as a file fails.
        QVERIFY(QDir(m_dir.path()).mkpath("stuck.qlk/inside"));
        m_prompts->yes << true;
        RunCommand(ID_DELETE_FILE);
        QVERIFY(m_prompts->log.last().startsWith("stop: The file \"" + path +
                                                 "\" could not be deleted: "));
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(m_doc->Path(), path);
        // The failed delete leaves the document open on the same path with its unsaved item.
        QCOMPARE(Titles(m_doc->Tree().FirstRoot()), QStringList{"still here"});
    }
};

QTEST_MAIN(FileLifecycleTest)
#include "FileLifecycleTest.moc"
