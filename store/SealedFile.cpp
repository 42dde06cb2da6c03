// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SealedFile.h"

#include <sodium.h>

#include "store/SealKeyCache.h"
#include "store/Secrets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace quillock {
namespace {

// Reads and writes the sealed container: a header with the derivation parameters, hint question,
// plain size and one or two key slots, followed by segments of an authenticated stream. A random
// file key is wrapped in each slot under a key derived by Argon2id from the password or the hint
// answer, or taken from a SealKeyCache. Each segment is enciphered under its own key derived from
// the file key, with the whole header as additional data. Writer builds the header in its
// constructor, gathers the payload into batches of whole segments and seals each batch in
// parallel. Open parses, unwraps the file key, deciphers every segment in parallel and splits the
// payload into legacy bytes and stamps.
constexpr std::size_t kSaltSize = crypto_pwhash_SALTBYTES;
constexpr std::size_t kKeySize = crypto_secretstream_xchacha20poly1305_KEYBYTES;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kWrappedSize = kKeySize + crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t kStreamHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr std::size_t kChunkOverhead = crypto_secretstream_xchacha20poly1305_ABYTES;
// Longest hint question taken from a file; the program's own are far shorter.
constexpr std::uint32_t kMaxQuestionSize = 1u << 20;

static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kKeySize);

static_assert(kSaltSize == SealKeyCache::kSaltSize && kKeySize == SealKeyCache::kKeySize);

// Keys derived so far, by kind of secret (see SealedFile::Derivations).
std::atomic<std::uint64_t> g_derivations[2];

std::size_t SecretIndex(SealedFile::Secret which) {
    return which == SealedFile::Secret::Password ? 0 : 1;
}

// Writer and Open call this before any library use; sodium_init may be called again and again, and
// only its failure throws.
void EnsureSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("the cryptography library cannot start");
}

