// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ExportCommand.h"

#include <QDesktopServices>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <exception>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "commands/CommandTable.h"
#include "dialogs/Prompts.h"
#include "document/AppSettings.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "frame/DesktopHandlers.h"
#include "frame/Panes.h"
#include "frame/WorkbookModule.h"
#include "store/AtomicFile.h"
#include "store/ExcelExporter.h"
#include "store/InterchangeFormat.h"
#include "store/StoreError.h"
#include "widgets/WaitCursor.h"

namespace quillock {

using namespace cmd;

namespace {

// The warning for Excel, shown by ConfirmWarning before the save dialog.
const QString kWarning = QStringLiteral(
    "The workbook will hold every password of this file in clear text, without any protection: "
    "anyone who can read the workbook can read them.\n\n"
    "Keep it in a safe place and delete it when you no longer need it.");

// %1 receives the format's name, as in "The CSV file will hold..."
const QString kFormatWarning = QStringLiteral(
    "The %1 file will hold every password of this file unencrypted, in clear text: anyone who "
    "can read the file can read them.\n\n"
    "Keep it in a safe place and delete it when you no longer need it.");

// The view's length is passed explicitly, since a string_view need not end in NUL.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// By default the opener is QDesktopServices::openUrl and the handler check is
// DesktopHandlers::CanOpen.
ExportCommand::ExportCommand(Context context)
    : m_c(std::move(context)),
      m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_handlerCheck([](const QString& path) { return DesktopHandlers::CanOpen(path); }) {}

void ExportCommand::Register(CommandRouter& router) {
    router.SetHandler(ID_EXPORT_EXCEL, [this] { OnExportExcel(); });
    // Each menu format gets the command ID that ExportCommandOf gives it. The lambda keeps the
    // format's pointer, so the format must outlive the router's handler.
    for (const InterchangeFormat* format : ExportMenuFormats())
        router.SetHandler(ExportCommandOf(*format), [this, format] { OnExportFormat(*format); });
}

QString ExportCommand::StartPath(const QString& sheetName, const QString& extension) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no Documents location, the dialog starts in the home folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString name = SafeFileName(sheetName);
    // A name that sanitizes to nothing leaves just the folder, so the dialog proposes no file
    // name.
    if (name.isEmpty())
        return folder;
    // For example, sheet "Bank/Home" with "xlsx" gives "<Documents>/Bank_Home.xlsx".
    return QDir(folder).filePath(name + QLatin1Char('.') + extension);
}

QString ExportCommand::SafeFileName(const QString& sheetName) {
    // What Linux refuses ('/', NUL), and what the file systems of memory sticks and of Windows
    // refuse too, since a workbook is often carried to another computer: control characters
    // and \ : * ? " < > |.
    static const QRegularExpression refused(QStringLiteral(R"([\x00-\x1f\x7f/\\:*?"<>|]+)"));
    static const QRegularExpression dots(QStringLiteral(R"(\.{2,})"));
    static const QRegularExpression ends(QStringLiteral(R"(^[\s.]+|[\s.]+$)"));
    QString name = sheetName;
    // The steps run in this order. For example, "..a:b..  " becomes "..a_b..  ", then ".a_b.  ",
    // then "a_b".
    name.replace(refused, QStringLiteral("_"));
    name.replace(dots, QStringLiteral("."));
    name.remove(ends);
    return name;
}

bool ExportCommand::ConfirmWarning(const QString& text) {
    AppSettings* settings = m_c.settings();
    // Without settings, or with the warning not turned off, the warning is shown.
    if (settings != nullptr && settings->GetHideExportWarning())
        return true;
    bool doNotShowAgain = false;
    // Warn sets doNotShowAgain from the dialog's box and returns false on cancel; a cancel leaves
    // the setting unchanged.
    if (!m_c.prompts.Warn(m_c.panes.Window(), text, doNotShowAgain))
        return false;
    // Only a warning the user went past counts as read.
    if (doNotShowAgain && settings != nullptr)
        settings->SetHideExportWarning(true);
    return true;
}

void ExportCommand::OnExportExcel() {
    // The root is needed for the sheet's name. A closed file or an empty tree exports nothing.
    const TreeNode* root = m_c.document.Tree().FirstRoot();
    if (!m_c.document.IsOpen() || root == nullptr)
        return;
    if (!ConfirmWarning(kWarning))
        return;

    // The workbook's sheet name is derived from the root's title, and the same name becomes the
    // proposed file name.
    const QString sheetName =
        FromFileText(std::string(ExcelExporter::SheetName(root->record().title)));
    const QString path = m_c.prompts.SaveFileName(
        m_c.panes.Window(), QStringLiteral("Export to MS Excel"), QStringLiteral("Excel Workbooks (*.xlsx)"),
        QStringLiteral("xlsx"), StartPath(sheetName));
    if (path.isEmpty())
        return;

    // The wait cursor is restored before every message box, so the dialog does not show a busy
    // cursor.
    WaitCursor wait;
    QString moduleError;
    const WorkbookModule::WorkbookPtr workbook =
        WorkbookModule::Installed().Create(PasswordDocument::NativePath(path), moduleError);
    if (!workbook) {
        wait.Restore();
        m_c.prompts.Stop(
            m_c.panes.Window(), QStringLiteral("The workbook writer of Quillock could not be loaded, so "
                                     "nothing was exported.\n\n%1")
                          .arg(moduleError));
        return;
    }
    try {
        // A false result ends the command with no message, and without the status line or opening.
        if (!ExcelExporter::ExportTree(*workbook, m_c.document.Tree(), m_c.document.TextCodePage()))
            return;
    } catch (const std::exception&) {
        // ExportError above all (a sheet name the format refuses, a file that cannot be
        // written); whatever went wrong, nothing half-written is left behind.
        wait.Restore();
        m_c.prompts.Stop(m_c.panes.Window(), QString::fromUtf8(ExcelExporter::kFailureMessage));
        return;
    }
    // Only a workbook written in full reaches AfterWriting.
    wait.Restore();
    AfterWriting(path);
}

void ExportCommand::OnExportFormat(const InterchangeFormat& format) {
    const TreeNode* root = m_c.document.Tree().FirstRoot();
    // A format without a write function has nothing to export, so the command returns quietly.
    if (!m_c.document.IsOpen() || root == nullptr || format.write == nullptr)
        return;
    const QString name = FromUtf8(format.name);
    if (!ConfirmWarning(kFormatWarning.arg(name)))
        return;
    const QString extension =
        format.extensions.empty() ? QString() : FromUtf8(format.extensions.front());
    const QString path = m_c.prompts.SaveFileName(
        m_c.panes.Window(), QStringLiteral("Export to %1").arg(name),
        QString::fromStdString(format.FileFilter()) + QStringLiteral(";;All Files (*)"), extension,
        StartPath(FromFileText(root->record().title), extension));
    if (path.isEmpty())
        return;

    WaitCursor wait;
    ExportOutput written;
    try {
        // write returns the bytes together with the names of records the format could not hold
        // exactly.
        written =
            format.write(m_c.document.Tree(), m_c.document.Settings(), m_c.document.TextCodePage());
        // Passwords in clear: owner-only whatever file it replaces, and whole or not at all.
        AtomicFileWriter file(PasswordDocument::NativePath(path),
                              AtomicFileWriter::Permissions::OwnerOnly);
        file.Write(written.bytes.view());
        file.Commit();
    } catch (const StoreError& error) {
        wait.Restore();
        m_c.prompts.Stop(
            m_c.panes.Window(),
            QStringLiteral("Nothing was exported: %1.").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    wait.Restore();
    // These records are reported after the file is written; the file itself is kept.
    if (!written.changed.empty()) {
        QStringList lines{QStringLiteral("The file was written, but %1 record(s) could not be "
                                         "written exactly:")
                              .arg(written.changed.size())};
        // For example, 25 changed records list 20 names and then "... and 5 more".
        constexpr std::size_t kListed = 20;
        for (std::size_t i = 0; i < written.changed.size() && i < kListed; ++i)
            lines << QStringLiteral("    ") + QString::fromStdString(written.changed[i]);
        if (written.changed.size() > kListed)
            lines << QStringLiteral("    ... and %1 more").arg(written.changed.size() - kListed);
        m_c.prompts.Warn(m_c.panes.Window(), lines.join(QLatin1Char('\n')));
    }
    // The status line names the format and the native path. Unlike AfterWriting, this path never
    // opens the file.
    m_c.panes.ShowStatus(
        QStringLiteral("%1 file written to %2").arg(name, QDir::toNativeSeparators(path)));
}

void ExportCommand::AfterWriting(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QString message;
    // Handed to the desktop with no program for it, the workbook would go nowhere, without a
    // word: the desktop's opener only writes to its log.
    if (!m_handlerCheck || !m_handlerCheck(path))
        message = QStringLiteral(
                      "Workbook written to %1 (no program on this desktop opens "
                      "workbooks)")
                      .arg(shown);
    else if (!m_opener || !m_opener(QUrl::fromLocalFile(path)))
        message =
            QStringLiteral("Workbook written to %1 (its program could not be started)").arg(shown);
    else
        message = QStringLiteral("Workbook written to %1 and opened").arg(shown);
    // Kept until the next message: the user may need the time to read the path.
    m_c.panes.ShowStatus(message);
}

}  // namespace quillock
