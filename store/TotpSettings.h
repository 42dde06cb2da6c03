// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "store/SecretString.h"

namespace quillock {

// The settings of a time-based one-time code (RFC 6238): the shared secret, the hash, the number
// of digits and the length of a time step. Items keep them as an "otpauth://totp/..." address,
// the form authenticator apps and the other password managers exchange; this class reads and
// writes that form and computes the codes (with liboath). The secret is wiped when the object
// goes, so the object can be moved but not copied.
class TotpSettings {
  public:
    enum class Algorithm { Sha1, Sha256, Sha512 };

    static constexpr int kMinDigits = 6;
    static constexpr int kMaxDigits = 8;
    static constexpr int kDefaultDigits = 6;
    static constexpr unsigned kDefaultPeriod = 30;
    // A step longer than a day is no longer a one-time code anyone could use.
    static constexpr unsigned kMaxPeriod = 86400;

    // Reads an "otpauth://totp/LABEL?secret=BASE32&issuer=..&algorithm=SHA1&digits=6&period=30"
    // address (only `secret` is required), or, when `text` is no address, a bare base32 secret
    // with the usual defaults (SHA1, 6 digits, 30 seconds). Blanks around the text, blanks inside
    // a secret, lower case and missing '=' padding are accepted, as authenticator apps show
    // secrets in groups. Throws std::invalid_argument with a message for the user (never holding
    // the secret) when the text is neither.
    static TotpSettings Parse(std::string_view text);
    // Only the address form; throws the same way.
    static TotpSettings FromUri(std::string_view uri);
    // Only a bare base32 secret, with the defaults.
    static TotpSettings FromBase32Secret(std::string_view secret);
    // True when `text`, without leading blanks, starts with the address scheme "otpauth://".
    static bool LooksLikeUri(std::string_view text) noexcept;

    TotpSettings(TotpSettings&&) noexcept = default;
    TotpSettings& operator=(TotpSettings&&) noexcept = default;

    Algorithm algorithm() const noexcept { return m_algorithm; }
    int digits() const noexcept { return m_digits; }
    unsigned period() const noexcept { return m_period; }
    // The decoded secret, and the address's label and issuer (UTF-8, percent escapes undone).
    const std::string& secret() const noexcept { return m_secret.str(); }
    const std::string& label() const noexcept { return m_label; }
    const std::string& issuer() const noexcept { return m_issuer; }
    void SetLabel(std::string label) { m_label = std::move(label); }

    // The address of these settings, in plain ASCII: the label and issuer percent-encoded, the
    // secret in base32 without padding, and every parameter written out.
    SecretString ToUri() const;

    // The code for the time `now` (seconds since 1970), `digits()` long with leading zeros.
    std::string CodeAt(std::time_t now) const;
    // The seconds from `now` until the next code, 1 to period().
    unsigned SecondsLeftAt(std::time_t now) const noexcept;

    static std::string_view AlgorithmName(Algorithm algorithm) noexcept;

  private:
    TotpSettings() = default;

    Algorithm m_algorithm = Algorithm::Sha1;
    int m_digits = kDefaultDigits;
    unsigned m_period = kDefaultPeriod;
    SecretString m_secret;
    std::string m_label;
    std::string m_issuer;
};

}  // namespace quillock