// A key wiped when it goes out of scope.
struct Key {
    std::array<unsigned char, kKeySize> bytes{};
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
    unsigned char* data() { return bytes.data(); }
};

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Little-endian: PutWord(out, 0x0102, 2) appends the bytes 02 then 01; only the low `size` bytes
// of value are written.
void PutWord(std::string& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : m_bytes(bytes) {}
    bool Take(std::size_t n, std::string_view& out) {
        // m_at never passes the end, so the subtraction cannot wrap; a short input returns false
        // and leaves the cursor where it was.
        if (m_bytes.size() - m_at < n)
            return false;
        out = m_bytes.substr(m_at, n);
        m_at += n;
        return true;
    }
    bool Word(int size, std::uint64_t& value) {
        std::string_view raw;
        if (!Take(static_cast<std::size_t>(size), raw))
            return false;
        value = 0;
        // Reads little-endian, the inverse of PutWord: the bytes 02 01 give 0x0102.
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(raw[static_cast<std::size_t>(i)]);
        return true;
    }
    std::size_t at() const { return m_at; }

  private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// One parsed key slot: views into the bytes given to Parse, valid only while that buffer lives.
struct Slot {
    SealedFile::Secret which;
    std::string_view salt;
    std::string_view nonce;
    std::string_view wrapped;
};

// The parsed container: header, slots, and where the stream begins.
struct Layout {
    SealedFile::Header header;
    std::array<Slot, 2> slots{};
    std::size_t slotCount = 0;
    std::uint64_t plainSize = 0;
    std::size_t streamAt = 0;  // where the first segment starts; the bytes before it are the AD
};

// The bytes sealed for `legacy` legacy bytes and `stamps` stamps (see the layout).
std::uint64_t PayloadSize(std::uint64_t legacy, std::uint64_t stamps) {
    // Payload: an 8-byte legacy size, the legacy bytes, a 4-byte stamp count, then the stamps. 100
    // legacy bytes and 2 stamps give 8 + 100 + 4 + 2 * kStampSize.
    return 8 + legacy + 4 + stamps * SealedFile::kStampSize;
}

// Reads a little-endian two's-complement word; the cast gives back the negative times WriteStamp
// wrote.
std::int64_t SignedWord(std::string_view raw) {
    std::uint64_t value = 0;
    for (std::size_t i = raw.size(); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(raw[i]);
    return static_cast<std::int64_t>(value);
}

// Splits a current file's payload into its legacy bytes and its stamps; false when the counts
// do not add up to the payload's size.
bool SplitPayload(SealedFile::Opened& opened) {
    std::string& plain = opened.legacy.mutableStr();
    Cursor in(plain);
    std::uint64_t legacySize = 0;
    std::string_view legacy;
    std::uint64_t count = 0;
    // legacySize is bounded by the payload's size before it is taken, so a huge value in a damaged
    // payload fails here.
    if (!in.Word(8, legacySize) || legacySize > plain.size() || !in.Take(legacySize, legacy) ||
        !in.Word(4, count))
        return false;
    const std::size_t left = plain.size() - in.at();
    // The first test keeps count * kStampSize from overflowing; the second asks the stamps to fill
    // the rest exactly.
    if (count > left / SealedFile::kStampSize || left != count * SealedFile::kStampSize)
        return false;
    std::vector<RecordStamp> stamps(count);
    for (RecordStamp& stamp : stamps) {
        std::string_view raw;
        // This cannot fail, since the check above leaves exactly count whole stamps.
        in.Take(SealedFile::kStampSize, raw);
        // Stamp layout: 16 bytes of id, then the creation, change and base times as 8-byte signed
        // words.
        std::copy(raw.begin(), raw.begin() + 16, stamp.id.begin());
        stamp.created = SignedWord(raw.substr(16, 8));
        stamp.changed = SignedWord(raw.substr(24, 8));
        stamp.base = SignedWord(raw.substr(32, 8));
    }
    const std::size_t from = 8;
    // Moved within the kept buffer, so no copy of the secret bytes is left behind.
    plain.erase(0, from);
    // Once the size prefix is gone the legacy bytes start the buffer; the count and stamp bytes
    // after them are wiped before the string is shortened.
    WipeBytes(plain.data() + legacySize, plain.size() - legacySize);
    plain.resize(static_cast<std::size_t>(legacySize));
    opened.stamps = std::move(stamps);
    return true;
}

std::size_t SegmentCount(std::uint64_t plainSize) {
    // A payload of 0 bytes still has one empty segment. Otherwise the count rounds up:
    // kSegmentSize bytes make one segment, and kSegmentSize + 1 make two, the second holding 1
    // byte.
    return plainSize == 0 ? 1
                          : (plainSize + SealedFile::kSegmentSize - 1) / SealedFile::kSegmentSize;
}

std::size_t ChunkCount(std::size_t plainSize) {
    return plainSize == 0 ? 1 : (plainSize + SealedFile::kChunkSize - 1) / SealedFile::kChunkSize;
}

// The plain bytes of segment `i` of a file of `plainSize` bytes.
std::size_t SegmentPlainSize(std::uint64_t plainSize, std::size_t i) {
    // Valid for i below SegmentCount(plainSize); the last segment gets the remainder.
    const std::uint64_t start = std::uint64_t{i} * SealedFile::kSegmentSize;
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(plainSize - start, SealedFile::kSegmentSize));
}

std::size_t SegmentSealedSize(std::size_t plain) {
    // Stream header, plain bytes, and one authentication overhead per chunk; an empty segment
    // still carries one chunk's overhead.
    return kStreamHeaderSize + plain + ChunkCount(plain) * kChunkOverhead;
}

// Each segment has its own key, derived from the file key and the segment's number, so the
// segments are independent streams that can be enciphered and deciphered side by side.
void SegmentKey(Key& key, const unsigned char* fileKey, std::size_t i) {
    // The segment number is the subkey id and the fixed context ties the key to this use, so no
    // two segments of a file share a key.
    crypto_kdf_derive_from_key(key.data(), kKeySize, i, "QLKSEAL1", fileKey);
}

// How many threads work on the segments: as many as the machine has cores, at most 8.
std::size_t WorkerCount() {
    // hardware_concurrency may report 0; the max with 1 makes that one worker.
    return std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
}

// Runs work(0) .. work(count - 1) on up to WorkerCount() threads.
void ForEachParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    // The calling thread is one of the workers, so only threads - 1 helpers start; a count of 0
    // starts none and runs nothing.
    const std::size_t threads = std::min(count, WorkerCount());
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        // Each worker claims the next index from the shared counter until all are taken, so uneven
        // work spreads out by itself.
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones started, and this one, do the rest
        }
    }
    run();
    for (auto& helper : helpers)
        helper.join();
}

