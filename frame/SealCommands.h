// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QAction;
class QLabel;
class QStatusBar;

namespace quillock {

class AppSettings;
class CommandRouter;
class FileLifecycle;
class Panes;
class PasswordDocument;
class Prompts;

// The window's side of sealed files: the checked command that seals the open file at its next
// save (or, after a warning, stores it in the legacy format again), the status-bar pane that
// names the open file's format, the choice of format for new files, and the note on what the
// legacy format leaves open.
class SealCommands : public QObject {
  public:
    struct Context {
        PasswordDocument& document;
        std::function<AppSettings*()> settings;  // null: new files are sealed, notes always shown
        Prompts& prompts;
        FileLifecycle& files;  // changes the hint and the master password
        Panes& panes;
        QStatusBar* statusBar;  // takes the pane that names the format (null: none)
        QAction* sealAction;    // the checked command (null: none)
    };

    explicit SealCommands(Context context);
    ~SealCommands() override;
    SealCommands(const SealCommands&) = delete;
    SealCommands& operator=(const SealCommands&) = delete;

    void Register(CommandRouter& router);

    // Whether new files are sealed ("Store"/"SealNewFiles"; on without settings).
    bool SealNewFiles() const;
    // After the user opened a file: when it is a legacy file, tells once per file and run what
    // that format protects and what it does not, and how to seal it, unless the user asked not
    // to be told again.
    void NoticeIfLegacy();

    void OnSealFile();
    // Seals the open legacy file for a text it cannot hold, as the Seal command does; true when
    // the file is sealed afterwards.
    bool SealForText();

  private:
    // Seals the open legacy file, once its hint answer is strong enough, and offers to change
    // its master password, which earlier copies give away.
    void SealLegacyFile();
    // Seals or unseals the open file, telling the user of a text the new format cannot hold.
    void ChangeFormat(bool sealed);
    // The check mark and the status-bar pane follow the open file's format.
    void ShowFormat();

    Context m_c;
    QPointer<QLabel> m_formatPane;
    QSet<QString> m_noticed;
};

}  // namespace quillock
