// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>

#include "commands/CommandIds.h"
#include "dialogs/CAppPreferenceDlg.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/CHintQuestionDlg.h"
#include "dialogs/CLoadFromTemplateDlg.h"
#include "dialogs/CNewFileDlg.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/FileLifecycle.h"
#include "frame/IdleTimeout.h"
#include "store/AtomicFile.h"
#include "store/CodePage.h"
#include "store/FieldCipher.h"
#include "store/PasswordFile.h"
#include "store/SealedFile.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/ScriptedWindow.h"
#include "views/CInPlaceEdit.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/FieldRows.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// Log lines start with the kind of prompt ("info: ", "stop: ") followed by the text, and are
// compared with these strings whole.
const QString kWrongPassword = "info: You have entered a Wrong Password.";
const QString kWrongAnswer = "info: Answer to the Hint Question is wrong.";
const QString kTooMany = "stop: Too many attempts, unauthorized user !";
// Sealed files of the tests derive their keys cheaply, so that the tests run fast.
const WriteOptions kSealed{true, SealParams::Cheapest()};

// Scripted prompts that also write down the notes with a "Do not show again" box.
class NoticePrompts : public ScriptedPrompts {
  public:
    // Read front first, one value per notice shown.
    QList<bool> tickNotice;  // whether the box gets ticked, in order; none left leaves it alone
    // Logs the notice like every other prompt, with the prefix "notice: "; with no value queued,
    // doNotShowAgain keeps whatever the caller passed in.
    void Notice(QWidget*, const QString& text, bool& doNotShowAgain) override {
        log << "notice: " + text;
        if (!tickNotice.isEmpty())
            doNotShowAgain = tickNotice.takeFirst();
    }
};

// Converts a test path into the path form the store's file functions take.
std::string Native(const QString& path) {
    return PasswordDocument::NativePath(path);
}

// Writes a file the way another program would: a root "Safe" holding the item "Bank".
void WriteFile(const QString& path, const WriteOptions& format, const std::string& password,
               const std::string& question = "", const std::string& answer = "") {
    // The tree is written straight through WritePasswordFile, without the document or the window,
    // so each test starts from a file on disk it did not open.
    RecordTree tree;
    TreeNode* root = InsertNode(tree, nullptr, Node("Safe", NodeKind::Root));
    InsertNode(tree, root, Node("Bank", NodeKind::Item));
    // The question and answer default to empty strings, giving a file with no hint answer stored.
    WritePasswordFile(Native(path), tree, FileSettings::NewFile(password, question, answer),
                      format);
}

bool SealedOnDisk(const QString& path) {
    // Decides by the file's contents, not by its name or extension.
    return SealedFile::IsSealed(ReadFileContents(Native(path)).view());
}

// Whether `secret` unlocks the sealed file at `path`, as password or as hint answer.
bool Unlocks(const QString& path, const std::string& secret, SealedFile::Secret which) {
    // Only the status Opened counts; `which` tells whether `secret` is tried as the master
    // password or as the hint answer.
    return SealedFile::Open(ReadFileContents(Native(path)).view(), secret, which).status ==
           SealedFile::Status::Opened;
}

// The keys derived since it was made, by kind of secret.
struct DerivationCounter {
    // Both counts are read when the counter is made; each method reads SealedFile::Derivations
    // again and returns the difference, so a count of 5 at construction and 6 later gives 1.
    std::uint64_t password = SealedFile::Derivations(SealedFile::Secret::Password);
    std::uint64_t answer = SealedFile::Derivations(SealedFile::Secret::HintAnswer);
    std::uint64_t Password() const {
        return SealedFile::Derivations(SealedFile::Secret::Password) - password;
    }
    std::uint64_t Answer() const {
        return SealedFile::Derivations(SealedFile::Secret::HintAnswer) - answer;
    }
};

// The root's title and the titles below it in the file at `path`, read as the store reads either
// kind with `password`; empty when the password does not open it.
QStringList TreeOnDisk(const QString& path, const std::string& password) {
    RecordTree tree;
    FileSettings settings;
    // For a legacy file the first callback accepts the password only when it equals the stored
    // master password; for a sealed file the second gives `password` once and gives up after any
    // failed attempt, so a wrong password ends the read at once.
    ReadPasswordFile(
        Native(path), tree, settings,
        [&](const FileSettings& file) { return file.masterPassword == password; },
        [&](const SealedPromptState& state) -> std::optional<SealedEntry> {
            if (state.failedAttempts > 0)
                return std::nullopt;
            return SealedEntry{SecretString(password), false};
        });
    QStringList titles;
    // An unopened file leaves the tree without a root, and the list stays empty.
    if (const TreeNode* root = tree.FirstRoot()) {
        titles << QString::fromStdString(root->record().title);
        // Only the root's direct children are listed, not deeper levels.
        for (std::size_t i = 0; i < root->childCount(); ++i)
            titles << QString::fromStdString(root->child(i)->record().title);
    }
    return titles;
}

// A sealed file whose key derivation asks for the most memory a file may ask for.
void WriteGreedyFile(const QString& path) {
    // Written with the cheap parameters of kSealed, then only the memory field is overwritten in
    // place.
    WriteFile(path, kSealed, "pw");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(SealedFile::kMagic.size() + 4 + 8));  // the memory limit
    std::uint64_t memory = SealedFile::kMaxMemLimit;
    // The value is written least significant byte first, eight bytes in all: 0x0102 would be
    // written as 02 01 followed by six zero bytes.
    for (int i = 0; i < 8; ++i, memory >>= 8)
        file.putChar(static_cast<char>(memory & 0xFF));
}

// Caps the process's address space a little above what it uses, so that a key derivation
// asking for gigabytes cannot have them, until the cap goes.
class AddressSpaceCap {
  public:
    AddressSpaceCap() {
        ::getrlimit(RLIMIT_AS, &m_before);
        std::uint64_t pages = 0;
        // The first number of /proc/self/statm is the total size of the process in pages.
        std::ifstream("/proc/self/statm") >> pages;
        rlimit capped = m_before;
        // Current size in bytes plus half of kMaxMemLimit: with 4096-byte pages and 50000 pages in
        // use, the cap is 204800000 bytes plus that half, so ordinary work goes on but a
        // derivation asking for the full kMaxMemLimit cannot get it.
        capped.rlim_cur = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) +
                          SealedFile::kMaxMemLimit / 2;
        ::setrlimit(RLIMIT_AS, &capped);
    }
    // Copies are deleted so the old limit is put back once, by the single owner, when it goes out
    // of scope.
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &m_before); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

  private:
    rlimit m_before{};
};

}  // namespace

