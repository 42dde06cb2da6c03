// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the password store on generated files of 10,000 and 100,000 records.
//
// Loading and saving are measured against the raw Blowfish work the same file needs: every
// iteration times an ECB pass over exactly the file's enciphered byte count with our own engine
// and with OpenSSL's (BF_ecb_encrypt, block by block, as a program using libcrypto does), then
// the store operation. x_raw_cipher is the ratio of the fastest store time to the fastest pass
// of our engine; x_openssl_median (with _min and _max) is the median over the iterations of the
// store time over OpenSSL's time in the same iteration. Both run on the same machine in the same
// state, so the ratios hold across machines where absolute times do not. The aim is a load within
// 1.3 times OpenSSL's pass over the same bytes, a save within 1.5 times, and a loaded tree within
// 1 KiB of heap per record.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The low-level Blowfish calls are what a program deciphering blocks itself uses; OpenSSL 3
// marks them deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include "ScratchDir.h"
#include "TypicalRecords.h"
#include "store/ArchiveWriter.h"
#include "store/AtomicFile.h"
#include "store/Blowfish.h"
#include "store/FieldCipher.h"
#include "store/FileSettings.h"
#include "store/PasswordFile.h"
#include "store/PasswordNode.h"
#include "store/RecordTree.h"
#include "store/TreeOperations.h"

namespace {

using namespace quillock;
using bench::MakeRecord;
using Clock = std::chrono::steady_clock;

const quillock::bench::ScratchDir& Scratch() {
    static const quillock::bench::ScratchDir directory("quillock-bench");
    return directory;
}

// One generated file and what it holds.
struct Corpus {
    std::size_t records = 0;
    // The file's records as the program holds them once the file is open: read from the file,
    // so the nodes lie in memory in file order, as they do before the usual save.
    RecordTree tree;
    FileSettings settings =
        FileSettings::NewFile("correct horse battery", "Which horse?", "the correct one");
    std::string path;
    std::size_t fileBytes = 0;
    // Bytes under the cipher: the sum of the file's hex lengths over 2.
    std::size_t cipherBytes = 0;
    // Plain text bytes of all records, for comparison with the heap a loaded tree takes.
    std::size_t textBytes = 0;
};

// Adds what a text takes in the file (length prefix and hex) to `file`, and the enciphered
// bytes behind the hex to `cipher`.
void CountField(std::string_view text, std::size_t& file, std::size_t& cipher) {
    const std::size_t hex = FieldCipher::HexLength(text.size());
    file += ArchiveWriter::PrefixSize(hex) + hex;
    cipher += hex / 2;
}

// A root, 1% categories below it, and the rest items spread at random over the categories.
// The generator is seeded with the size, so every run measures the same files.
std::unique_ptr<Corpus> BuildCorpus(std::size_t records) {
    auto corpus = std::make_unique<Corpus>();
    corpus->records = records;
    std::mt19937 rng(static_cast<std::mt19937::result_type>(records));
    RecordTree tree;
    TreeNode* root = InsertNode(tree, nullptr, MakeRecord(rng, NodeKind::Root));
    const std::size_t categoryCount = std::max<std::size_t>(1, records / 100);
    std::vector<TreeNode*> categories;
    for (std::size_t i = 0; i < categoryCount; ++i)
        categories.push_back(InsertNode(tree, root, MakeRecord(rng, NodeKind::Category)));
    for (std::size_t i = 1 + categoryCount; i < records; ++i)
        InsertNode(tree, categories[rng() % categoryCount], MakeRecord(rng, NodeKind::Item));
    if (tree.Count() != records)
        throw std::logic_error("the generated tree has the wrong size");

    // The file's layout, counted from the tree: header numbers (record count, version, three
    // colours), header texts, and per record four numbers and eleven texts.
    std::size_t file = 4 + 4 + 3 * 4;
    std::size_t cipher = 0;
    const FileSettings& s = corpus->settings;
    for (const std::string* text :
         {&s.signature, &s.masterPassword, &s.hintQuestion, &s.hintAnswer})
        CountField(*text, file, cipher);
    for (const std::string& name : s.customFieldNames)
        CountField(name, file, cipher);
    tree.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        const PasswordNode& r = node.record();
        file += 4 * 4;
        for (const std::string* text : {&r.title, &r.userName, &r.password, &r.hintQuestion,
                                        &r.hintAnswer, &r.type, &r.notes}) {
            CountField(*text, file, cipher);
            corpus->textBytes += text->size();
        }
        for (const std::string& field : r.customFields) {
            CountField(field, file, cipher);
            corpus->textBytes += field.size();
        }
    });

    corpus->path = Scratch().File("load-" + std::to_string(records) + ".qlk");
    WritePasswordFile(corpus->path, tree, corpus->settings);
    corpus->fileBytes = static_cast<std::size_t>(std::filesystem::file_size(corpus->path));
    // The baselines rest on this count, so a file laid out otherwise than counted is an error.
    if (corpus->fileBytes != file)
        throw std::logic_error("the file holds " + std::to_string(corpus->fileBytes) +
                               " bytes where " + std::to_string(file) + " were counted");
    corpus->cipherBytes = cipher;

    FileSettings settings;
    ReadPasswordFile(corpus->path, corpus->tree, settings, {});
    if (corpus->tree.Count() != records || settings != corpus->settings)
        throw std::logic_error("the generated file does not read back as written");
    return corpus;
}