// Checks the container in file order and fills `layout`. A short read or a field out of range
// gives Damaged. A version above kVersion gives NewerVersion before the rest is read, with
// header.version already set for the caller.
SealedFile::Status Parse(std::string_view bytes, Layout& layout) {
    using Status = SealedFile::Status;
    if (!SealedFile::IsSealed(bytes))
        return Status::Damaged;
    Cursor in(bytes.substr(SealedFile::kMagic.size()));
    std::uint64_t version = 0;
    if (!in.Word(4, version))
        return Status::Damaged;
    layout.header.version = static_cast<std::uint32_t>(version);
    if (version > SealedFile::kVersion)
        return Status::NewerVersion;
    if (version < 1)
        return Status::Damaged;
    std::uint64_t ops = 0;
    std::uint64_t mem = 0;
    std::uint64_t questionSize = 0;
    std::string_view question;
    if (!in.Word(8, ops) || !in.Word(8, mem))
        return Status::Damaged;
    // Version 1 has no encoding byte and leaves utf8Text false.
    if (version >= 2) {
        std::uint64_t encoding = 0;
        if (!in.Word(1, encoding))
            return Status::Damaged;
        if (encoding != SealedFile::kUtf8Text) {
            layout.header.problem = "its texts are in an encoding this program does not know (" +
                                    std::to_string(encoding) + ")";
            return Status::Damaged;
        }
        layout.header.utf8Text = true;
    }
    // The question's length is bounded before it is taken, so a huge length fails fast.
    if (!in.Word(4, questionSize) || questionSize > kMaxQuestionSize ||
        !in.Take(questionSize, question))
        return Status::Damaged;
    // The parameters are checked before they are stored, so a header asking for a costly
    // derivation is refused before anyone derives.
    if (!SealedFile::WithinBounds({ops, mem}, &layout.header.problem))
        return Status::Damaged;
    layout.header.params = {ops, mem};
    layout.header.hintQuestion = std::string(question);
    if (!in.Word(8, layout.plainSize) || layout.plainSize > SealedFile::kMaxPlainSize)
        return Status::Damaged;
    std::uint64_t count = 0;
    if (!in.Word(1, count) || count < 1 || count > 2)
        return Status::Damaged;
    layout.slotCount = count;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t which = 0;
        Slot& slot = layout.slots[i];
        // Each slot is a kind byte (0 password, 1 hint answer) followed by a salt, a nonce and a
        // wrapped key of fixed sizes.
        if (!in.Word(1, which) || which > 1 || !in.Take(kSaltSize, slot.salt) ||
            !in.Take(kNonceSize, slot.nonce) || !in.Take(kWrappedSize, slot.wrapped))
            return Status::Damaged;
        slot.which = which == 0 ? SealedFile::Secret::Password : SealedFile::Secret::HintAnswer;
    }
    // One copy for the password, first; at most one for the answer.
    if (layout.slots[0].which != SealedFile::Secret::Password ||
        (count == 2 && layout.slots[1].which != SealedFile::Secret::HintAnswer))
        return Status::Damaged;
    layout.header.hasHintAnswer = count == 2;
    // The cursor started after the magic, so the magic's length is added back to get an offset
    // into `bytes`.
    layout.streamAt = SealedFile::kMagic.size() + in.at();
    // The segments' sizes follow from the plain size: a file longer or shorter was cut or added to.
    std::uint64_t sealedSize = 0;
    // A file one byte longer or shorter than the summed sealed sizes of its segments is refused
    // here, before any key is derived.
    for (std::size_t i = 0; i < SegmentCount(layout.plainSize); ++i)
        sealedSize += SegmentSealedSize(SegmentPlainSize(layout.plainSize, i));
    if (bytes.size() - layout.streamAt != sealedSize)
        return Status::Damaged;
    return Status::Opened;
}