class SealedFileTest : public QObject, ScriptedWindow<NoticePrompts> {
    Q_OBJECT

    QString FormatPane() const {
        // The status bar pane named "fileFormat": empty with no file open, otherwise "Legacy" or
        // "Sealed".
        return m_frame->statusBar()->findChild<QLabel*>("fileFormat")->text();
    }
    bool SealChecked() const { return m_frame->CommandAction(ID_SEAL_FILE)->isChecked(); }

    // What the user was told, without the file choosers.
    QStringList Messages() const {
        // Lines starting with "open: " or "save: " are the file choosers; dropping them leaves
        // only what was shown as messages.
        QStringList shown;
        for (const QString& line : m_prompts->log) {
            if (!line.startsWith("open: ") && !line.startsWith("save: "))
                shown << line;
        }
        return shown;
    }

  private slots:
    // The document seals with the cheapest parameters too, so files the window saves sealed derive
    // their keys as fast as those written with kSealed.
    void init() {
        StartWindow(
            [](PasswordDocument& document) { document.SetSealParams(SealParams::Cheapest()); });
    }

    // Each test gets a fresh window from init and must stop it cleanly here.
    void cleanup() { QVERIFY(StopWindow()); }

    void sealingFromTheWindowWritesASealedFileThatOpensWithItsPassword() {
        const QString path = Path("seal.qlk");
        WriteFile(path, WriteOptions{}, "pw");
        QCOMPARE(FormatPane(), QString());
        Open(path, {"pw"});
        QCOMPARE(FormatPane(), QString("Legacy"));
        QCOMPARE(Messages().size(), 1);  // the note on the legacy format
        QVERIFY(!SealChecked());
        QVERIFY(!m_doc->IsModified());

        // Sealing changes the document only: it is marked modified and the disk keeps the legacy
        // file until a save.
        m_frame->OnCommand(ID_SEAL_FILE);
        QVERIFY(m_doc->IsSealed());
        QVERIFY(m_doc->IsModified());
        QVERIFY(SealChecked());
        QCOMPARE(FormatPane(), QString("Sealed"));
        QVERIFY(!SealedOnDisk(path));  // not before the next save

        m_frame->OnCommand(ID_SAVE_FILE);
        QVERIFY(SealedOnDisk(path));
        QCOMPARE(TreeOnDisk(path, "pw"), (QStringList{"Safe", "Bank"}));
        // The sealed file checks the password case by case: "Pw" opens nothing.
        QCOMPARE(TreeOnDisk(path, "Pw"), QStringList());

        m_frame->OnCommand(ID_CLOSE_FILE);
        QCOMPARE(FormatPane(), QString());
        QVERIFY(!SealChecked());
        // Cleared so the reopen is judged alone: a sealed file shows no note on the format.
        m_prompts->log.clear();
        Open(path, {"pw"});
        QVERIFY(m_doc->IsOpen());
        QVERIFY(m_doc->IsSealed());
        QCOMPARE(FormatPane(), QString("Sealed"));
        QVERIFY(SealChecked());
        QCOMPARE(m_doc->Settings().masterPassword, std::string("pw"));
        // Opening selects the file's root in the tree.
        QCOMPARE(m_frame->GetTreeView()->SelectedNode(), m_doc->Tree().FirstRoot());
        QCOMPARE(m_doc->Tree().FirstRoot()->childCount(), std::size_t{1});
        QCOMPARE(Messages(), QStringList());
    }

    void wrongPasswordsOnASealedFile_data() {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right") << QStringList{"pw"} << true << QStringList{};
        QTest::newRow("case matters, then right")
            << QStringList{"PW", "pw"} << true << QStringList{kWrongPassword};
        // The third failure is told as too many attempts instead of another wrong password, and
        // the file stays shut.
        QTest::newRow("three wrong") << QStringList{"x", "PW", "pw "} << false
                                     << QStringList{kWrongPassword, kWrongPassword, kTooMany};
    }

    void wrongPasswordsOnASealedFile() {
        QFETCH(QStringList, passwords);
        QFETCH(bool, opened);
        QFETCH(QStringList, messages);
        const QString path = Path("tries.qlk");
        WriteFile(path, kSealed, "pw");
        Open(path, passwords);
        QCOMPARE(Messages(), messages);
        QCOMPARE(m_doc->IsOpen(), opened);
        // A file that did not open leaves the document's path empty and is not added to the recent
        // files.
        QCOMPARE(m_doc->Path(), opened ? path : QString());
        QCOMPARE(m_settings->RecentFiles().contains(path), opened);
    }

    void unsealingAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void unsealingAsksFirst() {
        QFETCH(bool, yes);
        const QString path = Path("unseal.qlk");
        WriteFile(path, kSealed, "pw");
        Open(path, {"pw"});
        // The answer to the question that the seal command asks before unsealing.
        m_prompts->yes << yes;
        m_frame->OnCommand(ID_SEAL_FILE);
        QCOMPARE(Messages().size(), 1);
        QVERIFY(Messages().first().startsWith("ask: Store this file in the legacy format again?"));
        QVERIFY(Messages().first().contains("anyone who has a copy of it can read every password"));
        QCOMPARE(m_doc->IsSealed(), !yes);
        QCOMPARE(SealChecked(), !yes);
        QCOMPARE(FormatPane(), QString(yes ? "Legacy" : "Sealed"));
        // Only the yes answer changes the document, so only then is it marked modified.
        QCOMPARE(m_doc->IsModified(), yes);

        // Closing with a yes writes the file in the legacy format; with a no it stays sealed;
        // either way "pw" still opens it.
        m_frame->OnCommand(ID_CLOSE_FILE);
        QCOMPARE(SealedOnDisk(path), !yes);
        QCOMPARE(TreeOnDisk(path, "pw"), (QStringList{"Safe", "Bank"}));
    }

