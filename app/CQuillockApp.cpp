#include "app/CQuillockApp.h"

#include <QMessageBox>
#include <QTimer>

#include "app/AppPaths.h"
#include "app/FileAssociation.h"
#include "frame/CMainFrame.h"
#include "frame/FileLifecycle.h"

namespace quillock {

CQuillockApp* CQuillockApp::s_instance = nullptr;

CQuillockApp::CQuillockApp() : m_settings(std::make_unique<AppSettings>()) {
    s_instance = this;
}

CQuillockApp::~CQuillockApp() {
    m_mainFrame.reset();
    if (s_instance == this)
        s_instance = nullptr;
}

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
    m_mainFrame->SetRecentFiles(m_settings->RecentFiles());
    if (show)
        m_mainFrame->showMaximized();
    return true;
}

QString CQuillockApp::TakeCommandLinePath() {
    return std::exchange(m_commandLinePath, QString());
}

void CQuillockApp::AddToRecentFileList(const QString& path) {
    if (path.isEmpty())
        return;
    m_settings->AddToRecentFileList(path);
    if (m_mainFrame)
        m_mainFrame->SetRecentFiles(m_settings->RecentFiles());
}

}  // namespace quillock
