// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "ScriptedSession.h"
#include "frame/CMainFrame.h"

namespace quillock::testing {

// A ScriptedSession in the whole window: its commands go through the window's command hook,
// as the user's would. The test class calls StartWindow in init() and StopWindow in cleanup().
template <typename PromptsType = ScriptedPrompts>
class ScriptedWindow : public ScriptedSession<PromptsType> {
  protected:
    std::unique_ptr<CMainFrame> m_frame;

    void RunCommand(int id) override { m_frame->OnCommand(id); }

    // A new window on a clean settings file; `prepare` sets the document up before the window
    // is made for it.
    void StartWindow(const std::function<void(PasswordDocument&)>& prepare = {}) {
        this->StartSession(prepare);
        m_frame = std::make_unique<CMainFrame>(*this->m_doc);
        auto prompts = std::make_unique<PromptsType>();
        this->m_prompts = prompts.get();
        m_frame->SetPrompts(std::move(prompts));
        m_frame->SetAppSettings(this->m_settings.get());
    }

    // Takes the window down; false when a modal dialog was left waiting for an answer.
    bool StopWindow() {
        return this->StopSession([this] { m_frame.reset(); });
    }
};

}  // namespace quillock::testing