    void hintRecoveryOnASealedFile_data() {
        QTest::addColumn<std::string>("answer");   // the hint answer the file was sealed with
        QTest::addColumn<QStringList>("answers");  // given, in order
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("messages");
        // A right answer shows the master password and the file then opens.
        const QString shown = "info: Your Password is \n\"pw\"";
        QTest::newRow("right answer")
            << std::string("Rex") << QStringList{"Rex"} << true << QStringList{shown};
        QTest::newRow("case matters, then right") << std::string("Rex") << QStringList{"rex", "Rex"}
                                                  << true << QStringList{kWrongAnswer, shown};
        QTest::newRow("three wrong") << std::string("Rex") << QStringList{"", "rex", "REX"} << false
                                     << QStringList{kWrongAnswer, kWrongAnswer, kTooMany};
        // With no answer stored the password dialog has no hint button, so the handler cancels it
        // and nothing opens.
        QTest::newRow("no answer stored: no hint button")
            << std::string() << QStringList{} << false << QStringList{};
    }

    void hintRecoveryOnASealedFile() {
        QFETCH(std::string, answer);
        QFETCH(QStringList, answers);
        QFETCH(bool, opened);
        QFETCH(QStringList, messages);
        const QString path = Path("hint.qlk");
        WriteFile(path, kSealed, "pw", "Pet?", answer);
        bool hintOffered = false;
        QString questionShown;
        m_driver->WhenOpen<CEnterPasswordDlg>([&](CEnterPasswordDlg* d) {
            // Whether the password dialog shows a hint button at all; the test expects one exactly
            // when an answer was stored.
            hintOffered = d->isHintButtonShown();
            if (hintOffered)
                Click(d, "hint");
            else
                ClickCancel(d);
        });
        // One handler is queued per answer, in order; `given` is captured by value so each handler
        // types its own answer.
        for (const QString& given : answers) {
            m_driver->WhenOpen<CHintQuestionDlg>([&, given](CHintQuestionDlg* d) {
                questionShown = QuestionBox(d)->currentText();
                LineEditOf(d, "answer")->setText(given);
                ClickOk(d);
            });
        }
        // The answer to the file chooser of the open command.
        m_prompts->files << path;
        m_frame->OnCommand(ID_FILE_OPEN);
        QCOMPARE(hintOffered, !answer.empty());
        if (hintOffered)
            QCOMPARE(questionShown, QString("Pet?"));
        QCOMPARE(Messages(), messages);
        QCOMPARE(m_doc->IsOpen(), opened);
        if (opened)
            QCOMPARE(m_doc->Tree().FirstRoot()->childCount(), std::size_t{1});
    }

    void unreadableSealedFilesLeaveNothingOpen_data() {
        QTest::addColumn<int>("offset");  // of the byte changed; from the end when negative
        QTest::addColumn<int>("cut");     // bytes cut off the end
        QTest::addColumn<QString>("told");
        // -40 flips the low bit of the byte 40 from the end; "cut short" removes the last 30
        // bytes; 8 overwrites byte 8 with kVersion + 1.
        QTest::newRow("a changed byte") << -40 << 0 << "was damaged or changed by someone else";
        QTest::newRow("cut short") << 0 << 30 << "was damaged or changed by someone else";
        QTest::newRow("newer version")
            << 8 << 0
            << "needs a newer Quillock (version 3).\n\nThis Quillock reads sealed files "
               "of version 2 and older";
    }

    void unreadableSealedFilesLeaveNothingOpen() {
        QFETCH(int, offset);
        QFETCH(int, cut);
        QFETCH(QString, told);
        const QString path = Path("broken.qlk");
        WriteFile(path, kSealed, "pw");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        if (offset != 0) {
            // A negative offset counts from the end: with a file of 500 bytes, -40 gives index
            // 460, whose byte is XORed with 1; a positive offset is used as it stands and gets
            // kVersion + 1.
            const qsizetype at = offset < 0 ? bytes.size() + offset : offset;
            bytes[at] = static_cast<char>(offset < 0 ? bytes[at] ^ 1 : SealedFile::kVersion + 1);
        }
        bytes.chop(cut);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        // Another sealed file is open first, so the test shows a failed open leaves nothing open
        // rather than keeping what was open before.
        const QString other = Path("open.qlk");
        WriteFile(other, kSealed, "pw");
        Open(other, {"pw"});
        Open(path, {"pw"});
        QVERIFY(!m_doc->IsOpen());
        QVERIFY(m_doc->Path().isEmpty());
        QVERIFY(m_doc->Tree().Empty());
        QCOMPARE(FormatPane(), QString());
        QCOMPARE(Messages().size(), 1);
        QVERIFY2(Messages().first().startsWith("stop: The file could not be opened: \"" + path +
                                               "\" " + told),
                 qPrintable(Messages().first()));
    }

    void newFilesAreSealedUnlessTheUserAsksOtherwise_data() {
        QTest::addColumn<bool>("settingOff");  // cleared in Application Preference first
        QTest::addColumn<bool>("boxCleared");  // cleared in the New File dialog
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("sealed");
        QTest::newRow("default") << false << false << int(ID_FILE_NEW) << true;
        QTest::newRow("default, template") << false << false << int(ID_NEW_TEMPLATE) << true;
        QTest::newRow("box cleared") << false << true << int(ID_FILE_NEW) << false;
        QTest::newRow("setting off") << true << false << int(ID_FILE_NEW) << false;
    }

