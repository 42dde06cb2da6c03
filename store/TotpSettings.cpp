// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TotpSettings.h"

#include <liboath/oath.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "store/HexDigits.h"
#include "store/Secrets.h"

namespace quillock {

namespace {

constexpr std::string_view kScheme = "otpauth://";

// Line breaks count as blanks here, so trimming and the secret's cleanup both drop them.
bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text) noexcept {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char UpperAscii(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Requires equal lengths and folds case for ASCII letters only; bytes from 0x80 up compare as they
// are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperAscii(x) == UpperAscii(y);
           });
}

// liboath keeps global state that must be set up once before any call.
void InitialiseOath() {
    // call_once marks the flag done only when the lambda returns. If oath_init fails and this
    // throws, the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (::oath_init() != OATH_OK)
            throw std::runtime_error("the one-time code library could not be initialised");
    });
}

// A buffer liboath allocated that held secret bytes: wiped before it is freed.
struct OathBuffer {
    char* data = nullptr;
    std::size_t size = 0;
    // Runs on every way out of the functions that hold one, throws included, so the secret bytes
    // are wiped from liboath's buffer before it is freed.
    ~OathBuffer() {
        WipeBytes(data, size);
        std::free(data);
    }
};

// Appends `text` with its %XX escapes undone ('+' stays as it is: the address form uses %20).
void AppendPercentDecoded(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' is an escape only when HexByteAt reads a byte from the two characters after it;
        // otherwise it is copied as is. "%41" gives 'A', and the loop's own step plus the two
        // skipped characters move past all three.
        const int escaped = text[i] == '%' ? HexByteAt(text, i + 1) : -1;
        if (escaped >= 0) {
            out += static_cast<char>(escaped);
            i += 2;
        } else {
            out += text[i];
        }
    }
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    AppendPercentDecoded(out, text);
    return out;
}

// Every byte except ASCII letters, digits and "-._~" becomes %XX in upper-case hex: a space gives
// "%20", '@' gives "%40", and each byte of a multi-byte character is escaped on its own.
void AppendPercentEncoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
}

