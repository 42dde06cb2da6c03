// Parses arbitrary bytes as a sealed password file and, when they name the cheapest key
// derivation, opens them with the password and the hint answer the seeds were sealed with
// ("pw" and "ans"), then reads what opens as a password file. Any other derivation parameters
// are only parsed: deriving with up to gigabytes of memory per input would stall the fuzzer
// without reaching more of the parser.
//
// Checks: a header reported whole says the version this program writes and limits within
// bounds (each, and their product); a refused header costs no derivation; an open never succeeds on bytes whose header does not parse, and what opens seals back
// into bytes that open to the same legacy bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
    const std::string again =
        SealedFile::Seal(opened.legacy.view(), "pw", header.hintQuestion, "ans", header.params);
    if (SealedFile::Open(again, "pw", SealedFile::Secret::Password).legacy.str() !=
        opened.legacy.str())
        __builtin_trap();
    quillock::RecordTree tree;
    quillock::FileSettings settings;
    try {
        quillock::ParsePasswordFile(opened.legacy.view(), "fuzz input", tree, settings, {});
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
    if (header.version != SealedFile::kVersion || !SealedFile::WithinBounds(header.params) ||
        header.params.opsLimit * header.params.memLimit > SealedFile::kMaxWork)
        __builtin_trap();
    if (!(header.params == quillock::SealParams::Cheapest()))
        return 0;
    CheckOpen(bytes, header, "pw", SealedFile::Secret::Password);
    CheckOpen(bytes, header, "ans", SealedFile::Secret::HintAnswer);
    return 0;
}
