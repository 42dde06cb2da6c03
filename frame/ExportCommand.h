#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace quillock {

class CMainFrame;
class CommandRouter;
class PasswordDocument;

// "Export to MS Excel": the open file's records as a spreadsheet workbook (.xlsx), which is
// then opened with the desktop's program for it. The workbook holds the passwords in clear, so
// the user is warned first (until they tick "Do not show again"), picks where it goes, and the
// file is written whole or not at all, readable by its owner only.
class ExportCommand {
  public:
    // Opens a written workbook; false when no program could be started for it.
    using Opener = std::function<bool(const QUrl&)>;

    ExportCommand(CMainFrame& frame, PasswordDocument& document);
    void Register(CommandRouter& router);

    void OnExportExcel();
    // QDesktopServices::openUrl by default; tests put a recorder here.
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

    // Where the save dialog starts: the Documents folder, with the sheet's name as the file's
    // name when it makes one.
    static QString StartPath(const QString& sheetName);

  private:
    // Shows the warning unless the user turned it off; false when the user cancelled.
    bool ConfirmWarning();

    CMainFrame& m_frame;
    PasswordDocument& m_doc;
    Opener m_opener;
};

}  // namespace quillock
