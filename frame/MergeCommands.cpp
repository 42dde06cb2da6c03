// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/MergeCommands.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CMergeDlg.h"
#include "dialogs/PasswordPromptDialogs.h"
#include "dialogs/Prompts.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "store/ConflictCopies.h"
#include "store/FormatTable.h"
#include "store/Merge.h"
#include "store/MergeSource.h"
#include "store/StoreError.h"
#include "store/SystemRandomSource.h"
#include "widgets/WaitCursor.h"

namespace quillock {

// Each open queues the check with a zero-delay timer, so it runs only after control is back in the
// event loop and the opening command has returned. Prompts asked from inside the open would
// otherwise stack on top of it.
MergeCommands::MergeCommands(Context context) : m_c(context) {
    // Looked at once the open has finished, outside the command that opened the file.
    connect(&m_c.document, &PasswordDocument::opened, this,
            [this] { QTimer::singleShot(0, this, [this] { CheckConflictCopies(); }); });
    // The window is watched so that regaining focus checks the folder again. With no window,
    // conflict copies are looked for only after an open.
    if (m_c.window != nullptr)
        m_c.window->installEventFilter(this);
}

MergeCommands::~MergeCommands() {
    // The filter is taken off again, so the window no longer calls into this object once it is
    // gone.
    if (m_c.window != nullptr)
        m_c.window->removeEventFilter(this);
}

void MergeCommands::Register(CommandRouter& router) {
    router.SetHandler(cmd::ID_MERGE_FROM_FILE, [this] { MergeFromFile(); });
}

bool MergeCommands::eventFilter(QObject* watched, QEvent* event) {
    // This check is also deferred, so no dialog opens while Qt is still delivering the activation
    // event.
    if (watched == m_c.window && event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] { CheckConflictCopies(); });
    // The base result is returned, so the window still gets every event, activation included.
    return QObject::eventFilter(watched, event);
}

void MergeCommands::MergeFromFile() {
    if (!m_c.document.IsOpen())
        return;
    // Any format the table imports as a tree of records can be the other side; which one a
    // file is, its content tells.
    QStringList filters;
    for (const InterchangeFormat& format : FormatTable::All()) {
        // Formats that cannot import are skipped, as is the OwnLines kind. The remaining filters
        // are joined with ";;", which is Qt's separator between filters.
        if (format.CanImport() && format.kind != InterchangeFormat::Kind::OwnLines)
            filters << QString::fromStdString(format.FileFilter());
    }
    filters << QStringLiteral("All Files (*)");
    const QString path = m_c.prompts.OpenFileName(m_c.window, QStringLiteral("Merge From File"),
                                                  filters.join(QStringLiteral(";;")),
                                                  QStringLiteral("qlk"));
    if (!path.isEmpty())
        MergeFile(path);
}

bool MergeCommands::MergeFile(const QString& path) {
    MergeSource other;
    try {
        // A sealed file's key takes a moment to derive after each password.
        const WaitCursor wait;
        FormatImportSource source;
        source.path = PasswordDocument::NativePath(path);
        source.prompt = MakeEnterPasswordPrompt(m_c.window, m_c.prompts);
        source.sealedPrompt = MakeSealedPasswordPrompt(m_c.window, m_c.prompts);
        source.cipher = &m_c.document.Cipher();
        // This throws StoreError for a file that cannot be read. Any other result, including one
        // with no tree, comes back in `other`.
        other = MergeSource::Read(source, m_c.document.Session());
    } catch (const StoreError& error) {
        m_c.prompts.Stop(m_c.window, QStringLiteral("Nothing was merged: %1.")
                                         .arg(QString::fromUtf8(error.what())));
        return false;
    }
    // With no tree there is nothing to compare, so the merge stops quietly.
    if (!other.tree)
        return false;
    // The parts that no record here can keep are listed for the user, and the merge goes on
    // without them.
    if (!other.notMerged.empty()) {
        QStringList lost;
        for (const std::string& what : other.notMerged)
            lost << QString::fromStdString(what);
        m_c.prompts.Inform(m_c.window,
                           QStringLiteral("\"%1\" holds what no record here keeps; it is left "
                                          "out:\n%2")
                               .arg(QFileInfo(path).fileName(), lost.join(QLatin1Char('\n'))));
    }
    // Kept versions are titled with the other file's name, where the file's text can hold it.
    const std::string name =
        ToFileText(QFileInfo(path).fileName()).value_or(std::string("the other file"));
    // The merge gets the current time as milliseconds since the Unix epoch.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const Merge merge(m_c.document.Tree(), std::move(other.tree), name, now,
                      SystemRandomSource::Shared());
    // Nothing new counts as success, with no dialog shown. This still lets CheckConflictCopies
    // trash a copy that adds nothing.
    if (merge.Changes().empty()) {
        m_c.prompts.Inform(m_c.window, QStringLiteral("\"%1\" holds nothing that this file does "
                                                      "not have already.")
                                           .arg(QFileInfo(path).fileName()));
        return true;
    }
    CMergeDlg dialog(merge, m_c.window);
    // If the user cancels the preview, the open tree is left untouched and false is returned.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    try {
        // The dialog's choice decides whether records missing from the other file are deleted. The
        // whole merge is applied as one edit, so a StoreError leaves nothing applied.
        m_c.document.Apply(merge.MakeEdit(dialog.DeleteMissing()));
    } catch (const StoreError& error) {
        m_c.prompts.Stop(m_c.window, QStringLiteral("Nothing was merged: %1.")
                                         .arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
    return true;
}

void MergeCommands::CheckConflictCopies() {
    // A question already on screen, or the merge it led to, is not asked again over itself.
    if (m_checking || !m_c.document.IsOpen() || !m_c.document.HasPath())
        return;
    // The flag stays set across the nested dialogs below. Any activation or open that happens
    // during them returns at once instead of asking again.
    m_checking = true;
    for (const std::string& found :
         ConflictCopies::Find(PasswordDocument::NativePath(m_c.document.Path()))) {
        const QString copy = QString::fromStdString(found);
        if (m_offered.contains(copy))
            continue;
        // A copy is marked as offered before the question is asked. So "Leave It" is also final
        // until this object is gone, and later checks skip that copy.
        m_offered.insert(copy);
        const int choice = m_c.prompts.AskChoice(
            m_c.window,
            QStringLiteral("A sync tool left a conflict copy of this file beside it:\n%1\n\n"
                           "It holds changes made on another computer. Merge them into the "
                           "open file and move the copy to the trash?")
                .arg(QFileInfo(copy).fileName()),
            {QStringLiteral("Merge and Move to Trash"), QStringLiteral("Leave It")});
        // Choice 0 is "Merge and Move to Trash". The file may have closed while the question was
        // open, so it is checked again before merging.
        if (choice != 0 || !m_c.document.IsOpen())
            continue;
        // The copy is trashed only when MergeFile returns true. A failed read, a failed apply or a
        // cancelled preview leaves the copy beside the file.
        if (MergeFile(copy) && !QFile::moveToTrash(copy)) {
            m_c.prompts.Warn(m_c.window,
                             QStringLiteral("The copy was merged but could not be moved to the "
                                            "trash: %1")
                                 .arg(copy));
        }
    }
    m_checking = false;
}

}  // namespace quillock
