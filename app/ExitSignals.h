// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace quillock {

// Turns SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a closed terminal, Ctrl+C) into the
// program's normal way out, run from the event loop: the open file is saved and closed as at
// Exit, instead of the process dying with the edits in memory. The signal handler only writes
// a byte to a socket; everything else happens in `exit`, on the main thread. The desktop
// session's "commit data" request runs `exit` too.
class ExitSignals : public QObject {
  public:
    explicit ExitSignals(std::function<void()> exit);
    ~ExitSignals() override;
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

  private:
    void OnSignal();

    std::function<void()> m_exit;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace quillock
