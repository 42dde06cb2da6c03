// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

#include "widgets/ClipboardTimer.h"

namespace quillock {

// Puts secrets on the clipboard and takes them off again. Copied text is marked for clipboard
// managers as a password (the "x-kde-passwordManagerHint" format holding "secret"), so those
// that honour the mark keep no history of it; after the clear delay the clipboard is emptied if
// it still holds what was copied. When the user has copied something else meanwhile, that is
// left alone. The main window owns one service and hands it to every command that copies.
class ClipboardService : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kSecretHintFormat = "x-kde-passwordManagerHint";
    static constexpr const char* kSecretHint = "secret";
    static constexpr std::chrono::seconds kDefaultClearDelay{10};

    // Without a timer the service waits on a QTimer.
    explicit ClipboardService(std::unique_ptr<ClipboardTimer> timer = nullptr,
                              QObject* parent = nullptr);
    // A secret still waiting to be cleared is cleared now: it must not outlive the program in a
    // clipboard manager that takes over the clipboard at exit.
    ~ClipboardService() override;

    // How long a copied secret stays on the clipboard; zero keeps it until something else is
    // copied. A negative delay counts as zero. Applies to later copies.
    void SetClearDelay(std::chrono::seconds delay);
    std::chrono::seconds clearDelay() const { return m_clearDelay; }

    // Puts `text` on the clipboard, marked as a secret, and starts the clear delay (replacing
    // the one of an earlier copy). Empty text changes nothing.
    void Copy(const QString& text);

    // A copied secret is waiting to be cleared.
    bool isClearPending() const { return !m_copiedDigest.isEmpty(); }

  signals:
    // The clipboard was emptied because the delay of a copied secret ran out.
    void cleared();

  private:
    void OnDelayOver();
    bool ClipboardHoldsCopiedText() const;

    std::unique_ptr<ClipboardTimer> m_timer;
    std::chrono::seconds m_clearDelay = kDefaultClearDelay;
    // A digest of the copied text, not the text itself, so the secret is not kept here longer
    // than the clipboard keeps it. Empty while nothing waits to be cleared.
    QByteArray m_copiedDigest;
};

}  // namespace quillock
