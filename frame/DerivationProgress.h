// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace quillock {

// Runs a sealed file's key derivation on a thread of its own while the window stays alive: after
// a moment a progress window says what is going on and offers Cancel.
class DerivationProgress {
  public:
    // Makes Run the store's derivation runner (SealedFile::SetDerivationRunner), its window over
    // `parent` while that lives.
    static void Install(QWidget* parent);

    // Runs `derive` and waits for it; false when the user cancelled first (the derivation then
    // finishes on its own, unseen).
    static bool Run(QWidget* parent, std::function<void()> derive);
};

}  // namespace quillock