// The corpus for the benchmark's argument, built on first use; null (the benchmark skipped with
// the reason) when it cannot be built.
const Corpus* GetCorpus(benchmark::State& state) {
    static std::map<std::size_t, std::unique_ptr<Corpus>> built;
    const auto records = static_cast<std::size_t>(state.range(0));
    auto& slot = built[records];
    if (!slot) {
        try {
            slot = BuildCorpus(records);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            built.erase(records);
            return nullptr;
        }
    }
    // The cipher the store uses is keyed once per process; that happens here, not in a timing.
    FieldCipher::Default();
    return slot.get();
}

// The raw cipher work of a file: its enciphered bytes as one contiguous run of blocks, under the
// key the store uses, through our engine and through OpenSSL's.
class RawCipherWork {
  public:
    explicit RawCipherWork(std::size_t bytes)
        : m_engine(std::span(reinterpret_cast<const std::uint8_t*>(kDefaultFieldKey.data()),
                             kDefaultFieldKey.size())),
          m_data(bytes) {
        std::mt19937 rng(1);
        for (std::size_t i = 0; i < m_data.size(); i += 4) {
            const std::uint32_t word = rng();
            std::memcpy(m_data.data() + i, &word, std::min<std::size_t>(4, m_data.size() - i));
        }
        BF_set_key(&m_openssl, static_cast<int>(kDefaultFieldKey.size()),
                   reinterpret_cast<const unsigned char*>(kDefaultFieldKey.data()));
    }
    Clock::duration Encipher() {
        const auto start = Clock::now();
        m_engine.EncryptEcb(m_data.data(), m_data.size() / Blowfish::kBlockSize);
        benchmark::ClobberMemory();
        return Clock::now() - start;
    }
    Clock::duration Decipher() {
        const auto start = Clock::now();
        m_engine.DecryptEcb(m_data.data(), m_data.size() / Blowfish::kBlockSize);
        benchmark::ClobberMemory();
        return Clock::now() - start;
    }
    Clock::duration OpenSsl(int direction) {
        const auto start = Clock::now();
        const std::size_t whole = m_data.size() / Blowfish::kBlockSize * Blowfish::kBlockSize;
        for (std::size_t i = 0; i < whole; i += Blowfish::kBlockSize)
            BF_ecb_encrypt(m_data.data() + i, m_data.data() + i, &m_openssl, direction);
        benchmark::ClobberMemory();
        return Clock::now() - start;
    }
    Clock::duration OpenSslEncipher() { return OpenSsl(BF_ENCRYPT); }
    Clock::duration OpenSslDecipher() { return OpenSsl(BF_DECRYPT); }

  private:
    Blowfish m_engine;
    BF_KEY m_openssl{};
    std::vector<std::uint8_t> m_data;
};