    void newFilesAreSealedUnlessTheUserAsksOtherwise() {
        QFETCH(bool, settingOff);
        QFETCH(bool, boxCleared);
        QFETCH(int, command);
        QFETCH(bool, sealed);
        QVERIFY(m_settings->GetSealNewFiles());
        if (settingOff) {
            // Clears the program-wide setting through its dialog, as a user would.
            m_driver->WhenOpen<CAppPreferenceDlg>([](CAppPreferenceDlg* d) {
                d->findChild<QCheckBox*>("sealNewFiles")->setChecked(false);
                d->accept();
            });
            m_frame->OnCommand(ID_APP_PREFERENCE);
            QVERIFY(!m_settings->GetSealNewFiles());
        }

        const QString path = Path(command == ID_FILE_NEW ? "new.qlk" : "new.qlt");
        m_prompts->files << path;
        m_prompts->yes << true;  // "pw" is very weak; keep it
        bool ticked = false;
        // `ticked` records how the New File dialog's seal box starts, before the handler may clear
        // it; the browse click takes the queued path.
        m_driver->WhenOpen<CNewFileDlg>([&](CNewFileDlg* d) {
            ticked = d->sealed();
            if (boxCleared)
                d->SetSealed(false);
            Click(d, "browse");
            LineEditOf(d, "password")->setText("pw");
            LineEditOf(d, "confirm")->setText("pw");
            ClickOk(d);
        });
        m_frame->OnCommand(command);
        // The box starts ticked exactly when the setting is on.
        QCOMPARE(ticked, !settingOff);
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(m_doc->IsSealed(), sealed);
        QCOMPARE(FormatPane(), QString(sealed ? "Sealed" : "Legacy"));
        // A new file is written at once, in its chosen format, before any save.
        QCOMPARE(SealedOnDisk(path), sealed);
        m_frame->OnCommand(ID_CLOSE_FILE);
        QCOMPARE(SealedOnDisk(path), sealed);
        QCOMPARE(TreeOnDisk(path, "pw").size(), 1);  // the root alone
        QVERIFY(!Messages().join('\n').contains("notice: "));
        // Only a legacy file gives its master password to whoever knows the public field key.
        const std::string bytes(ReadFileContents(Native(path)).view());
        // Searches the raw file for the field-encrypted master password.
        QCOMPARE(bytes.find(FieldCipher().Encrypt("pw")) != std::string::npos, !sealed);
    }

    void aFileFromATemplateIsSealedLikeItsTemplateOrByTheSetting_data() {
        QTest::addColumn<bool>("templateSealed");
        QTest::addColumn<bool>("sealNewFiles");
        QTest::newRow("legacy template") << false << false;
        QTest::newRow("sealed template") << true << false;
        QTest::newRow("legacy template, new files sealed") << false << true;
    }

    void aFileFromATemplateIsSealedLikeItsTemplateOrByTheSetting() {
        QFETCH(bool, templateSealed);
        QFETCH(bool, sealNewFiles);
        m_settings->SetSealNewFiles(sealNewFiles);
        // Hides the legacy note, so reading a legacy template shows no notice.
        m_settings->SetHideLegacyNotice(true);
        const QString templ = Path("start.qlt");
        WriteFile(templ, templateSealed ? kSealed : WriteOptions{}, "tpw");
        // Named after the data row, so each row writes a file of its own.
        const QString fresh = Path(QString(QTest::currentDataTag()) + ".qlk");
        // The first chooser answer is the new file, the second the template, in the order the
        // handler clicks the browse buttons.
        m_prompts->files << fresh << templ;
        m_driver->WhenOpen<CLoadFromTemplateDlg>([](CLoadFromTemplateDlg* d) {
            Click(d, "browseNewFile");
            Click(d, "browseTemplate");
            ClickOk(d);
        });
        // The template's own password, asked when it is read.
        AnswerPasswords({"tpw"});
        m_frame->OnCommand(ID_LOAD_FROM_TEMPLATE);
        QCOMPARE(m_doc->Path(), fresh);
        m_frame->OnCommand(ID_CLOSE_FILE);
        // The new file is sealed when its template was sealed or when new files are sealed by the
        // setting.
        QCOMPARE(SealedOnDisk(fresh), templateSealed || sealNewFiles);
        QCOMPARE(TreeOnDisk(fresh, "tpw"), (QStringList{"Safe", "Bank"}));
        QCOMPARE(SealedOnDisk(templ), templateSealed);
    }

    void aSealedFileComesBackWhenATemplateStaysShut() {
        const QString path = Path("mine.qlk");
        WriteFile(path, kSealed, "pw");
        Open(path, {"pw"});
        const QString templ = Path("other.qlt");
        WriteFile(templ, WriteOptions{}, "tpw");
        // The new file never gets written because the template never opens.
        m_prompts->files << Path("never.qlk") << templ;
        m_driver->WhenOpen<CLoadFromTemplateDlg>([](CLoadFromTemplateDlg* d) {
            Click(d, "browseNewFile");
            Click(d, "browseTemplate");
            ClickOk(d);
        });
        // Three wrong passwords for the template: the third is told as too many attempts and the
        // command gives up.
        AnswerPasswords({"a", "b", "c"});
        m_frame->OnCommand(ID_LOAD_FROM_TEMPLATE);
        // Read back with the password it was saved with, without asking again.
        QCOMPARE(m_doc->Path(), path);
        QVERIFY(m_doc->IsSealed());
        QCOMPARE(m_doc->Settings().masterPassword, std::string("pw"));
        // The messages are only those of the template; the sealed file coming back asked nothing.
        QCOMPARE(Messages(), (QStringList{kWrongPassword, kWrongPassword, kTooMany}));
    }

    void aSealedFileStaysSealedThroughSaveAsTemplatesAndRefresh() {
        const QString path = Path("kept.qlk");
        WriteFile(path, kSealed, "pw");
        Open(path, {"pw"});
        const QString copy = Path("copy.qlk");
        m_prompts->files << copy;
        m_frame->OnCommand(ID_SAVE_AS);
        QCOMPARE(m_doc->Path(), copy);
        // Save As keeps the file sealed under its new name.
        QVERIFY(SealedOnDisk(copy));
        // A template holds the password and the records as much as the file does.
        const QString templ = Path("kept.qlt");
        m_prompts->files << templ;
        m_frame->OnCommand(ID_SAVE_AS_TEMPLATE);
        QVERIFY(SealedOnDisk(templ));
        QCOMPARE(TreeOnDisk(templ, "pw"), (QStringList{"Safe", "Bank"}));
        // Refresh reads the file back with the password it was just written with.
        m_frame->OnCommand(ID_REFRESH);
        QVERIFY(m_doc->IsOpen());
        QVERIFY(m_doc->IsSealed());
        QCOMPARE(m_doc->Tree().FirstRoot()->childCount(), std::size_t{1});
        QVERIFY(SealedOnDisk(copy));
        // No password asked, and no note on the legacy format for a sealed file.
        QCOMPARE(Messages(), QStringList());
    }

