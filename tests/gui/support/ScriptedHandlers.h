// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "FakePanes.h"
#include "ScriptedSession.h"
#include "commands/CommandRouter.h"
#include "frame/CommandRouting.h"
#include "frame/RecentFileMenu.h"

namespace quillock::testing {

// A ScriptedSession whose commands run in their handlers alone: stand-in panes, a router that
// runs commands as the window does, and the recent-file list kept in the session's settings.
// The test class makes the handlers it tests from these parts and registers them with the
// router once StartHandlers has run.
template <typename PromptsType = ScriptedPrompts>
class ScriptedHandlers : public ScriptedSession<PromptsType> {
  protected:
    FakePanes m_panes;
    std::unique_ptr<PromptsType> m_scripted;
    std::unique_ptr<CommandRouter> m_router;
    std::unique_ptr<QObject> m_menuOwner;
    std::unique_ptr<RecentFileMenu> m_recent;

    void RunCommand(int id) override {
        m_panes.EndEditing();
        m_router->Execute(id);
    }

    void StartHandlers(const std::function<void(PasswordDocument&)>& prepare = {}) {
        this->StartSession(prepare);
        m_panes = FakePanes();
        m_scripted = std::make_unique<PromptsType>();
        this->m_prompts = m_scripted.get();
        m_router = std::make_unique<CommandRouter>();
        RouteCommandsOn(*m_router, *this->m_doc, m_panes, *m_scripted);
        m_menuOwner = std::make_unique<QObject>();
        m_recent =
            std::make_unique<RecentFileMenu>(m_menuOwner.get(), [this](int id) { RunCommand(id); });
        m_recent->SetSettings(this->m_settings.get());
    }

    // Takes the handlers down (`stopHandlers` drops the test's own first); false when a modal
    // dialog was left waiting for an answer.
    bool StopHandlers(const std::function<void()>& stopHandlers) {
        return this->StopSession([&] {
            stopHandlers();
            m_recent.reset();
            m_menuOwner.reset();
            m_router.reset();
            this->m_prompts = nullptr;
            m_scripted.reset();
        });
    }
};

}  // namespace quillock::testing