// The store time, the raw cipher time and OpenSSL's time of each iteration. The fastest of the
// first two is the one least disturbed by the rest of the machine; against OpenSSL each
// iteration gives a ratio of its own, and the median of those is the figure to quote.
class PairedTimes {
  public:
    void Add(benchmark::State& state, Clock::duration raw, Clock::duration store,
             Clock::duration openssl = {}) {
        const double rawSeconds = std::chrono::duration<double>(raw).count();
        const double storeSeconds = std::chrono::duration<double>(store).count();
        const double opensslSeconds = std::chrono::duration<double>(openssl).count();
        m_bestRaw = std::min(m_bestRaw, rawSeconds);
        m_bestStore = std::min(m_bestStore, storeSeconds);
        if (opensslSeconds > 0)
            m_opensslRatios.push_back(storeSeconds / opensslSeconds);
        state.SetIterationTime(storeSeconds);
    }
    void Report(benchmark::State& state, const Corpus& corpus) {
        if (state.iterations() == 0 || m_bestRaw <= 0)
            return;
        state.counters["x_raw_cipher"] = m_bestStore / m_bestRaw;
        state.counters["raw_MBps"] = static_cast<double>(corpus.cipherBytes) / m_bestRaw / 1e6;
        state.counters["raw_ms_min"] = m_bestRaw * 1e3;
        state.counters["store_ms_min"] = m_bestStore * 1e3;
        state.counters["cipher_MB"] = static_cast<double>(corpus.cipherBytes) / 1e6;
        state.counters["file_MB"] = static_cast<double>(corpus.fileBytes) / 1e6;
        if (!m_opensslRatios.empty()) {
            std::sort(m_opensslRatios.begin(), m_opensslRatios.end());
            state.counters["x_openssl_median"] = m_opensslRatios[m_opensslRatios.size() / 2];
            state.counters["x_openssl_min"] = m_opensslRatios.front();
            state.counters["x_openssl_max"] = m_opensslRatios.back();
        }
        state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.cipherBytes));
    }

  private:
    double m_bestRaw = std::numeric_limits<double>::infinity();
    double m_bestStore = std::numeric_limits<double>::infinity();
    std::vector<double> m_opensslRatios;
};

// Opening a file: read from disk (the OS cache holds it) into a fresh tree.
void BM_Load(benchmark::State& state) {
    const Corpus* corpus = GetCorpus(state);
    if (corpus == nullptr)
        return;
    RawCipherWork raw(corpus->cipherBytes);
    PairedTimes times;
    for (auto _ : state) {
        const Clock::duration opensslTime = raw.OpenSslDecipher();
        const Clock::duration rawTime = raw.Decipher();
        RecordTree tree;
        FileSettings settings;
        const auto start = Clock::now();
        ReadPasswordFile(corpus->path, tree, settings, {});
        const Clock::duration storeTime = Clock::now() - start;
        times.Add(state, rawTime, storeTime, opensslTime);
        if (tree.Count() != corpus->records) {
            state.SkipWithError("the loaded tree has the wrong size");
            break;
        }
    }
    times.Report(state, *corpus);
}

// Saving a file as the program does: serialized, written beside the target, synced to disk and
// renamed over it. The sync, and freeing the blocks of the file that is replaced, are the disk's
// time, not ours: BM_Serialize shows the store's work alone, BM_WriteSerialized and BM_SyncFloor
// the disk's.
void BM_Save(benchmark::State& state) {
    const Corpus* corpus = GetCorpus(state);
    if (corpus == nullptr)
        return;
    const std::string path = Scratch().File("save-" + std::to_string(corpus->records) + ".qlk");
    RawCipherWork raw(corpus->cipherBytes);
    PairedTimes times;
    for (auto _ : state) {
        const Clock::duration opensslTime = raw.OpenSslEncipher();
        const Clock::duration rawTime = raw.Encipher();
        const auto start = Clock::now();
        WritePasswordFile(path, corpus->tree, corpus->settings);
        const Clock::duration storeTime = Clock::now() - start;
        times.Add(state, rawTime, storeTime, opensslTime);
    }
    times.Report(state, *corpus);
}

// The bytes of a save, built in memory: the part of saving that is the store's own work.
void BM_Serialize(benchmark::State& state) {
    const Corpus* corpus = GetCorpus(state);
    if (corpus == nullptr)
        return;
    RawCipherWork raw(corpus->cipherBytes);
    PairedTimes times;
    for (auto _ : state) {
        const Clock::duration opensslTime = raw.OpenSslEncipher();
        const Clock::duration rawTime = raw.Encipher();
        std::string bytes;
        const auto start = Clock::now();
        bytes = SerializePasswordFile(corpus->tree, corpus->settings);
        const Clock::duration storeTime = Clock::now() - start;
        benchmark::DoNotOptimize(bytes.data());
        times.Add(state, rawTime, storeTime, opensslTime);
        if (bytes.size() != corpus->fileBytes) {
            state.SkipWithError("the serialized file has the wrong size");
            break;
        }
    }
    times.Report(state, *corpus);
}

