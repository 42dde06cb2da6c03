#include "commands/CommandRouter.h"

#include "commands/CommandTable.h"

namespace quillock {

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
    return info == nullptr || IsAllowedByRule(info->rule, State());
}

bool CommandRouter::Execute(int id) {
    if (!IsEnabled(id))
        return false;
    // Copy: a handler may replace itself (or others) while it runs.
    const Handler handler = m_handlers.at(id);
    handler();
    return true;
}

}  // namespace quillock
