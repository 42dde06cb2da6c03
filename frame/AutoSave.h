// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace quillock {

class AppSettings;
class PasswordDocument;
class Prompts;

// Saves the open file after every completed change when "Save after every change" is on, so
// that no edit lives only in memory. Changes that come in a burst are saved once; no save runs
// while an editor or a dialog is open (it waits for them); a file that cannot be written
// automatically (read-only, changed on disk by someone else, a write that fails) stays marked
// as changed, and the user is told once until a save succeeds again.
class AutoSave : public QObject {
  public:
    struct Context {
        PasswordDocument& document;
        std::function<AppSettings*()> settings;  // null: saving after every change is off
        Prompts& prompts;
        QWidget* parent;                // of the messages
        std::function<bool()> editing;  // an in-place editor or a dialog is open
    };
    static constexpr int kDelayMs = 400;

    explicit AutoSave(Context context);
    // Saves now when a save is due (tests, and the timer).
    void SaveIfDue();
    bool Pending() const { return m_timer.isActive(); }

  private:
    bool Enabled() const;
    void Schedule();
    void Report(const QString& message);

    Context m_c;
    QTimer m_timer;
    bool m_reported = false;
};

}  // namespace quillock
