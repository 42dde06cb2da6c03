// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ImportCommands.h"

#include <QStringList>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "commands/CommandTable.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/CImportPreviewDlg.h"
#include "dialogs/PasswordPromptDialogs.h"
#include "dialogs/Prompts.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"
#include "store/AtomicFile.h"
#include "store/FormatImport.h"
#include "store/FormatTable.h"
#include "store/Import.h"
#include "store/PasswordFileReader.h"
#include "store/StoreError.h"
#include "widgets/WaitCursor.h"

namespace quillock {

using namespace cmd;

namespace {

// The selection when imports may go below it: the root or a category.
TreeNode* ImportTarget(const Panes& panes, const PasswordDocument& document) {
    // Null means there is nothing to import into: no file is open, nothing is selected, or the
    // selection is an item. Only the root or a category is accepted, so imported records always
    // land below a container.
    TreeNode* target = panes.SelectedNode();
    if (!document.IsOpen() || target == nullptr)
        return nullptr;
    return target->kind() == NodeKind::Root || target->kind() == NodeKind::Category ? target
                                                                                    : nullptr;
}

// Asks before an import of many records; the store calls it only over the threshold.
LargeImportCheck AskBeforeLargeImport(Prompts& prompts, const Panes& panes) {
    // The check keeps references to prompts and panes, so both must outlive it. The Pause shows
    // the normal cursor while the question is up, because the callers hold a WaitCursor while they
    // read.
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

// The size is passed explicitly, so the view does not need to end in a null character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The file dialog's filters of one format, or of every format the imports read.
QString OpenFilter(const InterchangeFormat* format) {
    // When a format is given, its own filter comes first and All Files second. Otherwise the first
    // entry gathers every importable extension, then each importable format's filter follows, and
    // All Files comes last.
    const QString all = QStringLiteral("All Files (*)");
    if (format != nullptr)
        return QString::fromStdString(format->FileFilter()) + QStringLiteral(";;") + all;
    QStringList patterns;
    QStringList filters;
    for (const InterchangeFormat& each : FormatTable::All()) {
        if (!each.CanImport())
            continue;
        // A pattern shared by two formats, such as the same extension, is listed only once in the
        // combined entry.
        for (const std::string_view extension : each.extensions) {
            const QString pattern = QStringLiteral("*.") + FromUtf8(extension);
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
        filters << QString::fromStdString(each.FileFilter());
    }
    return QStringLiteral("All Supported Files (%1);;").arg(patterns.join(QLatin1Char(' '))) +
           filters.join(QStringLiteral(";;")) + QStringLiteral(";;") + all;
}

// Lines of a report, at most `limit` of them and a count of the rest.
void AppendLines(QStringList& out, const std::vector<std::string>& lines, int limit = 20) {
    // The post-increment compares before it counts, so the line after the limit triggers the
    // summary. For example, 23 lines with a limit of 20 give 20 indented lines and then "... and 3
    // more".
    int shown = 0;
    for (const std::string& line : lines) {
        if (shown++ == limit) {
            out << QStringLiteral("    ... and %1 more").arg(lines.size() - limit);
            break;
        }
        out << QStringLiteral("    ") + QString::fromStdString(line);
    }
}

}  // namespace

// The default preview shows the import preview dialog over the main window with the normal cursor,
// and it agrees only when the dialog is accepted.
ImportCommands::ImportCommands(Context context)
    : m_c(context), m_preview([this](const ForeignImport& read, const QString& target) {
          const WaitCursor::Pause normalCursor;
          CImportPreviewDlg dialog(read, target, m_c.panes.Window());
          return dialog.exec() == QDialog::Accepted;
      }) {}

// The fixed commands are registered first, then one command for each format of the import menu.
// Each of those handlers keeps the format pointer, so the format entries must outlive the router's
// handlers.
void ImportCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_IMPORT_QUILLOCK, [this] { ImportQuillockFile(); });
    router.SetHandler(ID_IMPORT_COMMA, [this] { ImportSeparatedText(false); });
    router.SetHandler(ID_IMPORT_TAB, [this] { ImportSeparatedText(true); });
    router.SetHandler(ID_IMPORT_ANY_FORMAT, [this] { ImportFormat(nullptr); });
    for (const InterchangeFormat* format : ImportMenuFormats())
        router.SetHandler(ImportCommandOf(*format), [this, format] { ImportFormat(format); });
}

// Called only after a successful import, so the target category, which is still the selection, is
// brought into view.
void ImportCommands::ShowTarget() {
    m_c.panes.RevealSelection();
}

// Cancelling the file dialog gives an empty path, and then nothing happens.
void ImportCommands::ImportQuillockFile() {
    TreeNode* target = ImportTarget(m_c.panes, m_c.document);
    if (target == nullptr)
        return;
    const QString path = m_c.prompts.OpenFileName(m_c.panes.Window(), QStringLiteral("Import"),
                                                        QStringLiteral("Password Files (*.qlk)"),
                                                        QStringLiteral("qlk"));
    if (path.isEmpty())
        return;
    if (ImportQuillockPath(path, target))
        ShowTarget();
}

// The result is true even after a damage notice, because those records were still imported. It is
// false when the password was cancelled, a large import was declined, or the store threw; only the
// throw gets a Stop message.
bool ImportCommands::ImportQuillockPath(const QString& path, TreeNode* target) {
    try {
        const ImportReport report = ReadQuillockFile(PasswordDocument::NativePath(path), target);
        if (report.cancelled || report.largeImportDeclined)
            return false;
        // A damaged file still imports, with the stray records placed below the imported root; the
        // user is only told how many there were.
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
        return false;
    }
    return true;
}

ImportReport ImportCommands::ReadQuillockFile(const std::string& path, TreeNode* target) {
    // A sealed file's key takes a moment to derive after each password.
    const WaitCursor wait;
    const FileContents contents = ReadFileContents(path);
    // An unsealed file is read with the document's own password prompt, which asks for the
    // imported file's master password while the bytes are read.
    if (!SealedFile::IsSealed(contents.view())) {
        return ImportPasswordBytes(contents.view(), path, m_c.document.Session(), target,
                                   MakeEnterPasswordPrompt(m_c.panes.Window(), m_c.prompts),
                                   m_c.document.Cipher(), AskBeforeLargeImport(m_c.prompts, m_c.panes));
    }
    // A sealed file is unlocked first with its own prompt, and byHintAnswer records whether the
    // password came from the hint answer.
    bool byHintAnswer = false;
    const std::optional<SecretString> legacy =
        UnlockSealedBytes(contents.view(), path,
                          MakeSealedPasswordPrompt(m_c.panes.Window(), m_c.prompts), &byHintAnswer);
    // A failed or cancelled unlock becomes a cancelled report, so the caller returns false without
    // any message.
    if (!legacy) {
        ImportReport cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    // Unlocking checked the secret; a password recovered by the hint answer is shown once the
    // file's header tells it, as it is for the file being opened.
    const PasswordPrompt showRecovered = [this, byHintAnswer](const FileSettings& file) {
        // The unlock already checked the secret, so this prompt always agrees; its only job is to
        // show the recovered password when the hint answer was used.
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
    // The two filters differ only in the separator's name and extensions. The default suffix is
    // txt for tabs and csv for commas.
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
    if (ImportSeparatedPath(path, tabs, target))
        ShowTarget();
}

bool ImportCommands::ImportSeparatedPath(const QString& path, bool tabs, TreeNode* target) {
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
        // When the user declines a large import, false is returned and no message is shown.
        if (report.largeImportDeclined)
            return false;
        // The first pass runs with ImportNothing and lists the unmappable lines in skippedLines.
        // The second pass, with Skip, runs over the same text only after the user agrees.
        if (!report.skippedLines.empty()) {
            const bool rest = m_c.prompts.AskYesNo(
                m_c.panes.Window(), QStringLiteral("%1 line(s) of this file hold characters that cannot be "
                                         "stored in a Quillock file (line %2). Import the other "
                                         "lines without them?")
                              .arg(report.skippedLines.size())
                              .arg(LineList(report)));
            if (!rest)
                return false;
            // No large-import check is passed here, so the size question is not asked a second
            // time.
            ImportDelimitedText(text, m_c.document.Session(), target, separator, m_c.document.TextCodePage(),
                                UnmappableLines::Skip);
        }
    } catch (const StoreError& error) {
        m_c.prompts.Stop(
            m_c.panes.Window(),
            QStringLiteral("Nothing was imported: %1.").arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
    return true;
}

void ImportCommands::ImportFormat(const InterchangeFormat* format) {
    TreeNode* target = ImportTarget(m_c.panes, m_c.document);
    if (target == nullptr)
        return;
    // The file dialog's default suffix is the chosen format's first extension; when any format is
    // allowed it is empty.
    const QString suffix = format != nullptr && !format->extensions.empty()
                               ? FromUtf8(format->extensions.front())
                               : QString();
    const QString path = m_c.prompts.OpenFileName(m_c.panes.Window(), QStringLiteral("Import"),
                                                  OpenFilter(format), suffix);
    if (path.isEmpty())
        return;
    const std::string native = PasswordDocument::NativePath(path);
    bool imported = false;
    try {
        // The file is read here to detect its format. The password-file and own-lines cases then
        // read it again through their path functions, which report their own errors and return
        // false; foreign formats and workbooks reuse these bytes.
        const FileContents contents = ReadFileContents(native);
        const InterchangeFormat& found =
            format != nullptr ? *format : FormatTable::Detect(contents.view(), native);
        switch (found.kind) {
            case InterchangeFormat::Kind::PasswordFile:
                imported = ImportQuillockPath(path, target);
                break;
            case InterchangeFormat::Kind::OwnLines:
                imported = ImportSeparatedPath(path, found.separator == "\t", target);
                break;
            case InterchangeFormat::Kind::Foreign:
            case InterchangeFormat::Kind::Workbook:
                imported = ImportForeignBytes(contents.view(), native, found, target);
                break;
        }
    } catch (const StoreError& error) {
        m_c.prompts.Stop(
            m_c.panes.Window(),
            QStringLiteral("Nothing was imported: %1.").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    // The target is shown only when records actually came in, not after a cancel or a refusal.
    if (imported)
        ShowTarget();
}

bool ImportCommands::ImportForeignBytes(std::string_view bytes, const std::string& path,
                                        const InterchangeFormat& format, TreeNode* target) {
    FormatImportSource source;
    source.path = path;
    source.format = &format;
    // source.codePage points at the document's code page, which must stay valid while
    // ReadForeignImport runs.
    source.codePage = &m_c.document.TextCodePage();
    ForeignImport read;
    {
        // The wait cursor covers only the reading, so the messages and the preview that follow
        // show the normal cursor.
        const WaitCursor wait;
        read = ReadForeignImport(bytes, source);
    }
    // When no record can be read, the user is told why (at most 20 reasons plus a count of the
    // rest), and false is returned so the target is not shown.
    if (read.records->Empty()) {
        QStringList text{QStringLiteral("The file holds no records that can be imported.")};
        AppendLines(text, read.skippedRecords);
        m_c.prompts.Inform(m_c.panes.Window(), text.join(QLatin1Char('\n')));
        return false;
    }
    // The preview shows how many records come in, so it is the only question before they do.
    if (!m_preview(read, FromFileText(target->record().title)))
        return false;
    // Records are added only here, after the preview was accepted, and then reported.
    const ImportReport report = ApplyForeignImport(read, m_c.document.Session(), target);
    ShowReport(report, format);
    return true;
}

void ImportCommands::ShowReport(const ImportReport& report, const InterchangeFormat& format) {
    const QString done = QStringLiteral("%1 record(s) imported from %2.")
                             .arg(report.itemsAdded)
                             .arg(FromUtf8(format.name));
    // A complete import is only mentioned in the status bar. An incomplete one gets a message
    // listing the skipped records and the fields that were left out or changed, each list capped
    // by AppendLines.
    if (!report.Incomplete()) {
        m_c.panes.ShowStatus(done);
        return;
    }
    QStringList text{done};
    if (!report.skippedRecords.empty()) {
        text << QString() << QStringLiteral("Not imported:");
        AppendLines(text, report.skippedRecords);
    }
    if (!report.notImported.empty()) {
        text << QString() << QStringLiteral("Left out or changed:");
        AppendLines(text, report.notImported);
    }
    m_c.prompts.Inform(m_c.panes.Window(), text.join(QLatin1Char('\n')));
}

}  // namespace quillock
