// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/RecordStamp.h"
#include "store/SecretString.h"

namespace quillock {

class SealKeyCache;

// How hard a key is to derive from a password (Argon2id): passes over the memory, and the memory
// in bytes. A sealed file stores the values it was sealed with, so they can be raised later
// without making older files unreadable.
struct SealParams {
    std::uint64_t opsLimit = 3;
    std::uint64_t memLimit = std::uint64_t{128} << 20;

    // The values new files get: about half a second per derivation on a small desktop machine.
    static SealParams Standard() { return {}; }
    // The cheapest values the derivation accepts. For tests only: a file sealed with them falls
    // to a guessing attack in no time.
    static SealParams Cheapest();

    bool operator==(const SealParams&) const = default;
};

// A password file wrapped in an authenticated container. The legacy format enciphers its texts
// with a key every copy of the program holds, so it hides nothing from someone who has the file;
// a sealed file holds those same bytes enciphered with a random file key. The file key is stored
// wrapped under a key derived from the master password and, when the file has a hint answer,
// once more under a key derived from the answer, so hint recovery keeps working. The hint
// question stays readable: it is shown before any secret is typed.
//
// Layout (numbers little-endian):
//   "QLKSEAL\0", version (4 bytes), opsLimit (8), memLimit (8), text encoding (1: 1 UTF-8),
//   hint question length (4) and bytes (in the text encoding), payload byte count (8),
//   slot count (1), per slot: which secret (1: 0 password, 1 hint answer), salt (16),
//     nonce (24), the wrapped file key (32 + 16),
//   then the payload in segments of kSegmentSize (the last one shorter; one empty segment
//   for no bytes), each a secret stream of its own under a key derived from the file key and
//   the segment's number: the stream's header (24), then its bytes in chunks of kChunkSize
//   (each enciphered chunk kChunkSize + 17 bytes), the last one, possibly shorter or empty,
//   tagged final. Each segment's first chunk carries everything before the first segment as
//   additional data, so a change anywhere in the file is detected; the file's size follows from
//   the byte count, so a cut or an addition is too. Independent segments let a large file be
//   enciphered and deciphered on all cores at once.
//
// The payload: the legacy byte count (8) and the bytes of a legacy file (texts in the text
// encoding, otherwise exactly as the legacy format has them), then the stamp count (4) and one
// stamp per record in the legacy file's record order (kStampSize bytes each: the id (16),
// created, changed and base (8 each, signed)). The count must equal the legacy file's record
// count.
//
// Version 1 files had no text encoding (their texts, the question included, are in the code page
// of the program's settings), and their payload is the legacy bytes alone, without stamps. They
// are read still; every seal writes the current version.
class SealedFile {
  public:
    static constexpr std::string_view kMagic{"QLKSEAL\0", 8};
    static constexpr std::uint32_t kVersion = 2;
    // The text encoding of files of this version: UTF-8.
    static constexpr std::uint8_t kUtf8Text = 1;
    static constexpr std::size_t kStampSize = 16 + 3 * 8;
    static constexpr std::size_t kChunkSize = std::size_t{64} << 10;
    static constexpr std::size_t kSegmentSize = std::size_t{4} << 20;
    // The most legacy bytes a file may claim to hold: more than any input the store reads.
    static constexpr std::uint64_t kMaxPlainSize = std::uint64_t{1} << 32;

    enum class Secret { Password, HintAnswer };

    enum class Status {
        Opened,        // the secret unwrapped the file key and every chunk checked out
        WrongSecret,   // the secret did not unwrap the file key (or that copy is damaged)
        NoHintAnswer,  // asked to open with a hint answer, but the file stores no copy for one
        Damaged,       // the bytes are not a whole, unchanged sealed file
        NewerVersion,  // the file was sealed by a newer program; `version` says which
    };

    // What can be read without a secret.
    struct Header {
        std::uint32_t version = 0;
        SealParams params;
        // In the file's text encoding (see utf8Text).
        std::string hintQuestion;
        bool hasHintAnswer = false;
        // Whether the texts are UTF-8; version 1 files keep the code page of the settings.
        bool utf8Text = false;
        // Why a header was found Damaged, when more can be said than that.
        std::string problem;
    };

    struct Opened {
        Status status = Status::Damaged;
        std::uint32_t version = 0;
        // The legacy bytes, when Opened.
        SecretString legacy;
        // Whether the texts are UTF-8 (see Header).
        bool utf8Text = false;
        // One stamp per record of `legacy`, in its order; none for a version 1 file.
        std::optional<std::vector<RecordStamp>> stamps;
    };

    // Fills a buffer with random bytes: the system's generator, or a fixed one for a
    // known-answer test.
    using RandomFill = std::function<void(unsigned char* buffer, std::size_t size)>;

    // Whether the bytes start with the sealed file's magic.
    static bool IsSealed(std::string_view bytes) noexcept;

    // Reads what precedes the secrets. Returns Opened when the header is whole, else Damaged or
    // NewerVersion (with `header.version` set).
    static Status ReadHeader(std::string_view bytes, Header& header);

