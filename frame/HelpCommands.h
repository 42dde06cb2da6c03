// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace quillock {

class CommandRouter;
class Panes;
class Prompts;
class HelpWindow;

// The Help menu: the manual, the website and the About box. The manual is shown in the
// program's own help window, so no browser is needed for it; the website (when the build names
// one) and the manual's links to the web go to the desktop's browser.
class HelpCommands {
  public:
    // Opens an address with the desktop's program for it; false when none could be started.
    using Opener = std::function<bool(const QUrl&)>;

    struct Context {
        Prompts& prompts;
        Panes& panes;  // the window the help window and the About box belong to
    };

    explicit HelpCommands(Context context);
    void Register(CommandRouter& router);

    void OpenHelpFile();
    void OnWebsite();
    void OnAbout();
    // Shows the manual at the heading with the id `anchor` (its start when empty) in the help
    // window; false, after saying where it was looked for, when there is no manual.
    bool ShowManual(const QString& anchor = QString());

    // QDesktopServices::openUrl by default; tests put a recorder here.
    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    // The address the Website command opens; the build's by default. Empty: the manual's page
    // about the project instead.
    void SetWebsiteAddress(QString address) { m_website = std::move(address); }
    const QString& WebsiteAddress() const { return m_website; }
    // The help window once the manual has been shown, else null.
    HelpWindow* Window() const;
    // The folders the manual is looked for in, in order. By default the program's own folder
    // (a build, or a copy unpacked anywhere) and then the installed data folder; never the
    // working directory, which may be anything.
    void SetManualFolders(QStringList folders) { m_folders = std::move(folders); }
    const QStringList& ManualFolders() const { return m_folders; }

    // The manual's start page inside each folder.
    static QString ManualIndex();
    // The id of the manual's heading about the project.
    static QString ProjectAnchor();
    // The address set at build time (the QUILLOCK_WEBSITE option); empty when none was.
    static QString BuildWebsiteAddress();
    static QStringList DefaultManualFolders();

  private:
    // Hands an address to the desktop, and says so when nothing could be started for it.
    void OpenOutside(const QUrl& address);

    Context m_c;
    Opener m_opener;
    QStringList m_folders;
    QString m_website;
    QPointer<HelpWindow> m_window;
};

}  // namespace quillock