SealedFile::DerivationRunner& Runner() {
    // One runner for the whole process, set by SetDerivationRunner; an empty one makes derivations
    // run on the calling thread.
    static SealedFile::DerivationRunner runner;
    return runner;
}

void DeriveKey(Key& key, SealedFile::Secret which, std::string_view secret, std::string_view salt,
               const SealParams& p) {
    // Counted before deriving, so a cancelled or failed derivation counts too.
    ++g_derivations[SecretIndex(which)];
    // What the derivation works on is its own, so that a cancelled one can finish on its thread
    // after this call has returned; the secret and the key are wiped when it is done with them.
    struct Job {
        SecretString secret;
        std::string salt;
        SealParams params;
        Key key;
        int result = -1;
    };
    auto job = std::make_shared<Job>();
    job->secret = SecretString(std::string(secret));
    job->salt = std::string(salt);
    job->params = p;
    // The lambda holds its own shared_ptr, so the job outlives this call if Cancelled is thrown
    // while a copy of the lambda still runs.
    const auto derive = [job] {
        job->result = crypto_pwhash(
            job->key.data(), kKeySize, job->secret.view().data(), job->secret.view().size(),
            Bytes(job->salt), job->params.opsLimit, static_cast<std::size_t>(job->params.memLimit),
            crypto_pwhash_ALG_ARGON2ID13);
    };
    if (Runner()) {
        // A false return from the runner becomes Cancelled; on true the code goes on to read
        // job->result.
        if (!Runner()(derive))
            throw SealedFile::Cancelled();
    } else {
        derive();
    }
    // crypto_pwhash returns nonzero when it cannot run, for instance when the memory asked for
    // cannot be had.
    if (job->result != 0)
        throw std::runtime_error("not enough memory to derive the key of a sealed file");
    key.bytes = job->key.bytes;
}

void AppendSlot(std::string& out, SealedFile::Secret which, std::string_view secret,
                const Key& fileKey, const SealParams& params, const SealedFile::RandomFill& fill,
                SealKeyCache* keys) {
    std::array<unsigned char, kSaltSize> salt{};
    std::array<unsigned char, kNonceSize> nonce{};
    Key wrapping;
    // A kept key of the same secret and parameters comes with its salt; otherwise both are new.
    if (keys == nullptr || !keys->Find(which, secret, params, salt, wrapping.bytes)) {
        fill(salt.data(), salt.size());
        DeriveKey(wrapping, which, secret,
                  std::string_view(reinterpret_cast<const char*>(salt.data()), salt.size()),
                  params);
        if (keys != nullptr)
            keys->Keep(which, secret, salt, params, wrapping.bytes);
    }
    // The nonce is drawn on every seal, even when the wrapping key is reused from the cache.
    fill(nonce.data(), nonce.size());
    std::array<unsigned char, kWrappedSize> wrapped{};
    // The kind byte is written in front of the slot and also bound as additional data, so a slot
    // relabelled to the other kind fails to unwrap.
    const unsigned char kind = which == SealedFile::Secret::Password ? 0 : 1;
    crypto_aead_xchacha20poly1305_ietf_encrypt(wrapped.data(), nullptr, fileKey.bytes.data(),
                                               kKeySize, &kind, 1, nullptr, nonce.data(),
                                               wrapping.data());
    out.push_back(static_cast<char>(kind));
    out.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    out.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    out.append(reinterpret_cast<const char*>(wrapped.data()), wrapped.size());
}

}  // namespace

SealParams SealParams::Cheapest() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

