#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace quillock {

class CMainFrame;
class CommandRouter;

// The Help menu: the manual, the website and the About box. The manual and the website are
// handed to the desktop's programs for them (the browser, normally).
class HelpCommands {
  public:
    // Opens an address with the desktop's program for it; false when none could be started.
    using Opener = std::function<bool(const QUrl&)>;

    explicit HelpCommands(CMainFrame& frame);
    void Register(CommandRouter& router);

    void OpenHelpFile();
    void OnWebsite();
    void OnAbout();

    // QDesktopServices::openUrl by default; tests put a recorder here.
    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    // The folders the manual is looked for in, in order. By default the program's own folder
    // (a build, or a copy unpacked anywhere) and then the installed data folder; never the
    // working directory, which may be anything.
    void SetManualFolders(QStringList folders) { m_folders = std::move(folders); }
    const QStringList& ManualFolders() const { return m_folders; }

    // The manual's start page inside each folder.
    static QString ManualIndex();
    static QString WebsiteAddress();
    static QStringList DefaultManualFolders();

  private:
    CMainFrame& m_frame;
    Opener m_opener;
    QStringList m_folders;
};

}  // namespace quillock
