// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ClipboardService.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <limits>

#include "widgets/ClipboardTimer.h"

namespace quillock {
namespace {

// SHA-256 of the UTF-8 text; the digest is only ever compared for equality.
QByteArray Digest(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

// The longest wait a timer can take; longer delays wait this long.
constexpr std::chrono::milliseconds kLongestWait{std::numeric_limits<int>::max()};

}  // namespace

ClipboardService::ClipboardService(std::unique_ptr<ClipboardTimer> timer, QObject* parent)
    : QObject(parent), m_timer(timer ? std::move(timer) : std::make_unique<QtClipboardTimer>()) {}

ClipboardService::~ClipboardService() {
    // The timer is stopped first so its callback cannot run during destruction. The clipboard is
    // cleared only if it still holds the copied text.
    m_timer->Stop();
    if (isClearPending() && ClipboardHoldsCopiedText())
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void ClipboardService::SetClearDelay(std::chrono::seconds delay) {
    // Negative delays are clamped to zero.
    m_clearDelay = std::max(delay, std::chrono::seconds::zero());
}

void ClipboardService::Copy(const QString& text) {
    if (text.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(kSecretHintFormat), QByteArray(kSecretHint));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);

    // The earlier copy's timer and digest are dropped before the zero-delay return, so an older
    // pending clear cannot wipe this copy.
    m_timer->Stop();
    m_copiedDigest.clear();
    if (m_clearDelay == std::chrono::seconds::zero())
        return;
    m_copiedDigest = Digest(text);
    // The timer takes an int count of milliseconds, so longer delays are capped at INT_MAX ms,
    // about 24.8 days.
    const auto wait = std::min<std::chrono::milliseconds>(m_clearDelay, kLongestWait);
    m_timer->Start(wait, [this] { OnDelayOver(); });
}

bool ClipboardService::ClipboardHoldsCopiedText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // No data or no text on the clipboard counts as not ours.
    return data != nullptr && data->hasText() && Digest(data->text()) == m_copiedDigest;
}

void ClipboardService::OnDelayOver() {
    const bool ours = ClipboardHoldsCopiedText();
    // Cleared in either case, so isClearPending() turns false. The cleared() signal is emitted
    // only when the clipboard was actually emptied.
    m_copiedDigest.clear();
    if (!ours)
        return;
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    emit cleared();
}

}  // namespace quillock
