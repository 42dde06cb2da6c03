// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CQuillockApp.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "app/FileAssociation.h"
#include "document/AppPaths.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/FileLifecycle.h"
#include "frame/IdleTimeout.h"
#include "store/Secrets.h"

namespace quillock {

CQuillockApp::CQuillockApp() : m_settings(std::make_unique<AppSettings>()) {
    // Deciphered files live in this process's memory: a crash must not write them to disk.
    DisableCoreDumps();
}

// The window goes first (it is the last member), then the document it shows.
CQuillockApp::~CQuillockApp() {
    m_mainFrame.reset();
    m_document.reset();
    SetFileCodePage(nullptr);
}

bool CQuillockApp::InitInstance(const QStringList& arguments, bool show) {
    m_settings->LoadTimeoutSettings(m_bTimeoutEnabled, m_nTimeoutMinutes);
    if (!ReadStoreSettings())
        return false;

    // The package puts the desktop entry and the document type in place system-wide; a build
    // registers nothing, and an installed program clears what earlier builds left for the user.
    if (!RunsFromBuildTree())
        CleanUpLeftoverFileAssociations();
    if (!arguments.isEmpty())
        m_commandLinePath = TrimCommandLinePath(arguments.first());

    m_document = std::make_unique<PasswordDocument>(m_store->cipher(), m_store->codePage());
    m_mainFrame = std::make_unique<CMainFrame>(*m_document);
    m_mainFrame->SetAppSettings(m_settings.get());
    // The window keeps the fonts from here on; the preferences change them there.
    m_mainFrame->SetViewFonts(m_settings->ReadFontSetting(setting::kTreeViewFont),
                              m_settings->ReadFontSetting(setting::kListViewFont),
                              m_settings->ReadFontSetting(setting::kNotesViewFont));
    IdleTimeout& idle = m_mainFrame->IdleMonitor();
    idle.SetTimeout(m_bTimeoutEnabled, m_nTimeoutMinutes);
    idle.SetCloseOnLock(m_settings->GetCloseOnLock() != 0);
    // The preference dialog hands its choice to the running monitor; ours follows.
    QObject::connect(&idle, &IdleTimeout::timeoutChanged, m_mainFrame.get(),
                     [this](int enabled, int minutes) {
                         m_bTimeoutEnabled = enabled;
                         m_nTimeoutMinutes = minutes;
                     });
    if (show) {
        m_mainFrame->ShowWindow();
        // Start-up measurements stop the clock at the first shown window and end there.
        if (qEnvironmentVariableIsSet("QUILLOCK_EXIT_WHEN_SHOWN")) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return true;
        }
        // Once the window is up: the file named on the command line behind its password, or
        // else the Open dialog, so a user starts where work starts.
        QTimer::singleShot(0, m_mainFrame.get(), [this] {
            m_mainFrame->FinishStartup();
            m_mainFrame->IdleMonitor().Start();
            for (const QString& problem : m_settings->Problems())
                m_mainFrame->Files().DeferNotice(problem);
            m_mainFrame->Files().ShowDeferredNotices();
            const QString path = TakeCommandLinePath();
            if (path.isEmpty())
                m_mainFrame->Files().OnOpen();
            else
                m_mainFrame->Files().OpenFromCommandLine(path);
        });
    }
    return true;
}

QString CQuillockApp::TakeCommandLinePath() {
    return std::exchange(m_commandLinePath, QString());
}

bool CQuillockApp::ReadStoreSettings() {
    // Written with its default when missing, so the user can see where the key is kept.
    m_settings->FieldKey();
    try {
        m_store = std::make_unique<StoreSettings>(
            SettingsFile::Load(QFile::encodeName(m_settings->SettingsPath()).toStdString()));
    } catch (const std::invalid_argument& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillock"),
                              QStringLiteral("%1\n\nQuillock cannot start.")
                                  .arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
    SetFileCodePage(&m_store->codePage());
    return true;
}

}  // namespace quillock
