// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "DialogTestSupport.h"
#include "commands/CommandIds.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "store/TreeOperations.h"

namespace quillock::testing {

// A document and settings of their own in a folder of their own, messages and file choosers
// scripted by `PromptsType` and modal dialogs answered by a ModalDriver: what the tests that
// drive files through commands share, whether the commands run in the whole window
// (ScriptedWindow) or in their handlers alone (ScriptedHandlers). A test class derives from one
// of those next to QObject, starts it in init() and stops it in cleanup().
template <typename PromptsType = ScriptedPrompts>
class ScriptedSession {
  public:
    virtual ~ScriptedSession() = default;

  protected:
    QTemporaryDir m_dir;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<PasswordDocument> m_doc;
    PromptsType* m_prompts = nullptr;
    std::unique_ptr<ModalDriver> m_driver;

    // Runs a command as the user would choose it.
    virtual void RunCommand(int id) = 0;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A clean settings file and a new document; `prepare` sets the document up before anything
    // is made for it.
    void StartSession(const std::function<void(PasswordDocument&)>& prepare) {
        QFile::remove(Path("Quillock.conf"));
        m_settings = std::make_unique<AppSettings>(Path("Quillock.conf"), Path("BVQuillock.ini"));
        m_doc = std::make_unique<PasswordDocument>();
        if (prepare)
            prepare(*m_doc);
        m_driver = std::make_unique<ModalDriver>();
    }

    // False when a modal dialog was left waiting for an answer. What uses the document goes
    // first (`stopUsers`).
    bool StopSession(const std::function<void()>& stopUsers) {
        const bool stuck = m_driver->stuck;
        m_driver.reset();
        stopUsers();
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
        RunCommand(cmd::ID_FILE_OPEN);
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