// The whole text must be decimal digits that fit an unsigned. "", "+6", "6 " and an overflowing
// value all give nullopt.
std::optional<unsigned> ParseUnsigned(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

bool TotpSettings::LooksLikeUri(std::string_view text) noexcept {
    text = Trimmed(text);
    return text.size() >= kScheme.size() &&
           EqualsIgnoringCase(text.substr(0, kScheme.size()), kScheme);
}

TotpSettings TotpSettings::Parse(std::string_view text) {
    // Anything that does not start with the scheme, blanks aside, is read as a bare base32 secret.
    return LooksLikeUri(text) ? FromUri(text) : FromBase32Secret(text);
}

TotpSettings TotpSettings::FromBase32Secret(std::string_view secret) {
    InitialiseOath();
    // Authenticator apps show secrets in groups of four, in either case, without padding.
    SecretString normalised;
    std::string& text = normalised.mutableStr();
    text.reserve(secret.size() + 8);
    // Drops blanks and hyphens, upper-cases letters, and stops at the first '='. So "jbsw-y3dp=="
    // becomes "JBSWY3DP".
    for (const char c : secret) {
        if (IsBlank(c) || c == '-')
            continue;
        if (c == '=')
            break;
        text += UpperAscii(c);
    }
    if (text.empty())
        throw std::invalid_argument(
            "Give a one-time code secret (base32) or an otpauth:// address.");
    for (const char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7')))
            throw std::invalid_argument(
                "The one-time code secret is not base32: it may hold only the letters A to Z and "
                "the digits 2 to 7.");
    }
    // Eight characters carry five bytes; a group cut short after 1, 3 or 6 characters is no
    // whole number of bytes.
    const std::size_t tail = text.size() % 8;
    if (tail == 1 || tail == 3 || tail == 6)
        throw std::invalid_argument(
            "The one-time code secret is cut short: its length does not fit base32.");
    // Other lengths are padded with '=' to a whole group of eight: ten characters (tail 2) get
    // six, making sixteen.
    if (tail != 0)
        text.append(8 - tail, '=');

    // liboath allocates the decoded bytes; OathBuffer wipes and frees them even when a check below
    // throws.
    OathBuffer decoded;
    if (::oath_base32_decode(text.data(), text.size(), &decoded.data, &decoded.size) != OATH_OK)
        throw std::invalid_argument("The one-time code secret is not valid base32.");
    if (decoded.size == 0)
        throw std::invalid_argument("The one-time code secret is empty.");
    TotpSettings settings;
    settings.m_secret.mutableStr().assign(decoded.data, decoded.size);
    return settings;
}

TotpSettings TotpSettings::FromUri(std::string_view uri) {
    uri = Trimmed(uri);
    if (!LooksLikeUri(uri))
        throw std::invalid_argument("A one-time code address starts with otpauth://.");
    std::string_view rest = uri.substr(kScheme.size());
    const std::size_t slash = rest.find('/');
    const std::string_view type = rest.substr(0, slash);
    if (EqualsIgnoringCase(type, "hotp"))
        throw std::invalid_argument(
            "Counter-based one-time codes (otpauth://hotp) are not supported; only time-based "
            "ones (otpauth://totp).");
    if (!EqualsIgnoringCase(type, "totp"))
        throw std::invalid_argument(
            "The one-time code address is not of the form otpauth://totp/...");
    // With no '/', the label and query are empty, and the address later fails for holding no
    // secret.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    const std::size_t question = rest.find('?');
    // The label is everything before the '?', kept whole; an "issuer:" prefix inside it is not
    // split off.
    const std::string_view label = rest.substr(0, question);
    std::string_view query =
        question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
    // Anything after '#' is a fragment and is not read as parameters.
    if (const std::size_t hash = query.find('#'); hash != std::string_view::npos)
        query = query.substr(0, hash);

    std::optional<TotpSettings> settings;
    std::string issuer;
    std::optional<Algorithm> algorithm;
    std::optional<unsigned> digits;
    std::optional<unsigned> period;
    // Splits pairs on '&', then each pair on its first '='. A pair without '=' has an empty value,
    // and keys other than the five known ones are ignored.
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        const std::string_view key = pair.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        // The first of a repeated parameter counts, as most apps read it.
        if (EqualsIgnoringCase(key, "secret")) {
            // The secret is decoded as soon as it is met, through a SecretString, so a bad secret
            // throws before later parameters are read.
            if (!settings) {
                SecretString decoded;
                AppendPercentDecoded(decoded.mutableStr(), value);
                settings.emplace(FromBase32Secret(decoded.view()));
            }
        } else if (EqualsIgnoringCase(key, "issuer")) {
            // Here the first non-empty issuer counts: an empty first issuer lets a later one take
            // its place.
            if (issuer.empty())
                issuer = PercentDecoded(value);
        } else if (EqualsIgnoringCase(key, "algorithm")) {
            if (algorithm)
                continue;
            const std::string name = PercentDecoded(value);
            if (EqualsIgnoringCase(name, "SHA1"))
                algorithm = Algorithm::Sha1;
            else if (EqualsIgnoringCase(name, "SHA256"))
                algorithm = Algorithm::Sha256;
            else if (EqualsIgnoringCase(name, "SHA512"))
                algorithm = Algorithm::Sha512;
            else
                throw std::invalid_argument(
                    "The one-time code address names an unknown algorithm; it may be SHA1, "
                    "SHA256 or SHA512.");
        } else if (EqualsIgnoringCase(key, "digits")) {
            if (digits)
                continue;
            // The first value is stored before it is checked, so a bad first value throws at once
            // instead of a later value being tried.
            digits = ParseUnsigned(value);
            if (!digits || *digits < static_cast<unsigned>(kMinDigits) ||
                *digits > static_cast<unsigned>(kMaxDigits))
                throw std::invalid_argument("A one-time code has 6 to 8 digits.");
        } else if (EqualsIgnoringCase(key, "period")) {
            if (period)
                continue;
            period = ParseUnsigned(value);
            if (!period || *period < 1 || *period > kMaxPeriod)
                throw std::invalid_argument(
                    "The time step of a one-time code is 1 to 86400 seconds.");
        }
    }
    if (!settings)
        throw std::invalid_argument("The one-time code address holds no secret.");
    // Parameters the address did not give take their defaults: SHA1, and the class's default
    // digits and period.
    settings->m_label = PercentDecoded(label);
    settings->m_issuer = std::move(issuer);
    settings->m_algorithm = algorithm.value_or(Algorithm::Sha1);
    settings->m_digits = static_cast<int>(digits.value_or(kDefaultDigits));
    settings->m_period = period.value_or(kDefaultPeriod);
    return std::move(*settings);
}

