// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "document/AppSettings.h"
#include "store/StoreSettings.h"

namespace quillock {

class CMainFrame;
class PasswordDocument;

// The application: owns the user's settings, the open document and the main window, and runs
// start-up.
class CQuillockApp {
  public:
    CQuillockApp();
    ~CQuillockApp();
    CQuillockApp(const CQuillockApp&) = delete;
    CQuillockApp& operator=(const CQuillockApp&) = delete;

    // Reads the settings, registers the file types, creates the main window and shows it
    // maximised. `arguments` are the program's arguments without the program name; the first one
    // names a file to open once the window exists. Returns false when the program cannot start.
    bool InitInstance(const QStringList& arguments, bool show = true);

    AppSettings& Settings() { return *m_settings; }
    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    PasswordDocument* Document() const { return m_document.get(); }

    // The file named on the command line, not opened yet; emptied once it has been taken.
    QString TakeCommandLinePath();

    // The idle timeout.
    int m_bTimeoutEnabled = 1;
    int m_nTimeoutMinutes = 5;

  private:
    // The cipher and the code page of the settings; false, after telling the user, when the
    // settings hold a value that cannot be used.
    bool ReadStoreSettings();

    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<StoreSettings> m_store;
    std::unique_ptr<PasswordDocument> m_document;
    std::unique_ptr<CMainFrame> m_mainFrame;
    QString m_commandLinePath;
};

}  // namespace quillock