    // Seals `legacy` with `stamps` (one per record of `legacy`, in its order). Texts, the
    // question's included, are taken to be UTF-8. An empty `answer` stores no second copy of the
    // file key. With `keys`, a
    // secret whose key is kept there for `params` is wrapped with that key and its salt instead
    // of a new derivation; a key derived here is kept there (and an answer's key is dropped from
    // it when there is no answer). The file key and the nonces are new either way. Throws
    // std::runtime_error when the key derivation cannot get its memory, std::invalid_argument
    // for parameters outside what a reader takes, std::length_error for a question or legacy
    // bytes longer than a reader takes.
    static std::string Seal(std::string_view legacy, std::string_view password,
                            std::string_view question, std::string_view answer,
                            const SealParams& params = SealParams::Standard(),
                            const RandomFill& random = {}, SealKeyCache* keys = nullptr,
                            const std::vector<RecordStamp>& stamps = {});

    // Seals legacy bytes that are handed over in pieces as they are made, and hands the sealed
    // bytes on to a sink in pieces likewise: the header at once, then a batch of segments (one
    // per core) each time enough bytes came in, so a large file is never held whole, plain or
    // sealed, and the disk can take a batch while the next is made. The bytes are those Seal
    // makes. Not for use from several threads at once.
    class Writer {
      public:
        using Sink = std::function<void(std::string_view piece)>;

        // Derives or finds the keys (as Seal does) and hands the header to `sink`. `legacySize`
        // is how many legacy bytes will come, `stampCount` how many stamps after them. Throws as
        // Seal does.
        Writer(Sink sink, std::uint64_t legacySize, std::string_view password,
               std::string_view question, std::string_view answer,
               const SealParams& params = SealParams::Standard(), const RandomFill& random = {},
               SealKeyCache* keys = nullptr, std::size_t stampCount = 0);
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        // Wipes the file key and the legacy bytes not yet sealed.
        ~Writer();

        // Takes the next legacy bytes. Throws std::length_error past `legacySize`, and whatever
        // the sink throws.
        void Write(std::string_view piece);
        // Takes the next record's stamp, once all legacy bytes came. Throws std::length_error
        // before that or past `stampCount`.
        void WriteStamp(const RecordStamp& stamp);
        // Seals what is left. Throws std::length_error when fewer bytes or stamps came than
        // announced.
        void Finish();

      private:
        // Takes the next payload bytes.
        void Append(std::string_view piece);
        // Seals the segments of `plain`, which start with segment m_nextSegment, and hands them
        // to the sink.
        void SealSegments(std::string_view plain, std::size_t count);

        Sink m_sink;
        std::uint64_t m_legacySize;
        std::size_t m_stampCount;
        std::uint64_t m_legacyTaken = 0;
        std::size_t m_stampsTaken = 0;
        std::uint64_t m_plainSize;
        std::uint64_t m_taken = 0;
        RandomFill m_fill;
        std::string m_additional;
        unsigned char m_fileKey[32];
        std::size_t m_batch;
        std::size_t m_nextSegment = 0;
        std::string m_plain;
        std::string m_sealed;
    };

    // Opens a sealed file with the master password or the hint answer. With `keys`, a key kept
    // there for the same secret, parameters and salt is used instead of a new derivation, and
    // the key that opened the file is kept there for the next seal. Throws std::runtime_error
    // when the key derivation cannot get its memory.
    static Opened Open(std::string_view bytes, std::string_view secret, Secret which,
                       SealKeyCache* keys = nullptr);

    // Thrown when the program's DerivationRunner reports that the user cancelled a key derivation.
    class Cancelled : public std::runtime_error {
      public:
        Cancelled() : std::runtime_error("the key derivation was cancelled") {}
    };

    // Runs one key derivation, which takes up to a few seconds: a program with a window runs
    // `derive` on a thread of its own and shows progress meanwhile. `derive` owns everything it
    // works on, so it may go on after the runner returned. Returns false when the user
    // cancelled; the derivation's result is then not used, and the call that needed it throws
    // Cancelled. Without a runner (the companion), derivations run where they are asked for.
    using DerivationRunner = std::function<bool(std::function<void()> derive)>;
    static void SetDerivationRunner(DerivationRunner runner);

    // How many keys this process has derived from secrets of the kind `which` so far. A
    // difference of two readings tells whether a seal or an open derived a key or reused one.
    static std::uint64_t Derivations(Secret which) noexcept;

    // The most a file may ask of the derivation: what this program writes (SealParams::Standard)
    // with a margin for a later version that raises it. Anything beyond is refused as damage (or
    // an attempt to tie up the machine for hours) before any derivation: memory and passes each,
    // and the product of the two, which is what the time of one attempt follows.
    static constexpr std::uint64_t kMaxMemLimit = std::uint64_t{1} << 30;
    static constexpr std::uint64_t kMaxOpsLimit = 12;
    static constexpr std::uint64_t kMaxWork = 8 * 3 * (std::uint64_t{128} << 20);
    // Whether a file may ask for `params`; when not, `why` (if given) says what is too much.
    static bool WithinBounds(const SealParams& params, std::string* why = nullptr);
};

}  // namespace quillock
