// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/CommandRouter.h"

#include "commands/CommandTable.h"

#include <exception>
#include <new>
#include <stdexcept>

namespace quillock {

// An empty handler removes the entry; either way stateChanged lets views recheck enabling.
void CommandRouter::SetHandler(int id, Handler handler) {
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
    emit stateChanged();
}

bool CommandRouter::IsEnabled(int id) const {
    if (!HasHandler(id))
        return false;
    const CommandInfo* info = FindCommand(id);
    // A handler whose id has no table entry is enabled whatever the state.
    return info == nullptr || IsAllowedByRule(info->rule, State());
}

bool CommandRouter::Execute(int id) {
    if (!IsEnabled(id))
        return false;
    // Copy: a handler may replace itself (or others) while it runs.
    const Handler handler = m_handlers.at(id);
    QString failure;
    try {
        // When a scope is set, it is the one that calls the handler.
        if (m_scope)
            m_scope(handler);
        else
            handler();
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral(
            "There was not enough memory to finish the command. Nothing was changed and the "
            "open file is still open; save it, close other programs and try again.");
    } catch (const std::length_error&) {
        failure = QStringLiteral(
            "The command needed more memory than a program can have and was "
            "stopped. Nothing was changed and the open file is still open.");
    } catch (const std::exception& error) {
        failure = QStringLiteral(
                      "The command could not be finished: %1.\n\nNothing was changed and the "
                      "open file is still open.")
                      .arg(QString::fromLocal8Bit(error.what()));
    }
    if (!failure.isEmpty() && m_report)
        m_report(failure);
    // True means the handler ran, even when it failed and the failure was reported; with no
    // reporter set the message is dropped.
    return true;
}

}  // namespace quillock