// The disk's share of a save: the same file's bytes, made beforehand, written beside the target,
// synced and renamed over it as a save does. A save cannot be quicker than this unless it makes
// its bytes while the disk writes, which is what the streamed save does.
void BM_WriteSerialized(benchmark::State& state) {
    const Corpus* corpus = GetCorpus(state);
    if (corpus == nullptr)
        return;
    const std::string path = Scratch().File("replace-" + std::to_string(corpus->records) + ".qlk");
    const std::string bytes = SerializePasswordFile(corpus->tree, corpus->settings);
    RawCipherWork raw(corpus->cipherBytes);
    PairedTimes times;
    for (auto _ : state) {
        const Clock::duration rawTime = raw.Encipher();
        const auto start = Clock::now();
        WriteFileAtomically(path, bytes);
        times.Add(state, rawTime, Clock::now() - start);
    }
    times.Report(state, *corpus);
}

// What every save pays whatever its size: a one-byte file replaced as a save replaces a file
// (temporary file, fsync, rename, directory fsync). No code of ours can take this away.
void BM_SyncFloor(benchmark::State& state) {
    const std::string path = Scratch().File("floor.qlk");
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        WriteFileAtomically(path, "x");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        milliseconds.push_back(seconds * 1e3);
    }
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["floor_ms_min"] = milliseconds.front();
    state.counters["floor_ms_median"] = milliseconds[milliseconds.size() / 2];
    state.counters["floor_ms_max"] = milliseconds.back();
}

#if defined(__GLIBC__)
// Bytes the allocator has handed out and not had back, chunk overhead included.
std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif

// The heap a tree read from a file takes, per record; the file's own bytes are freed by then.
void BM_LoadedTreeHeap(benchmark::State& state) {
#if defined(__GLIBC__)
    const Corpus* corpus = GetCorpus(state);
    if (corpus == nullptr)
        return;
    double perRecord = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto tree = std::make_unique<RecordTree>();
        FileSettings settings;
        ReadPasswordFile(corpus->path, *tree, settings, {});
        const std::size_t after = HeapInUse();
        perRecord = static_cast<double>(after - before) / static_cast<double>(corpus->records);
        if (tree->Count() != corpus->records) {
            state.SkipWithError("the loaded tree has the wrong size");
            break;
        }
    }
    state.counters["heap_bytes_per_record"] = perRecord;
    state.counters["text_bytes_per_record"] =
        static_cast<double>(corpus->textBytes) / static_cast<double>(corpus->records);
#else
    state.SkipWithError("heap figures need glibc's mallinfo2");
    for (auto _ : state) {
    }
#endif
}

// Each timed benchmark runs three times, each time long enough for several iterations of the
// largest file; the median of the three ratios is the figure to quote, as it stands even when a
// burst of other work on the machine spoils one run.
constexpr double kMinTime = 1.0;
constexpr int kRepetitions = 3;

// Every timed benchmark runs the same way: manual time, repeated, medians shown, in ms.
void Timed(benchmark::internal::Benchmark* b) {
    b->UseManualTime()
        ->MinTime(kMinTime)
        ->Repetitions(kRepetitions)
        ->DisplayAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

// The benchmarks set against OpenSSL: a fixed number of interleaved iterations, enough for a
// median that one slow iteration on a busy machine cannot move, whatever one iteration takes.
constexpr int kInterleavedRuns = 11;
void AgainstOpenSsl(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(kInterleavedRuns)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Load)->Arg(10'000)->Arg(100'000)->Apply(AgainstOpenSsl);
BENCHMARK(BM_Save)->Arg(10'000)->Arg(100'000)->Apply(AgainstOpenSsl);
BENCHMARK(BM_Serialize)->Arg(10'000)->Arg(100'000)->Apply(AgainstOpenSsl);
BENCHMARK(BM_WriteSerialized)->Arg(100'000)->Apply(Timed);
BENCHMARK(BM_SyncFloor)->Apply(Timed);
BENCHMARK(BM_LoadedTreeHeap)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