    void aReloadOfAFileSomeoneReplacedReadsItLikeAnOpen() {
        // The sealed file open here is replaced by a legacy file with another password.
        const QString path = Path("swapped.qlk");
        WriteFile(path, kSealed, "pw");
        Open(path, {"pw"});
        // The file on disk is replaced underneath the open document.
        WriteFile(path, WriteOptions{}, "other");

        // Its password is asked: given up, nothing is open.
        AnswerPasswords({""});
        // An empty answer gives up, and the document is then closed, not left showing the old
        // records.
        m_frame->OnCommand(ID_REFRESH);
        QVERIFY(!m_doc->IsOpen());

        WriteFile(path, kSealed, "pw");
        Open(path, {"pw"});
        QVERIFY(m_doc->IsSealed());
        WriteFile(path, WriteOptions{}, "other");
        m_prompts->log.clear();
        // The password of the replacing file opens it on refresh.
        AnswerPasswords({"other"});
        m_frame->OnCommand(ID_REFRESH);
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(m_doc->Settings().masterPassword, std::string("other"));
        // The change of format is told, and the file stays sealed unless the user says
        // otherwise.
        QVERIFY2(Messages().filter("is in the legacy format").size() == 1,
                 qPrintable(Messages().join('\n')));
        QVERIFY(m_frame->statusBar()->currentMessage().contains("no longer sealed"));
        QVERIFY(m_doc->IsSealed());
        // A change and a save seal the file on disk with the password the refresh took, "other".
        AddItem("Mine");
        m_frame->OnCommand(ID_SAVE_FILE);
        QVERIFY(SealedOnDisk(path));
        QCOMPARE(TreeOnDisk(path, "other"), (QStringList{"Safe", "Bank", "Mine"}));

        // Keeping it legacy is the user's explicit choice; the note on the format follows.
        WriteFile(path, WriteOptions{}, "third");
        m_prompts->log.clear();
        // Choice 0 is the answer that keeps the file in the legacy format; the document is then no
        // longer sealed.
        m_prompts->choices << 0;
        AnswerPasswords({"third"});
        m_frame->OnCommand(ID_REFRESH);
        QVERIFY(m_doc->IsOpen());
        QVERIFY(!m_doc->IsSealed());
    }

