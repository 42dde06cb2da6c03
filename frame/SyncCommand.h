// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

#include <QString>
#include <QStringList>

#include <functional>

namespace quillock {

class AppSettings;
class CommandRouter;
class Panes;
class Prompts;
class FileLifecycle;
class PasswordDocument;

// Synchronize: starts the synchronisation program the user set ("Sync"/"Command"), then saves
// the open file and reads it back without the master password, so changes the program made to
// it show. The program runs on its own; nothing waits for it.
class SyncCommand {
  public:
    // Starts a program detached; false when it could not be started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    struct Context {
        PasswordDocument& document;
        std::function<AppSettings*()> settings;  // null: no program is set
        Prompts& prompts;
        FileLifecycle& files;  // reads the open file back
        Panes& panes;
    };

    explicit SyncCommand(Context context);
    void Register(CommandRouter& router);

    void OnSynchronize();
    // Starts the configured program, if any. False only when one is set and failed to start.
    bool LaunchDeviceSync();

    // QProcess::startDetached by default.
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

    // Splits a command setting into program and arguments ("" and {} for a blank one). Double
    // quotes group words as on a command line; no shell ever sees the text.
    static QStringList SplitCommand(const QString& command);

  private:
    Context m_c;
    Launcher m_launcher;
};

}  // namespace quillock