bool SealedFile::WithinBounds(const SealParams& params, std::string* why) {
    static_assert(kMaxWork >= 3 * (std::uint64_t{128} << 20), "the standard cost must pass");
    const auto say = [why](const std::string& text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    const std::string asked = "its key derivation asks for " + std::to_string(params.opsLimit) +
                              " pass(es) over " + std::to_string(params.memLimit >> 20) + " MiB";
    // Below the library's minimum the derivation would refuse to run.
    if (params.opsLimit < crypto_pwhash_OPSLIMIT_MIN ||
        params.memLimit < crypto_pwhash_MEMLIMIT_MIN)
        return say(asked + ", less than the derivation takes");
    // Dividing kMaxWork instead of multiplying keeps ops * mem from overflowing; memLimit is
    // nonzero here because it passed the minimum above.
    if (params.opsLimit > kMaxOpsLimit || params.memLimit > kMaxMemLimit ||
        params.opsLimit > kMaxWork / params.memLimit)
        return say(asked + ", far beyond what any Quillock writes; it is not derived");
    return true;
}

bool SealedFile::IsSealed(std::string_view bytes) noexcept {
    return bytes.starts_with(kMagic);
}

SealedFile::Status SealedFile::ReadHeader(std::string_view bytes, Header& header) {
    // Parses the whole container, so the header of a cut file still comes back, with Damaged.
    Layout layout;
    const Status status = Parse(bytes, layout);
    header = std::move(layout.header);
    return status;
}

std::string SealedFile::Seal(std::string_view legacy, std::string_view password,
                             std::string_view question, std::string_view answer,
                             const SealParams& params, const RandomFill& random, SealKeyCache* keys,
                             const std::vector<RecordStamp>& stamps) {
    std::string out;
    // The Writer's constructor already sinks the header into out, so total starts from its size;
    // reserving the final size keeps later sinks from reallocating.
    Writer writer([&out](std::string_view piece) { out += piece; }, legacy.size(), password,
                  question, answer, params, random, keys, stamps.size());
    const std::uint64_t plainSize = PayloadSize(legacy.size(), stamps.size());
    std::size_t total = out.size();
    for (std::size_t i = 0; i < SegmentCount(plainSize); ++i)
        total += SegmentSealedSize(SegmentPlainSize(plainSize, i));
    out.reserve(total);
    writer.Write(legacy);
    for (const RecordStamp& stamp : stamps)
        writer.WriteStamp(stamp);
    writer.Finish();
    return out;
}

SealedFile::Writer::Writer(Sink sink, std::uint64_t legacySize, std::string_view password,
                           std::string_view question, std::string_view answer,
                           const SealParams& params, const RandomFill& random, SealKeyCache* keys,
                           std::size_t stampCount)
    : m_sink(std::move(sink)),
      m_legacySize(legacySize),
      m_stampCount(stampCount),
      m_plainSize(PayloadSize(legacySize, stampCount)),
      m_batch(WorkerCount()) {
    static_assert(sizeof m_fileKey == kKeySize);
    EnsureSodium();
    // What the reader would refuse is not written: a file that cannot be opened again.
    if (!WithinBounds(params))
        throw std::invalid_argument("key derivation parameters out of range");
    if (question.size() > kMaxQuestionSize || legacySize > kMaxPlainSize ||
        stampCount > kMaxPlainSize / kStampSize || m_plainSize > kMaxPlainSize)
        throw std::length_error("too long to seal");
    // An empty RandomFill means the system's random source; a caller can pass its own to fix
    // salts, nonces, the file key and the stream headers.
    m_fill = random ? random : [](unsigned char* buffer, std::size_t size) {
        randombytes_buf(buffer, size);
    };
    // The header is kept in m_additional because every segment authenticates it as additional
    // data.
    std::string& header = m_additional;
    header = kMagic;
    PutWord(header, kVersion, 4);
    PutWord(header, params.opsLimit, 8);
    PutWord(header, params.memLimit, 8);
    header.push_back(static_cast<char>(kUtf8Text));
    PutWord(header, question.size(), 4);
    header += question;
    PutWord(header, m_plainSize, 8);
    const bool withAnswer = !answer.empty();
    // One slot without a hint answer and two with one; an empty answer counts as none.
    header.push_back(static_cast<char>(withAnswer ? 2 : 1));

    Key fileKey;
    m_fill(fileKey.data(), kKeySize);
    AppendSlot(header, Secret::Password, password, fileKey, params, m_fill, keys);
    if (withAnswer)
        AppendSlot(header, Secret::HintAnswer, answer, fileKey, params, m_fill, keys);
    else if (keys != nullptr)
        keys->Forget(Secret::HintAnswer);
    // The local Key is wiped when it leaves scope, so m_fileKey, wiped by the destructor, is the
    // one place the file key stays.
    std::copy(fileKey.bytes.begin(), fileKey.bytes.end(), m_fileKey);
    // Everything before the first segment is each segment's additional data.
    m_sink(m_additional);
    std::string count;
    PutWord(count, legacySize, 8);
    // The payload starts with the 8-byte legacy size, sent through Append like every other payload
    // byte.
    Append(count);
}

SealedFile::Writer::~Writer() {
    sodium_memzero(m_fileKey, sizeof m_fileKey);
    WipeString(m_plain);
}

void SealedFile::Writer::Write(std::string_view piece) {
    // Legacy bytes are counted apart from m_taken, so legacy bytes beyond the announced size throw
    // even where the total would still fit.
    if (piece.size() > m_legacySize - m_legacyTaken)
        throw std::length_error("more bytes to seal than announced");
    m_legacyTaken += piece.size();
    Append(piece);
    // The stamp table's count follows the last legacy byte.
    if (m_legacyTaken == m_legacySize && !piece.empty()) {
        std::string count;
        PutWord(count, m_stampCount, 4);
        Append(count);
    }
}

void SealedFile::Writer::WriteStamp(const RecordStamp& stamp) {
    // Stamps are taken only after every legacy byte, and no more than the announced count.
    if (m_legacyTaken != m_legacySize || m_stampsTaken == m_stampCount)
        throw std::length_error("a stamp out of place");
    if (m_legacySize == 0 && m_stampsTaken == 0) {
        std::string count;
        PutWord(count, m_stampCount, 4);
        Append(count);
    }
    ++m_stampsTaken;
    // The id, then the creation, change and base times as 8-byte little-endian words: the layout
    // SplitPayload reads.
    std::string bytes(stamp.id.begin(), stamp.id.end());
    PutWord(bytes, static_cast<std::uint64_t>(stamp.created), 8);
    PutWord(bytes, static_cast<std::uint64_t>(stamp.changed), 8);
    PutWord(bytes, static_cast<std::uint64_t>(stamp.base), 8);
    Append(bytes);
}

void SealedFile::Writer::Append(std::string_view piece) {
    if (piece.size() > m_plainSize - m_taken)
        throw std::length_error("more bytes to seal than announced");
    m_taken += piece.size();
    // A batch is WorkerCount() whole segments, so batches end on segment boundaries and
    // SealSegments can number segments from m_nextSegment.
    const std::size_t batchBytes = m_batch * kSegmentSize;
    while (!piece.empty()) {
        // Whole batches of the caller's bytes are sealed where they lie.
        if (m_plain.empty() && piece.size() >= batchBytes) {
            SealSegments(piece.substr(0, batchBytes), m_batch);
            piece.remove_prefix(batchBytes);
            continue;
        }
        if (m_plain.capacity() < batchBytes)
            m_plain.reserve(batchBytes);
        // The buffer fills up to one batch; a full buffer is sealed and wiped, so plain bytes wait
        // in it for at most one batch.
        const std::size_t take = std::min(piece.size(), batchBytes - m_plain.size());
        m_plain.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (m_plain.size() == batchBytes) {
            SealSegments(m_plain, m_batch);
            WipeBytes(m_plain.data(), m_plain.size());
            m_plain.clear();
        }
    }
}

void SealedFile::Writer::Finish() {
    // A file of no legacy bytes and no stamps still says so.
    if (m_legacySize == 0 && m_stampCount == 0 && m_taken < m_plainSize) {
        std::string count;
        PutWord(count, 0, 4);
        Append(count);
    }
    if (m_taken != m_plainSize || m_stampsTaken != m_stampCount)
        throw std::length_error("fewer bytes to seal than announced");
    // The last, shorter segment; or the one empty segment of a file of no bytes.
    const std::size_t left = SegmentCount(m_plainSize) - m_nextSegment;
    // m_plain holds less than one batch here: exactly the bytes of the remaining segments.
    if (left > 0)
        SealSegments(m_plain, left);
    WipeString(m_plain);
}

void SealedFile::Writer::SealSegments(std::string_view plain, std::size_t count) {
    const std::size_t first = m_nextSegment;
    // Each segment's place in m_sealed follows from its plain size; only the file's last segment
    // can be shorter.
    std::vector<std::size_t> offsets(count);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        offsets[i] = total;
        total += SegmentSealedSize(SegmentPlainSize(m_plainSize, first + i));
    }
    m_sealed.resize(total);
    // Each segment's stream header holds the stream's random nonce: drawn from the fill too, in
    // segment order, so a known-answer test can fix it. (init_push draws it itself; the state
    // both ends derive from a header is the same, so starting from a drawn header with init_pull
    // gives the same stream.)
    for (std::size_t i = 0; i < count; ++i)
        m_fill(reinterpret_cast<unsigned char*>(m_sealed.data() + offsets[i]), kStreamHeaderSize);
    const std::string_view additional = m_additional;
    // Each worker writes only its own range of m_sealed and reads its own part of plain, so the
    // segments need no locking.
    ForEachParallel(count, [&](std::size_t i) {
        const std::size_t segment = first + i;
        Key key;
        SegmentKey(key, m_fileKey, segment);
        const std::string_view segmentPlain =
            plain.substr(i * kSegmentSize, SegmentPlainSize(m_plainSize, segment));
        unsigned char* at = reinterpret_cast<unsigned char*>(m_sealed.data() + offsets[i]);
        crypto_secretstream_xchacha20poly1305_state state;
        crypto_secretstream_xchacha20poly1305_init_pull(&state, at, key.data());
        at += kStreamHeaderSize;
        const std::size_t chunks = ChunkCount(segmentPlain.size());
        for (std::size_t c = 0; c < chunks; ++c) {
            const std::string_view piece =
                segmentPlain.substr(std::min(c * kChunkSize, segmentPlain.size()), kChunkSize);
            // Only the first chunk carries the header as additional data, binding every segment to
            // it; the last is tagged FINAL so a segment cut short shows when read.
            crypto_secretstream_xchacha20poly1305_push(
                &state, at, nullptr, Bytes(piece), piece.size(),
                c == 0 ? Bytes(additional) : nullptr, c == 0 ? additional.size() : 0,
                c + 1 == chunks ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
            at += piece.size() + kChunkOverhead;
        }
        sodium_memzero(&state, sizeof state);
    });
    m_nextSegment += count;
    // One sink call per batch, in segment order, since batches are sealed one after another.
    m_sink(m_sealed);
}

SealedFile::Opened SealedFile::Open(std::string_view bytes, std::string_view secret, Secret which,
                                    SealKeyCache* keys) {
    EnsureSodium();
    Opened result;
    Layout layout;
    result.status = Parse(bytes, layout);
    result.version = layout.header.version;
    if (result.status != Status::Opened)
        return result;
    const Slot* slot = nullptr;
    for (std::size_t i = 0; i < layout.slotCount; ++i)
        if (layout.slots[i].which == which)
            slot = &layout.slots[i];
    // Only a hint answer can be missing, since Parse demands a password slot.
    if (slot == nullptr) {
        result.status = Status::NoHintAnswer;
        return result;
    }

    Key fileKey;
    Key wrapping;
    // A key kept for this secret and these parameters fits the slot when its salt is the slot's.
    std::array<unsigned char, kSaltSize> keptSalt{};
    const bool kept = keys != nullptr &&
                      keys->Find(which, secret, layout.header.params, keptSalt, wrapping.bytes) &&
                      sodium_memcmp(keptSalt.data(), Bytes(slot->salt), kSaltSize) == 0;
    if (!kept)
        DeriveKey(wrapping, which, secret, slot->salt, layout.header.params);
    const unsigned char kind = which == Secret::Password ? 0 : 1;
    // A key that cannot unwrap is reported as a wrong secret; the slot alone cannot tell that
    // apart from a damaged slot.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            fileKey.data(), nullptr, nullptr, Bytes(slot->wrapped), slot->wrapped.size(), &kind, 1,
            Bytes(slot->nonce), wrapping.data()) != 0) {
        result.status = Status::WrongSecret;
        return result;
    }

    // The same bytes the writer used as additional data: everything before the first segment.
    const std::string_view additional = bytes.substr(0, layout.streamAt);
    const std::size_t segments = SegmentCount(layout.plainSize);
    std::vector<std::size_t> offsets;
    std::size_t at = layout.streamAt;
    for (std::size_t i = 0; i < segments; ++i) {
        offsets.push_back(at);
        at += SegmentSealedSize(SegmentPlainSize(layout.plainSize, i));
    }
    std::string& plain = result.legacy.mutableStr();
    // Sized once, so each segment writes only its own range from segment * kSegmentSize and
    // threads never overlap.
    plain.resize(static_cast<std::size_t>(layout.plainSize));
    std::atomic<bool> damaged{false};
    ForEachParallel(segments, [&](std::size_t segment) {
        Key key;
        SegmentKey(key, fileKey.bytes.data(), segment);
        const std::size_t size = SegmentPlainSize(layout.plainSize, segment);
        const unsigned char* in = Bytes(bytes.substr(offsets[segment]));
        unsigned char* out =
            reinterpret_cast<unsigned char*>(plain.data()) + segment * kSegmentSize;
        crypto_secretstream_xchacha20poly1305_state state;
        if (crypto_secretstream_xchacha20poly1305_init_pull(&state, in, key.data()) != 0) {
            // damaged is shared by every worker; a failure in one segment stops the others' chunk
            // loops at their next chunk.
            damaged = true;
            return;
        }
        in += kStreamHeaderSize;
        const std::size_t chunks = ChunkCount(size);
        for (std::size_t i = 0; i < chunks && !damaged; ++i) {
            // The inner min keeps size - i * kChunkSize from wrapping; an empty segment's one
            // chunk is 0 bytes plus the overhead.
            const std::size_t piece = std::min(kChunkSize, size - std::min(size, i * kChunkSize));
            unsigned char tag = 0;
            const unsigned char expected = i + 1 == chunks
                                               ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                               : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
            // A chunk tagged FINAL before the end, or a last chunk without FINAL, marks the
            // segment as cut or spliced.
            if (crypto_secretstream_xchacha20poly1305_pull(
                    &state, out, nullptr, &tag, in, piece + kChunkOverhead,
                    i == 0 ? Bytes(additional) : nullptr, i == 0 ? additional.size() : 0) != 0 ||
                tag != expected)
                damaged = true;
            in += piece + kChunkOverhead;
            out += piece;
        }
        sodium_memzero(&state, sizeof state);
    });
    // A segment that breaks off before its final chunk was cut short or reordered; a current
    // file's payload must hold its parts whole.
    result.utf8Text = layout.header.utf8Text;
    // A version 1 payload has no size prefix or stamps: the whole payload is the legacy bytes and
    // stamps stays empty.
    if (!damaged && layout.header.version >= 2 && !SplitPayload(result))
        damaged = true;
    if (damaged) {
        // Damaged comes back with no deciphered bytes at all.
        result.legacy = SecretString();
        result.status = Status::Damaged;
        return result;
    }
    // The key opened the whole file: the next seal of it may wrap the new file key with it.
    if (keys != nullptr && !kept) {
        std::array<unsigned char, kSaltSize> salt{};
        std::copy(slot->salt.begin(), slot->salt.end(), salt.begin());
        keys->Keep(which, secret, salt, layout.header.params, wrapping.bytes);
    }
    return result;
}

void SealedFile::SetDerivationRunner(DerivationRunner runner) {
    Runner() = std::move(runner);
}

std::uint64_t SealedFile::Derivations(Secret which) noexcept {
    // The count runs from process start and is not reset.
    return g_derivations[SecretIndex(which)].load();
}

}  // namespace quillock