    void aLongKeyDerivationShowsProgressAndCanBeCancelled() {
        // A file that asks for the costliest derivation a file may ask for: seconds.
        const QString path = Path("costly.qlk");
        WriteFile(path, kSealed, "pw");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Past the magic and a 4-byte field lie two 8-byte fields, written least significant
            // byte first: the operation count and then the memory.
            QVERIFY(file.seek(SealedFile::kMagic.size() + 4));
            std::uint64_t ops = SealedFile::kMaxOpsLimit;
            // memory is kMaxWork divided by the largest operation count, so the two together make
            // the costliest work a file may ask for.
            std::uint64_t memory = SealedFile::kMaxWork / ops;
            for (std::uint64_t* value : {&ops, &memory}) {
                for (int i = 0; i < 8; ++i, *value >>= 8)
                    file.putChar(static_cast<char>(*value & 0xFF));
            }
        }
        bool cancelled = false;
        // The progress dialog shown while the key is derived is cancelled as soon as it opens.
        m_driver->WhenOpen<QProgressDialog>([&](QProgressDialog* progress) {
            cancelled = true;
            progress->cancel();
        });
        Open(path, {"pw"});
        QVERIFY(cancelled);
        QVERIFY(!m_doc->IsOpen());
        QVERIFY2(!Messages().filter("the key derivation was cancelled").isEmpty(),
                 qPrintable(Messages().join('\n')));
    }

    void saveAsDrawsFreshSalts() {
        const QString path = Path("salted.qlk");
        // A hint answer gives the file a second slot, so both slots' salts can be compared.
        WriteFile(path, kSealed, "pw", "Pet?", "a lilac dachshund named Oswin");
        Open(path, {"pw"});
        const QString copy = Path("copy.qlk");
        m_prompts->files << copy;
        m_frame->OnCommand(ID_SAVE_AS);
        QCOMPARE(m_doc->Path(), copy);
        // Each slot's salt follows its kind byte; the slots follow the header.
        const auto salts = [&](const QString& file) {
            const std::string bytes(ReadFileContents(Native(file)).view());
            // With the 4-byte question "Pet?", the first slot starts at 8 + 4 + 8 + 8 + 4 + 4 + 8
            // + 1 = 45.
            const std::size_t firstSlot = 8 + 4 + 8 + 8 + 4 + std::string("Pet?").size() + 8 + 1;
            // 1 + 16 + 24 + 48 = 89 bytes per slot, so the first salt is read at 46 and the second
            // at 45 + 89 + 1 = 135, each 16 bytes long.
            const std::size_t slotSize = 1 + 16 + 24 + 48;
            return std::make_pair(bytes.substr(firstSlot + 1, 16),
                                  bytes.substr(firstSlot + slotSize + 1, 16));
        };
        const auto original = salts(path);
        const auto copied = salts(copy);
        QVERIFY(original.first != copied.first);
        QVERIFY(original.second != copied.second);
        // The copy with fresh salts still opens with the same password.
        QCOMPARE(TreeOnDisk(copy, "pw"), (QStringList{"Safe", "Bank"}));
    }

    void theLegacyNoteShowsOncePerFileUntilDeclined() {
        for (const char* name : {"a.qlk", "b.qlk", "c.qlk"})
            WriteFile(Path(name), WriteOptions{}, "pw");
        Open(Path("a.qlk"), {"pw"});
        QCOMPARE(Messages().size(), 1);
        const QString note = Messages().first();
        QVERIFY(
            note.startsWith("notice: \"" + Path("a.qlk") + "\" is stored in the legacy format"));
        for (const char* words :
             {"anyone who has a copy of it can read every password in it without the master "
              "password",
              "encrypts it with its master password", "The Windows program cannot open sealed",
              "File Settings > Seal File with Strong Encryption"})
            QVERIFY2(note.contains(words), words);

        // Once per file: not again for the same file, again for another one.
        Open(Path("a.qlk"), {"pw"});
        QCOMPARE(Messages().size(), 1);
        // Ticking "Do not show again" on b's note sets the hide setting, so c opens without one.
        m_prompts->tickNotice << true;
        Open(Path("b.qlk"), {"pw"});
        QCOMPARE(Messages().size(), 2);
        QVERIFY(m_settings->GetHideLegacyNotice());
        Open(Path("c.qlk"), {"pw"});
        QCOMPARE(Messages().size(), 2);
        QVERIFY(m_doc->IsOpen());
    }

    void changingThePasswordAndTheHintRewrapsTheFile() {
        const QString path = Path("rewrap.qlk");
        WriteFile(path, kSealed, "old", "Pet?", "Rex");
        Open(path, {"old"});
        // Any dialog opening during the command is answered as the password change dialog, by the
        // names of its fields.
        m_driver->WhenOpen<QDialog>([](QDialog* d) {
            LineEditOf(d, "oldPassword")->setText("old");
            LineEditOf(d, "newPassword")->setText("new");
            LineEditOf(d, "confirmPassword")->setText("new");
            ClickOk(d);
        });
        m_prompts->yes << true;  // "new" is very weak; keep it
        m_frame->OnCommand(ID_CHANGE_PASSWORD);
        // The answer opens the file as the password does: a weak one is refused.
        const auto changeHint = [this](const QString& answer) {
            // Changing the hint asks for the master password first, now "new".
            AnswerPasswords({"new"});
            m_driver->WhenOpen<CHintQuestionDlg>([answer](CHintQuestionDlg* d) {
                QuestionBox(d)->setEditText("Colour?");
                LineEditOf(d, "answer")->setText(answer);
                ClickOk(d);
            });
            m_frame->OnCommand(ID_CHANGE_HINT);
        };
        m_prompts->log.clear();
        changeHint("teal");
        QVERIFY2(Messages()
                         .filter(QRegularExpression("^stop: The hint answer is too weak.*opens "
                                                    "the file just as the master password"))
                         .size() == 1,
                 qPrintable(Messages().join('\n')));
        // The refused answer leaves the stored answer as it was.
        QCOMPARE(m_doc->Settings().hintAnswer, std::string("Rex"));
        // A longer answer is accepted, and closing the file writes it.
        changeHint("teal, like the boat of 1987");
        m_frame->OnCommand(ID_CLOSE_FILE);

        QVERIFY(SealedOnDisk(path));
        QVERIFY(!Unlocks(path, "old", SealedFile::Secret::Password));
        QVERIFY(Unlocks(path, "new", SealedFile::Secret::Password));
        QVERIFY(!Unlocks(path, "Rex", SealedFile::Secret::HintAnswer));
        QVERIFY(Unlocks(path, "teal, like the boat of 1987", SealedFile::Secret::HintAnswer));
        // The header, hint question included, is read without any secret.
        SealedFile::Header header;
        QCOMPARE(SealedFile::ReadHeader(ReadFileContents(Native(path)).view(), header),
                 SealedFile::Status::Opened);
        QCOMPARE(header.hintQuestion, std::string("Colour?"));

        // The old password is now refused once, and then the new one opens the file.
        Open(path, {"old", "new"});
        QCOMPARE(Messages().last(), kWrongPassword);
        QVERIFY(m_doc->IsOpen());
    }

    // Saving derives a key only for a secret that changed: the keys of the open file are kept
    // from its opening on, and only while it is open and sealed.
    void savesDeriveNoKeyUntilASecretChanges() {
        const QString path = Path("keys.qlk");
        WriteFile(path, kSealed, "old", "Pet?", "Rex");
        // Taken before the open: opening with the password derives its key once.
        const DerivationCounter opening;
        Open(path, {"old"});
        QCOMPARE(opening.Password(), std::uint64_t{1});
        // Taken after the open, so two saves with no secret changed add no password derivation.
        const DerivationCounter saves;
        m_frame->OnCommand(ID_SAVE_FILE);
        m_frame->OnCommand(ID_SAVE_FILE);
        QCOMPARE(saves.Password(), std::uint64_t{0});
        // The answer was not typed: its key is derived once, at the first save.
        QCOMPARE(saves.Answer(), std::uint64_t{1});
        QVERIFY(Unlocks(path, "old", SealedFile::Secret::Password));
        QVERIFY(Unlocks(path, "Rex", SealedFile::Secret::HintAnswer));

        m_driver->WhenOpen<QDialog>([](QDialog* d) {
            LineEditOf(d, "oldPassword")->setText("old");
            LineEditOf(d, "newPassword")->setText("new");
            LineEditOf(d, "confirmPassword")->setText("new");
            ClickOk(d);
        });
        m_prompts->yes << true;  // "new" is very weak; keep it
        m_frame->OnCommand(ID_CHANGE_PASSWORD);
        // Taken after the change, so the next save shows exactly one new derivation for the new
        // password and none for the kept answer.
        const DerivationCounter changed;
        m_frame->OnCommand(ID_SAVE_FILE);
        QCOMPARE(changed.Password(), std::uint64_t{1});
        QCOMPARE(changed.Answer(), std::uint64_t{0});
        QVERIFY(!Unlocks(path, "old", SealedFile::Secret::Password));
        QVERIFY(Unlocks(path, "new", SealedFile::Secret::Password));
        QVERIFY(Unlocks(path, "Rex", SealedFile::Secret::HintAnswer));

        // Another file's keys replace this one's; a legacy file and a closed window keep none.
        const QString other = Path("other.qlk");
        WriteFile(other, kSealed, "pw2");
        Open(other, {"pw2"});
        QVERIFY(m_doc->SealKeys().Holds(SealedFile::Secret::Password));
        // This file has no hint answer, so it has no key for one.
        QVERIFY(!m_doc->SealKeys().Holds(SealedFile::Secret::HintAnswer));
        // Unsealing drops the password key; sealing again derives it anew at the next save.
        m_doc->SetSealed(false);
        QVERIFY(!m_doc->SealKeys().Holds(SealedFile::Secret::Password));
        m_doc->SetSealed(true);
        m_frame->OnCommand(ID_SAVE_FILE);
        QVERIFY(m_doc->SealKeys().Holds(SealedFile::Secret::Password));
        m_frame->OnCommand(ID_CLOSE_FILE);
        // Closing the file drops the key.
        QVERIFY(!m_doc->SealKeys().Holds(SealedFile::Secret::Password));
    }

    void importsReadSealedFiles_data() {
        QTest::addColumn<bool>("byHint");
        QTest::newRow("password") << false;
        QTest::newRow("hint answer") << true;
    }

    void importsReadSealedFiles() {
        QFETCH(bool, byHint);
        const QString target = Path("target.qlk");
        WriteFile(target, WriteOptions{}, "mine");
        const QString source = Path("source.qlk");
        WriteFile(source, kSealed, "theirs", "Pet?", "Rex");
        // Hides the legacy note of the target, so the messages hold only what the import shows.
        m_settings->SetHideLegacyNotice(true);
        Open(target, {"mine"});
        m_driver->WhenOpen<CEnterPasswordDlg>([byHint](CEnterPasswordDlg* d) {
            // By hint: the password dialog's hint button leads to the hint dialog, which answers
            // "Rex".
            if (byHint) {
                Click(d, "hint");
                return;
            }
            LineEditOf(d, "password")->setText("theirs");
            ClickOk(d);
        });
        m_driver->WhenOpen<CHintQuestionDlg>([](CHintQuestionDlg* d) {
            LineEditOf(d, "answer")->setText("Rex");
            ClickOk(d);
        });
        m_prompts->files << source;
        m_frame->OnCommand(ID_IMPORT_QUILLOCK);
        // Only the hint route shows the revealed password; the typed password shows nothing.
        QCOMPARE(Messages(),
                 byHint ? QStringList{"info: Your Password is \n\"theirs\""} : QStringList{});
        const TreeNode* root = m_doc->Tree().FirstRoot();
        // The imported root is added as a second child of the open root, after the existing item,
        // with its own item below it.
        QCOMPARE(root->childCount(), std::size_t{2});
        const TreeNode* imported = root->child(1);
        QCOMPARE(imported->record().title, std::string("Safe"));
        QCOMPARE(imported->child(0)->record().title, std::string("Bank"));
        // The open file keeps its own kind and password.
        QVERIFY(!m_doc->IsSealed());
        QCOMPARE(m_doc->Settings().masterPassword, std::string("mine"));
    }

    // A key derivation that cannot get its memory, where no command catches what fails: the
    // failure is told and the window goes on, with the open file as it was.
    void aKeyDerivationWithoutMemoryIsTold_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("told");
        const QString unsaved = "stop: The file could not be saved: ";
        QTest::newRow("window closed") << "close" << unsaved;
        QTest::newRow("window closed, Save As chosen") << "close, save as" << unsaved;
        QTest::newRow("idle time over") << "idle" << unsaved;
        QTest::newRow("opened from the command line") << "command line"
                                                      << "stop: The file could not be opened: ";
    }

    void aKeyDerivationWithoutMemoryIsTold() {
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer's reserved space would already exceed any cap this test could set.
        QSKIP("AddressSanitizer reserves terabytes of address space: no cap can be set.");
#endif
        QFETCH(QString, how);
        QFETCH(QString, told);
        const QString mine = Path("mine.qlk");
        WriteFile(mine, kSealed, "pw");
        const QString greedy = Path("greedy.qlk");
        const QString elsewhere = Path("elsewhere.qlk");
        Open(mine, {"pw"});
        // Only the command-line case opens the greedy file; the other cases save the open file.
        const bool opens = how == "command line";
        qint64 now = 0;
        if (opens) {
            WriteGreedyFile(greedy);
            AnswerPasswords({"pw"});
        } else {
            // Saves of the open file now ask the derivation for gigabytes.
            m_doc->SetSealParams({SealParams::Cheapest().opsLimit, SealedFile::kMaxMemLimit});
            // A new master password forces a new key derivation at the next save, the one that
            // runs under the cap.
            m_doc->EditSettings([](FileSettings& s) { s.masterPassword = "new"; });
        }
        if (how == "close, save as") {
            WriteFile(mine, kSealed, "pw");  // changed by another program meanwhile
            // Choice 1 chooses Save As when the window is closed, and the chooser then offers
            // `elsewhere`.
            m_prompts->choices << 1;
            m_prompts->files << elsewhere;
        } else if (how == "idle") {
            // A fake clock lets the test advance time; `now` moves on by 6 * 60 * 1000 = 360000 ms
            // before Check runs.
            m_frame->IdleMonitor().SetClock([&now] { return now; });
            m_frame->IdleMonitor().SetTimeout(1, 5);
            m_frame->IdleMonitor().SetCloseOnLock(false);
            m_frame->IdleMonitor().Start();
            now += 6 * 60 * 1000;
            AnswerPasswords({"new"});  // shows the kept records again
        }
        // Cleared so only messages from under the cap are matched.
        m_prompts->log.clear();
        {
            // The cap lasts only for this block and is lifted before the file is read back below.
            const AddressSpaceCap cap;
            // Anything escaping the command fails the test with its own text instead of ending the
            // run.
            try {
                if (opens)
                    m_frame->Files().OpenFromCommandLine(greedy);
                else if (how == "idle")
                    m_frame->IdleMonitor().Check();
                else
                    m_frame->close();
            } catch (const std::exception& error) {
                QFAIL(error.what());
            }
        }
        QVERIFY2(!Messages()
                      .filter(QRegularExpression("^" + QRegularExpression::escape(told) +
                                                 "not enough memory"))
                      .isEmpty(),
                 qPrintable(Messages().join('\n')));
        // No busy cursor is left set after the failure.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The file on disk is unchanged and still opens with "pw".
        QCOMPARE(TreeOnDisk(mine, "pw"), (QStringList{"Safe", "Bank"}));
        if (opens) {
            QVERIFY(!m_doc->IsOpen());
            QVERIFY(m_doc->Path().isEmpty());
            return;
        }
        // The failed Save As created no file.
        QVERIFY(!QFile::exists(elsewhere));
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(m_doc->Path(), mine);
        // The document stays modified because nothing was saved.
        QVERIFY(m_doc->IsModified());
        QCOMPARE(m_doc->Tree().FirstRoot()->childCount(), std::size_t{1});
    }

    // A file that is no longer open leaves none of its secrets behind, nor those of a file that
    // did not open.
    void noSecretStaysBehindAClosedFile_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("closed") << "close";
        QTest::newRow("another file's password not given") << "cancel";
        QTest::newRow("another file damaged") << "damaged";
    }

    void noSecretStaysBehindAClosedFile() {
        QFETCH(QString, then);
        m_settings->SetHideLegacyNotice(true);
        const QString path = Path("secret.qlk");
        WriteFile(path, kSealed, "pw", "Pet?", "Rex");
        Open(path, {"pw"});
        // A save derives the hint answer's key, which the document then holds, so dropping it
        // below is meaningful.
        m_frame->OnCommand(ID_SAVE_FILE);
        QVERIFY(m_doc->SealKeys().Holds(SealedFile::Secret::HintAnswer));
        if (then == "close") {
            m_frame->OnCommand(ID_CLOSE_FILE);
        } else {
            const QString other = Path("other.qlk");
            WriteFile(other, WriteOptions{}, "theirs", "Where?", "Here");
            if (then == "damaged")
                QVERIFY(QFile::resize(other, QFileInfo(other).size() - 4));
            else
                m_driver->WhenOpen<CEnterPasswordDlg>([](CEnterPasswordDlg* d) { ClickCancel(d); });
            // The damaged file gets its right password; in the cancel case the handler cancels the
            // password dialog instead.
            Open(other, then == "damaged" ? QStringList{"theirs"} : QStringList{});
        }
        QVERIFY(!m_doc->IsOpen());
        // The settings, master password and hint answer alike, are emptied along with the keys.
        QCOMPARE(m_doc->Settings().masterPassword, std::string());
        QCOMPARE(m_doc->Settings().hintAnswer, std::string());
        QVERIFY(!m_doc->SealKeys().Holds(SealedFile::Secret::Password));
        QVERIFY(!m_doc->SealKeys().Holds(SealedFile::Secret::HintAnswer));
    }

    // A value typed into the field list: a sealed file takes any text; a legacy file refuses
    // a character its code page lacks, naming the record, the field and the character, keeps
    // the text in the editor, and offers to seal the file, after which the value is stored.
    void anyTextFitsASealedFileAndALegacyOneOffersToSeal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lacking");  // what Windows-1252 lacks; empty when none
        QTest::newRow("Latin-1") << QString::fromUtf8("Gr\u00fc\u00dfe caf\u00e9") << QString();
        QTest::newRow("Polish") << QString::fromUtf8("\u0141\u00f3d\u017a")
                                << QString::fromUtf8("\"\u0141\" (U+0141)");
        QTest::newRow("Japanese") << QString::fromUtf8("\u30d1\u30b9\u30ef\u30fc\u30c9")
                                  << QString::fromUtf8("\"\u30d1\" (U+30D1)");
        QTest::newRow("emoji") << QString::fromUtf8("key \U0001F511")
                               << QString::fromUtf8("\"\U0001F511\" (U+1F511)");
    }

    void anyTextFitsASealedFileAndALegacyOneOffersToSeal() {
        QFETCH(QString, text);
        QFETCH(QString, lacking);
        const QString path = Path("text.qlk");
        WriteFile(path, WriteOptions{}, "pw");
        Open(path, {"pw"});
        m_prompts->log.clear();
        TreeNode* bank = m_doc->Tree().FirstRoot()->child(0);
        // The User Name row, one below the title row.
        const int userNameRow = FieldRows::kTitleRow + 1;
        // Selects the item, opens the editor on the User Name row, types the text and commits it
        // with Return.
        const auto type = [&] {
            m_frame->GetTreeView()->SelectNode(bank);
            m_frame->GetListView()->BeginEditRow(userNameRow);
            CInPlaceEdit* editor = m_frame->GetListView()->InPlaceEdit();
            QVERIFY(editor != nullptr);
            editor->setText(text);
            QTest::keyClick(editor, Qt::Key_Return);
        };

        m_prompts->yes << false;  // no seal
        type();
        if (lacking.isEmpty()) {
            QCOMPARE(Messages(), QStringList());
            // A legacy file stores the text converted into its code page, not in UTF-8.
            QCOMPARE(bank->record().userName, *CodePage::Default().FromUtf8(text.toStdString()));
            return;
        }
        QCOMPARE(Messages().size(), 1);
        QVERIFY2(Messages().first().startsWith(
                     "ask: The User Name of \"Bank\" holds the character " + lacking +
                     ", which this file cannot hold: it keeps its texts in code page "
                     "WINDOWS-1252."),
                 qPrintable(Messages().first()));
        QVERIFY(Messages().first().contains("Seal the file instead?"));
        QVERIFY(!m_doc->IsSealed());
        // The refused value is not stored; the user name stays empty.
        QCOMPARE(bank->record().userName, std::string());
        // Nothing typed is lost: the editor still holds it.
        CInPlaceEdit* editor = m_frame->GetListView()->InPlaceEdit();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), text);
        m_frame->GetListView()->EndInPlaceEdit();  // told once; no second question
        QCOMPARE(Messages().size(), 1);
        m_frame->GetListView()->BeginEditRow(userNameRow);  // leaves the refused editor as it is
        QCOMPARE(m_frame->GetListView()->InPlaceEdit(), editor);
        QCOMPARE(editor->text(), text);

        // Sealing keeps the value, in the file's UTF-8 from its next save on.
        m_prompts->log.clear();
        m_frame->GetTreeView()->SelectNode(m_doc->Tree().FirstRoot());
        m_prompts->yes << true << false;  // seal; keep the master password
        type();
        QVERIFY(m_doc->IsSealed());
        QCOMPARE(bank->record().userName, text.toStdString());
        QCOMPARE(m_frame->GetListView()->InPlaceEdit(), nullptr);
        m_frame->OnCommand(ID_SAVE_FILE);
        RecordTree tree;
        FileSettings settings;
        // No legacy callback is given: the file is sealed now, so only the sealed prompt,
        // answering "pw", is used.
        ReadPasswordFile(Native(path), tree, settings, {},
                         [](const SealedPromptState&) -> std::optional<SealedEntry> {
                             return SealedEntry{SecretString("pw"), false};
                         });
        QCOMPARE(tree.FirstRoot()->child(0)->record().userName, text.toStdString());
    }
};

QTEST_MAIN(SealedFileTest)
#include "SealedFileTest.moc"
