// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <unordered_map>

#include "commands/CommandState.h"

namespace quillock {

// Connects command IDs to the code that carries them out, and decides whether each may run.
// Parts of the program register handlers for the commands they own; a command nobody handles
// yet stays disabled rather than pretending to work.
class CommandRouter : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<void()>;
    using StateProvider = std::function<CommandState()>;
    // Shows the user why a command stopped halfway.
    using FailureReporter = std::function<void(const QString& message)>;

    explicit CommandRouter(QObject* parent = nullptr) : QObject(parent) {}

    void SetHandler(int id, Handler handler);
    bool HasHandler(int id) const { return m_handlers.count(id) != 0; }
    // Where enabling reads the current state from.
    void SetStateProvider(StateProvider provider) { m_state = std::move(provider); }
    CommandState State() const { return m_state ? m_state() : CommandState{}; }
    void SetFailureReporter(FailureReporter reporter) { m_report = std::move(reporter); }
    // Runs every handler inside it: the window runs each command as one step of the open
    // file's journal, taken back whole when the handler throws.
    using Scope = std::function<void(const Handler& handler)>;
    void SetScope(Scope scope) { m_scope = std::move(scope); }

    // True when a handler exists and the command's enabling rule allows it in the current state.
    bool IsEnabled(int id) const;
    // Runs the command's handler when it is enabled; returns whether it ran. This is the one
    // place every command passes through, so an exception that escapes a handler (memory
    // running out, a length beyond a container's limit, any other failure) ends here as a
    // message to the user, never as a terminated program; the open file stays open, as it
    // was before the command (see SetScope).
    bool Execute(int id);

  signals:
    // The state that enabling depends on may have changed; views of commands re-evaluate.
    void stateChanged();

  private:
    std::unordered_map<int, Handler> m_handlers;
    StateProvider m_state;
    FailureReporter m_report;
    Scope m_scope;
};

}  // namespace quillock