std::string_view TotpSettings::AlgorithmName(Algorithm algorithm) noexcept {
    switch (algorithm) {
        case Algorithm::Sha1:
            return "SHA1";
        case Algorithm::Sha256:
            return "SHA256";
        case Algorithm::Sha512:
            return "SHA512";
    }
    // Reached only for a value outside the three enumerators.
    return "SHA1";
}

SecretString TotpSettings::ToUri() const {
    InitialiseOath();
    OathBuffer encoded;
    if (::oath_base32_encode(m_secret.str().data(), m_secret.str().size(), &encoded.data,
                             &encoded.size) != OATH_OK)
        throw std::runtime_error("the one-time code secret could not be written as base32");
    std::string_view base32(encoded.data, encoded.size);
    // Drops the '=' padding, as authenticator apps show secrets; FromBase32Secret adds it back
    // when reading.
    while (!base32.empty() && base32.back() == '=')
        base32.remove_suffix(1);

    SecretString uri;
    std::string& out = uri.mutableStr();
    out.reserve(96 + base32.size() + m_label.size() + m_issuer.size());
    out += "otpauth://totp/";
    AppendPercentEncoded(out, m_label);
    out += "?secret=";
    out += base32;
    if (!m_issuer.empty()) {
        out += "&issuer=";
        AppendPercentEncoded(out, m_issuer);
    }
    // Algorithm, digits and period are always written, defaults included. The label and issuer are
    // percent-encoded, so the address reads back through FromUri.
    out += "&algorithm=";
    out += AlgorithmName(m_algorithm);
    out += "&digits=" + std::to_string(m_digits);
    out += "&period=" + std::to_string(m_period);
    return uri;
}

std::string TotpSettings::CodeAt(std::time_t now) const {
    InitialiseOath();
    // A flags value of 0 leaves liboath on its default, HMAC-SHA1.
    int flags = 0;
    if (m_algorithm == Algorithm::Sha256)
        flags = OATH_TOTP_HMAC_SHA256;
    else if (m_algorithm == Algorithm::Sha512)
        flags = OATH_TOTP_HMAC_SHA512;
    // Room for the most digits plus a terminating NUL, zeroed so the text always ends in one.
    char code[kMaxDigits + 1] = {};
    // The time step is m_period seconds, counted from time 0, which is the fifth argument.
    const int result =
        ::oath_totp_generate2(m_secret.str().data(), m_secret.str().size(), now, m_period, 0,
                              static_cast<unsigned>(m_digits), flags, code);
    if (result != OATH_OK)
        throw std::runtime_error(std::string("a one-time code could not be computed: ") +
                                 ::oath_strerror(result));
    std::string text(code);
    // Wiped after the copy, so the code's digits do not stay in the stack buffer.
    WipeBytes(code, sizeof code);
    return text;
}

unsigned TotpSettings::SecondsLeftAt(std::time_t now) const noexcept {
    // Times before 1970 still count down within their step.
    const long long step = static_cast<long long>(m_period);
    // C++ '%' truncates toward zero, so a time before 1970 gives a negative remainder; adding the
    // step moves it into 0 to step-1. With a 30-second step, now = 65 gives 5, so 25 seconds are
    // left. now = -5 gives -5, then 25, so 5 are left. A time exactly on a boundary gives the full
    // 30.
    long long into = static_cast<long long>(now) % step;
    if (into < 0)
        into += step;
    return static_cast<unsigned>(step - into);
}

}  // namespace quillock
