// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ImportCommands.h"

#include <QStringList>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/PasswordPromptDialogs.h"
#include "dialogs/Prompts.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"
#include "store/AtomicFile.h"
#include "store/Import.h"
#include "store/PasswordFileReader.h"
#include "store/StoreError.h"
#include "widgets/WaitCursor.h"

namespace quillock {

using namespace cmd;

namespace {

// The selection when imports may go below it: the root or a category.
TreeNode* ImportTarget(const Panes& panes, const PasswordDocument& document) {
    TreeNode* target = panes.SelectedNode();
    if (!document.IsOpen() || target == nullptr)
        return nullptr;
    return target->kind() == NodeKind::Root || target->kind() == NodeKind::Category ? target
                                                                                    : nullptr;
}

// Asks before an import of many records; the store calls it only over the threshold.
LargeImportCheck AskBeforeLargeImport(Prompts& prompts, const Panes& panes) {
    return [&prompts, &panes](std::size_t count) {
        const WaitCursor::Pause normalCursor;
        return prompts.AskYesNo(
            panes.Window(), QStringLiteral("This import would add %1 records. Import them all?")
                        .arg(static_cast<qulonglong>(count)));
    };
}

QString LineList(const ImportReport& report) {
    QStringList lines;
    for (const auto& skipped : report.skippedLines)
        lines << QString::number(skipped.line);
    return lines.join(QStringLiteral(", "));
}

}  // namespace

void ImportCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_IMPORT_QUILLOCK, [this] { ImportQuillockFile(); });
    router.SetHandler(ID_IMPORT_COMMA, [this] { ImportSeparatedText(false); });
    router.SetHandler(ID_IMPORT_TAB, [this] { ImportSeparatedText(true); });
}

void ImportCommands::ShowTarget() {
    m_c.panes.RevealSelection();
}

void ImportCommands::ImportQuillockFile() {
    TreeNode* target = ImportTarget(m_c.panes, m_c.document);
    if (target == nullptr)
        return;
    const QString path = m_c.prompts.OpenFileName(m_c.panes.Window(), QStringLiteral("Import"),
                                                        QStringLiteral("Password Files (*.qlk)"),
                                                        QStringLiteral("qlk"));
    if (path.isEmpty())
        return;
    try {
        const ImportReport report = ReadQuillockFile(PasswordDocument::NativePath(path), target);
        if (report.cancelled || report.largeImportDeclined)
            return;
        if (report.misplacedRecords > 0) {
            m_c.prompts.Inform(m_c.panes.Window(),
                                     QStringLiteral("The imported file is damaged: %1 record(s) "
                                                    "had no parent and were placed directly "
                                                    "below the imported root.")
                                         .arg(report.misplacedRecords));
        }
        if (report.tooDeepRecords > 0) {
            m_c.prompts.Inform(m_c.panes.Window(),
                                     QStringLiteral("The imported file is damaged: %1 record(s) "
                                                    "were nested more than %2 levels deep and "
                                                    "were placed directly below the imported "
                                                    "root.")
                                         .arg(report.tooDeepRecords)
                                         .arg(kMaxTreeDepth));
        }
    } catch (const StoreError& error) {
        m_c.prompts.Stop(
            m_c.panes.Window(),
            QStringLiteral("Nothing was imported: %1.").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    ShowTarget();
}

ImportReport ImportCommands::ReadQuillockFile(const std::string& path, TreeNode* target) {
    // A sealed file's key takes a moment to derive after each password.
    const WaitCursor wait;
    const FileContents contents = ReadFileContents(path);
    if (!SealedFile::IsSealed(contents.view())) {
        return ImportPasswordBytes(contents.view(), path, m_c.document.Session(), target,
                                   MakeEnterPasswordPrompt(m_c.panes.Window(), m_c.prompts),
                                   m_c.document.Cipher(), AskBeforeLargeImport(m_c.prompts, m_c.panes));
    }
    bool byHintAnswer = false;
    const std::optional<SecretString> legacy =
        UnlockSealedBytes(contents.view(), path,
                          MakeSealedPasswordPrompt(m_c.panes.Window(), m_c.prompts), &byHintAnswer);
    if (!legacy) {
        ImportReport cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    // Unlocking checked the secret; a password recovered by the hint answer is shown once the
    // file's header tells it, as it is for the file being opened.
    const PasswordPrompt showRecovered = [this, byHintAnswer](const FileSettings& file) {
        if (byHintAnswer) {
            const WaitCursor::Pause normalCursor;
            m_c.prompts.Inform(m_c.panes.Window(),
                                     CEnterPasswordDlg::RecoveredPasswordText(file.masterPassword));
        }
        return true;
    };
    return ImportPasswordBytes(legacy->view(), path, m_c.document.Session(), target, showRecovered,
                               m_c.document.Cipher(), AskBeforeLargeImport(m_c.prompts, m_c.panes));
}

void ImportCommands::ImportSeparatedText(bool tabs) {
    TreeNode* target = ImportTarget(m_c.panes, m_c.document);
    if (target == nullptr)
        return;
    const QString filter =
        tabs ? QStringLiteral(
                   "Tab Separated Files (*.txt);;Tab Separated Files (*.tsv);;"
                   "All Tab Separated Files (*)")
             : QStringLiteral(
                   "Comma Separated Files (*.txt);;Comma Separated Files (*.csv);;"
                   "All Comma Separated Files (*)");
    const QString path =
        m_c.prompts.OpenFileName(m_c.panes.Window(), QStringLiteral("Import"), filter,
                                       tabs ? QStringLiteral("txt") : QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    const std::string_view separator = tabs ? "\t" : ",";
    try {
        // Only a regular file within the size limit is read; its bytes are wiped afterwards.
        const FileContents contents = ReadFileContents(PasswordDocument::NativePath(path));
        const std::string_view text = contents.view();
        // Lines that the file cannot store are never changed silently: the user decides
        // whether the other lines come in without them.
        ImportReport report =
            ImportDelimitedText(text, m_c.document.Session(), target, separator, m_c.document.TextCodePage(),
                                UnmappableLines::ImportNothing, AskBeforeLargeImport(m_c.prompts, m_c.panes));
        if (report.largeImportDeclined)
            return;
        if (!report.skippedLines.empty()) {
            const bool rest = m_c.prompts.AskYesNo(
                m_c.panes.Window(), QStringLiteral("%1 line(s) of this file hold characters that cannot be "
                                         "stored in a Quillock file (line %2). Import the other "
                                         "lines without them?")
                              .arg(report.skippedLines.size())
                              .arg(LineList(report)));
            if (!rest)
                return;
            ImportDelimitedText(text, m_c.document.Session(), target, separator, m_c.document.TextCodePage(),
                                UnmappableLines::Skip);
        }
    } catch (const StoreError& error) {
        m_c.prompts.Stop(
            m_c.panes.Window(),
            QStringLiteral("Nothing was imported: %1.").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    ShowTarget();
}

}  // namespace quillock
