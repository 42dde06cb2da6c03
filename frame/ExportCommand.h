// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

#include <QString>
#include <QUrl>

#include <functional>

namespace quillock {

class AppSettings;
class CommandRouter;
class Panes;
class PasswordDocument;
class Prompts;
struct InterchangeFormat;

// "Export to MS Excel": the open file's records as a spreadsheet workbook (.xlsx). The workbook
// holds the passwords in clear, so the user is warned first (until they tick "Do not show
// again"), picks where it goes, and the file is written whole or not at all, readable by its
// owner only. The status bar then says where it went, and it is opened when the desktop has a
// program for workbooks. The exports to the formats of the store's table that it writes (KeePass
// 2 XML, CSV, JSON) go the same way: warned, written whole, owner-only, with a warning that names
// the records the format could not hold exactly.
class ExportCommand {
  public:
    // Opens a written workbook; false when no program could be started for it.
    using Opener = std::function<bool(const QUrl&)>;
    // Whether the desktop has a program for the file at a path.
    using HandlerCheck = std::function<bool(const QString&)>;

    struct Context {
        PasswordDocument& document;
        std::function<AppSettings*()> settings;  // null: the warning shows every time
        Prompts& prompts;
        Panes& panes;
    };

    explicit ExportCommand(Context context);
    void Register(CommandRouter& router);

    void OnExportExcel();
    void OnExportFormat(const InterchangeFormat& format);
    // QDesktopServices::openUrl by default; tests put a recorder here.
    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    // DesktopHandlers::CanOpen by default; tests say yes or no here.
    void SetHandlerCheck(HandlerCheck check) { m_handlerCheck = std::move(check); }

    // Where the save dialog starts: the Documents folder, with the sheet's name as the file's
    // name when it makes one.
    static QString StartPath(const QString& sheetName,
                             const QString& extension = QStringLiteral("xlsx"));
    // The sheet's name as a file name that every file system takes, without the extension:
    // characters that some refuse become '_', dots do not come in pairs, and none is left at
    // either end (a trailing one would double the extension's, a leading one hide the file).
    // Empty when nothing is left.
    static QString SafeFileName(const QString& sheetName);

  private:
    // Shows the warning unless the user turned it off; false when the user cancelled.
    bool ConfirmWarning(const QString& text);
    // Opens the written workbook if the desktop can, and says on the status bar where it is.
    void AfterWriting(const QString& path);

    Context m_c;
    Opener m_opener;
    HandlerCheck m_handlerCheck;
};

}  // namespace quillock
