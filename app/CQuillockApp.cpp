#include "app/CQuillockApp.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/AppPaths.h"
#include "app/FileAssociation.h"
#include "frame/CMainFrame.h"
#include "frame/FileLifecycle.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"

namespace quillock {

CQuillockApp::CQuillockApp() : m_settings(std::make_unique<AppSettings>()) {}

// The window goes first: it is the last member.
CQuillockApp::~CQuillockApp() = default;

bool CQuillockApp::InitInstance(const QStringList& arguments, bool show) {
    m_lfListView = m_settings->ReadFontSetting("ListViewFont");
    m_lfTreeView = m_settings->ReadFontSetting("TreeViewFont");
    m_lfNotesView = m_settings->ReadFontSetting("NotesViewFont");
    m_settings->LoadTimeoutSettings(m_bTimeoutEnabled, m_nTimeoutMinutes);

    try {
        m_cipher = std::make_unique<FieldCipher>(m_settings->FieldKey().toStdString());
    } catch (const std::invalid_argument&) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillock"),
                              QStringLiteral("The field key in the settings (Store/FieldKey) must "
                                             "have 1 to 72 characters. Quillock cannot start."));
        return false;
    }

    RegisterFileAssociations();
    if (!arguments.isEmpty())
        m_commandLinePath = TrimCommandLinePath(arguments.first());

    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->SetCipher(m_cipher.get());
    m_mainFrame->SetAppSettings(m_settings.get());
    ApplyViewFonts();
    if (show) {
        m_mainFrame->showMaximized();
        // Start-up measurements stop the clock at the first shown window and end there.
        if (qEnvironmentVariableIsSet("QUILLOCK_EXIT_WHEN_SHOWN")) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return true;
        }
        // Once the window is up: the file named on the command line behind its password, or
        // else the Open dialog, so a user starts where work starts.
        QTimer::singleShot(0, m_mainFrame.get(), [this] {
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

void CQuillockApp::ApplyViewFonts() {
    m_mainFrame->GetTreeView()->SetTreeFont(m_lfTreeView);
    m_mainFrame->GetListView()->SetListFont(m_lfListView);
    m_mainFrame->GetNotesView()->SetNotesFont(m_lfNotesView);
}

}  // namespace quillock
