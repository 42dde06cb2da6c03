#include "frame/ImportCommands.h"

#include <QStringList>

#include "dialogs/PasswordPromptDialogs.h"
#include "dialogs/Prompts.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "store/AtomicFile.h"
#include "store/Import.h"
#include "store/StoreError.h"
#include "views/CPasswordTreeView.h"
#include "views/PasswordTreeModel.h"

namespace quillock {

using namespace cmd;

namespace {

// The selection when imports may go below it: the root or a category.
TreeNode* ImportTarget(CMainFrame& frame, const PasswordDocument& document) {
    TreeNode* target = frame.GetTreeView()->SelectedNode();
    if (!document.IsOpen() || target == nullptr)
        return nullptr;
    return target->kind() == NodeKind::Root || target->kind() == NodeKind::Category ? target
                                                                                    : nullptr;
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
    CPasswordTreeView* view = m_frame.GetTreeView();
    if (TreeNode* target = view->SelectedNode()) {
        view->expandRecursively(view->TreeModel()->IndexFromNode(target));
        view->scrollTo(view->currentIndex());
    }
}

void ImportCommands::ImportQuillockFile() {
    TreeNode* target = ImportTarget(m_frame, m_doc);
    if (target == nullptr)
        return;
    const QString path = m_frame.Prompts().OpenFileName(&m_frame, QStringLiteral("Import"),
                                                        QStringLiteral("Password Files (*.qlk)"),
                                                        QStringLiteral("qlk"));
    if (path.isEmpty())
        return;
    try {
        const ImportReport report = ImportPasswordFile(
            PasswordDocument::NativePath(path), m_doc.Tree(), target,
            MakeEnterPasswordPrompt(&m_frame, m_frame.Prompts()), m_doc.Cipher());
        if (report.misplacedRecords > 0) {
            m_frame.Prompts().Inform(&m_frame,
                                     QStringLiteral("The imported file is damaged: %1 record(s) "
                                                    "had no parent and were placed directly "
                                                    "below the imported root.")
                                         .arg(report.misplacedRecords));
        }
    } catch (const StoreError& error) {
        m_frame.Prompts().Stop(
            &m_frame,
            QStringLiteral("Nothing was imported: %1.").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    ShowTarget();
}

void ImportCommands::ImportSeparatedText(bool tabs) {
    TreeNode* target = ImportTarget(m_frame, m_doc);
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
        m_frame.Prompts().OpenFileName(&m_frame, QStringLiteral("Import"), filter,
                                       tabs ? QStringLiteral("txt") : QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    const std::string_view separator = tabs ? "\t" : ",";
    try {
        const std::string text = ReadWholeFile(PasswordDocument::NativePath(path));
        // Lines that the file cannot store are never changed silently: the user decides
        // whether the other lines come in without them.
        ImportReport report =
            ImportDelimitedText(text, m_doc.Tree(), target, separator, m_doc.TextCodePage(),
                                UnmappableLines::ImportNothing);
        if (!report.skippedLines.empty()) {
            const bool rest = m_frame.Prompts().AskYesNo(
                &m_frame, QStringLiteral("%1 line(s) of this file hold characters that cannot be "
                                         "stored in a Quillock file (line %2). Import the other "
                                         "lines without them?")
                              .arg(report.skippedLines.size())
                              .arg(LineList(report)));
            if (!rest)
                return;
            ImportDelimitedText(text, m_doc.Tree(), target, separator, m_doc.TextCodePage(),
                                UnmappableLines::Skip);
        }
    } catch (const StoreError& error) {
        m_frame.Prompts().Stop(
            &m_frame,
            QStringLiteral("Nothing was imported: %1.").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    ShowTarget();
}

}  // namespace quillock
