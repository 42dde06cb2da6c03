#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "commands/CommandIds.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "store/TreeOperations.h"
#include "DialogTestSupport.h"

namespace quillock::testing {

// The whole window on a document and settings of its own in a folder of its own, its messages
// and file choosers scripted by `PromptsType` and its modal dialogs answered by a ModalDriver:
// the fixture of the tests that drive files through the window. A test class derives from it
// next to QObject and calls StartWindow in init() and StopWindow in cleanup().
template <typename PromptsType = ScriptedPrompts>
class ScriptedWindow {
  protected:
    QTemporaryDir m_dir;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<PasswordDocument> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    PromptsType* m_prompts = nullptr;
    std::unique_ptr<ModalDriver> m_driver;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A new window on a clean settings file; `prepare` sets the document up before the window
    // is made for it.
    void StartWindow(const std::function<void(PasswordDocument&)>& prepare = {}) {
        QFile::remove(Path("Quillock.conf"));
        m_settings = std::make_unique<AppSettings>(Path("Quillock.conf"), Path("BVQuillock.ini"));
        m_doc = std::make_unique<PasswordDocument>();
        if (prepare)
            prepare(*m_doc);
        m_frame = std::make_unique<CMainFrame>(*m_doc);
        auto prompts = std::make_unique<PromptsType>();
        m_prompts = prompts.get();
        m_frame->SetPrompts(std::move(prompts));
        m_frame->SetAppSettings(m_settings.get());
        m_driver = std::make_unique<ModalDriver>();
    }

    // Takes the window down; false when a modal dialog was left waiting for an answer.
    bool StopWindow() {
        const bool stuck = m_driver->stuck;
        m_driver.reset();
        m_frame.reset();
        m_doc.reset();
        m_settings.reset();
        return !stuck;
    }

    // Answers the next password prompts, one entry per attempt; an empty entry cancels.
    void AnswerPasswords(const QStringList& passwords) {
        for (const QString& password : passwords) {
            m_driver->WhenOpen<CEnterPasswordDlg>([password](CEnterPasswordDlg* d) {
                if (password.isEmpty()) {
                    ClickCancel(d);
                    return;
                }
                LineEditOf(d, "password")->setText(password);
                ClickOk(d);
            });
        }
    }

    // File > Open on `path`, answering its password prompts with `passwords`.
    void Open(const QString& path, const QStringList& passwords) {
        m_prompts->files << path;
        AnswerPasswords(passwords);
        m_frame->OnCommand(cmd::ID_FILE_OPEN);
    }

    // A new item below the open file's root.
    TreeNode* AddItem(const char* title) {
        PasswordNode item;
        item.title = title;
        item.kind = NodeKind::Item;
        item.icon = kItemIcon;
        return InsertNode(m_doc->Session(), m_doc->Tree().FirstRoot(), item);
    }
};

}  // namespace quillock::testing
