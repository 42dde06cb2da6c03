// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "dialogs/Prompts.h"

namespace quillock {

// The window's prompts as its handlers and panes hold them: every call goes on to the prompts
// in use, which can be exchanged at any time (tests put scripted ones in) without handing the
// handlers anything new.
class ForwardingPrompts : public Prompts {
  public:
    explicit ForwardingPrompts(std::unique_ptr<Prompts> target) : m_target(std::move(target)) {}

    void SetTarget(std::unique_ptr<Prompts> target) { m_target = std::move(target); }
    Prompts& Target() const { return *m_target; }

    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Inform(QWidget* parent, const QString& text) override;
    void Stop(QWidget* parent, const QString& text) override;
    void Warn(QWidget* parent, const QString& text) override;
    bool Warn(QWidget* parent, const QString& text, bool& doNotShowAgain) override;
    void Notice(QWidget* parent, const QString& text, bool& doNotShowAgain) override;
    int AskChoice(QWidget* parent, const QString& text, const QStringList& choices) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& defaultSuffix) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& defaultSuffix,
                         const QString& startPath = QString()) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;

  private:
    std::unique_ptr<Prompts> m_target;
};

}  // namespace quillock
