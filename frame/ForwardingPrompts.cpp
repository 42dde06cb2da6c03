// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ForwardingPrompts.h"

namespace quillock {

// Each method reads m_target at the moment it is called, so a target put in with SetTarget answers
// the very next prompt, even for a handler that kept a reference to this object from the start;
// the answer is handed back unchanged.
bool ForwardingPrompts::AskYesNo(QWidget* parent, const QString& text) {
    return m_target->AskYesNo(parent, text);
}

void ForwardingPrompts::Inform(QWidget* parent, const QString& text) {
    m_target->Inform(parent, text);
}

void ForwardingPrompts::Stop(QWidget* parent, const QString& text) {
    m_target->Stop(parent, text);
}

void ForwardingPrompts::Warn(QWidget* parent, const QString& text) {
    m_target->Warn(parent, text);
}

// doNotShowAgain is passed by reference, so the target sets the caller's own flag directly, and
// the returned bool is the target's answer as it stands.
bool ForwardingPrompts::Warn(QWidget* parent, const QString& text, bool& doNotShowAgain) {
    return m_target->Warn(parent, text, doNotShowAgain);
}

void ForwardingPrompts::Notice(QWidget* parent, const QString& text, bool& doNotShowAgain) {
    m_target->Notice(parent, text, doNotShowAgain);
}

int ForwardingPrompts::AskChoice(QWidget* parent, const QString& text, const QStringList& choices) {
    return m_target->AskChoice(parent, text, choices);
}

QString ForwardingPrompts::OpenFileName(QWidget* parent, const QString& caption,
                                        const QString& filter, const QString& defaultSuffix) {
    return m_target->OpenFileName(parent, caption, filter, defaultSuffix);
}

// startPath is handed on exactly as the caller gave it, including the header's default when the
// caller left it out.
QString ForwardingPrompts::SaveFileName(QWidget* parent, const QString& caption,
                                        const QString& filter, const QString& defaultSuffix,
                                        const QString& startPath) {
    return m_target->SaveFileName(parent, caption, filter, defaultSuffix, startPath);
}

// An empty optional here means the target returned one; this layer adds no fallback font or color
// of its own.
std::optional<QFont> ForwardingPrompts::ChooseFont(QWidget* parent, const QFont& initial) {
    return m_target->ChooseFont(parent, initial);
}

std::optional<QColor> ForwardingPrompts::ChooseColor(QWidget* parent, const QColor& initial) {
    return m_target->ChooseColor(parent, initial);
}

}  // namespace quillock
