// SPDX-License-Identifier: GPL-3.0-or-later
// Parses arbitrary bytes as a sealed password file and, when they name the cheapest key
// derivation, opens them with the password and the hint answer the seeds were sealed with
// ("pw" and "ans"), then reads what opens as a password file. Any other derivation parameters
// are only parsed: deriving with up to gigabytes of memory per input would stall the fuzzer
// without reaching more of the parser.
//
// Checks: a header reported whole says a version this program reads and limits within bounds
// (each, and their product); a refused header costs no derivation; an open never succeeds on
// bytes whose header does not parse; what opens seals back into bytes that open to the same
// legacy bytes and record stamps; and the read of what opens, stamps and text conversion of an
// older version included, ends in records or a StoreError, never in a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "store/PasswordFile.h"
#include "store/SealedFile.h"
#include "store/StoreError.h"

namespace {

using quillock::SealedFile;

void CheckOpen(std::string_view bytes, const SealedFile::Header& header, const char* secret,
               SealedFile::Secret which) {
    SealedFile::Opened opened = SealedFile::Open(bytes, secret, which);
    if (opened.status != SealedFile::Status::Opened) {
        if (!opened.legacy.empty())
            __builtin_trap();
        return;
    }
    // A current file always has its stamp table; an older one has none.
    if (opened.stamps.has_value() != (opened.version >= 2) || opened.utf8Text != header.utf8Text)
        __builtin_trap();
    const std::vector<quillock::RecordStamp> stamps = opened.stamps.value_or(
        std::vector<quillock::RecordStamp>{});
    const std::string again = SealedFile::Seal(opened.legacy.view(), "pw", header.hintQuestion,
                                               "ans", header.params, {}, nullptr, stamps);
    const SealedFile::Opened reopened = SealedFile::Open(again, "pw", SealedFile::Secret::Password);
    if (reopened.legacy.str() != opened.legacy.str() || reopened.stamps != stamps)
        __builtin_trap();
    // The whole read, through the store's own unlocking, with the stamps set on the records.
    quillock::RecordTree tree;
    quillock::FileSettings settings;
    try {
        quillock::ParsePasswordFile(
            bytes, "fuzz input", tree, settings, {},
            [secret, which](const quillock::SealedPromptState& state)
                -> std::optional<quillock::SealedEntry> {
                if (state.failedAttempts > 0)
                    return std::nullopt;
                return quillock::SealedEntry{quillock::SecretString(secret),
                                             which == SealedFile::Secret::HintAnswer};
            });
        if (opened.stamps && tree.Count() != opened.stamps->size())
            __builtin_trap();
    } catch (const quillock::StoreError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SealedFile::Header header;
    const SealedFile::Status status = SealedFile::ReadHeader(bytes, header);
    if (status == SealedFile::Status::NewerVersion && header.version <= SealedFile::kVersion)
        __builtin_trap();
    if (status != SealedFile::Status::Opened) {
        // A refused header costs no key derivation, whatever it asks for.
        const std::uint64_t before = SealedFile::Derivations(SealedFile::Secret::Password);
        if (SealedFile::Open(bytes, "pw", SealedFile::Secret::Password).status ==
            SealedFile::Status::Opened)
            __builtin_trap();
        if (SealedFile::Derivations(SealedFile::Secret::Password) != before)
            __builtin_trap();
        return 0;
    }
    if (header.version < 1 || header.version > SealedFile::kVersion ||
        !SealedFile::WithinBounds(header.params) ||
        header.params.opsLimit * header.params.memLimit > SealedFile::kMaxWork)
        __builtin_trap();
    if (!(header.params == quillock::SealParams::Cheapest()))
        return 0;
    CheckOpen(bytes, header, "pw", SealedFile::Secret::Password);
    CheckOpen(bytes, header, "ans", SealedFile::Secret::HintAnswer);
    return 0;
}
