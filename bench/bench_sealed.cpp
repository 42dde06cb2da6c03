// Opening a sealed file against opening the same records as a legacy file, on a generated file
// of 100,000 records, both measured in the same run.
//
// A sealed open is the key derivation (fixed by its parameters, meant to take about half a
// second, whatever the file's size) plus unsealing and reading the legacy bytes. The two are
// measured apart, so the noise of a memory-hard derivation on a busy machine does not swamp the
// rest: each iteration times the derivation alone (an attempt with a wrong password, which costs
// the derivation and fails at the wrapped key), the legacy open, the open of the same records
// sealed with the cheapest derivation (the unsealing and reading alone) and the whole open of
// the file sealed as the program seals. The counter x_legacy is fastest cheap-sealed open /
// fastest legacy open; the aim is at most 1.2.
// Saving sealed is reported too (two derivations: the password's and the hint answer's copy).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "ScratchDir.h"
#include "TypicalRecords.h"
#include "store/AtomicFile.h"
#include "store/PasswordFile.h"
#include "store/SealedFile.h"
#include "store/TreeOperations.h"

namespace {

using namespace quillock;
using bench::MakeRecord;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRecords = 100000;

const quillock::bench::ScratchDir& Scratch() {
    static const quillock::bench::ScratchDir directory("quillock-bench-sealed");
    return directory;
}

struct Corpus {
    RecordTree tree;
    FileSettings settings =
        FileSettings::NewFile("correct horse battery", "Which horse?", "the correct one");
    std::string legacyPath;
    std::string sealedPath;
    std::string cheapPath;
};

// A root, 1% categories below it, the rest items spread over them; the same every run.
std::unique_ptr<Corpus> BuildCorpus() {
    auto corpus = std::make_unique<Corpus>();
    std::mt19937 rng(kRecords);
    RecordTree& tree = corpus->tree;
    TreeNode* root = InsertNode(tree, nullptr, MakeRecord(rng, NodeKind::Root));
    std::vector<TreeNode*> categories;
    for (std::size_t i = 0; i < kRecords / 100; ++i)
        categories.push_back(InsertNode(tree, root, MakeRecord(rng, NodeKind::Category)));
    for (std::size_t i = 1 + categories.size(); i < kRecords; ++i)
        InsertNode(tree, categories[rng() % categories.size()], MakeRecord(rng, NodeKind::Item));
    corpus->legacyPath = Scratch().File("legacy.qlk");
    corpus->sealedPath = Scratch().File("sealed.qlk");
    corpus->cheapPath = Scratch().File("cheap.qlk");
    WritePasswordFile(corpus->cheapPath, tree, corpus->settings,
                      WriteOptions{true, SealParams::Cheapest()});
    WritePasswordFile(corpus->legacyPath, tree, corpus->settings);
    WritePasswordFile(corpus->sealedPath, tree, corpus->settings, WriteOptions{true, {}});
    return corpus;
}

const Corpus& GetCorpus() {
    static const std::unique_ptr<Corpus> corpus = BuildCorpus();
    return *corpus;
}

SealedPasswordPrompt Typing(const std::string& secret) {
    return [secret](const SealedPromptState& state) -> std::optional<SealedEntry> {
        if (state.failedAttempts > 0)
            return std::nullopt;
        return SealedEntry{SecretString(secret), false};
    };
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_OpenSealedAgainstLegacy(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    FieldCipher::Default();
    const std::string sealedBytes = ReadWholeFile(corpus.sealedPath);
    double bestDerive = std::numeric_limits<double>::infinity();
    double bestLegacy = bestDerive;
    double bestSealed = bestDerive;
    double bestCheap = bestDerive;
    for (auto _ : state) {
        auto start = Clock::now();
        const SealedFile::Opened wrong =
            SealedFile::Open(sealedBytes, "wrong", SealedFile::Secret::Password);
        const double derive = Seconds(Clock::now() - start);
        if (wrong.status != SealedFile::Status::WrongSecret) {
            state.SkipWithError("a wrong password was not refused");
            break;
        }

        RecordTree legacyTree;
        FileSettings legacySettings;
        start = Clock::now();
        ReadPasswordFile(corpus.legacyPath, legacyTree, legacySettings, {});
        const double legacy = Seconds(Clock::now() - start);

        RecordTree cheapTree;
        FileSettings cheapSettings;
        start = Clock::now();
        ReadPasswordFile(corpus.cheapPath, cheapTree, cheapSettings, {},
                         Typing(corpus.settings.masterPassword));
        const double cheap = Seconds(Clock::now() - start);

        RecordTree sealedTree;
        FileSettings sealedSettings;
        start = Clock::now();
        const ReadResult result = ReadPasswordFile(corpus.sealedPath, sealedTree, sealedSettings,
                                                   {}, Typing(corpus.settings.masterPassword));
        const double sealed = Seconds(Clock::now() - start);
        if (result.status != ReadStatus::Loaded || sealedTree.Count() != kRecords ||
            legacyTree.Count() != kRecords || cheapTree.Count() != kRecords) {
            state.SkipWithError("a file did not open whole");
            break;
        }
        bestDerive = std::min(bestDerive, derive);
        bestLegacy = std::min(bestLegacy, legacy);
        bestSealed = std::min(bestSealed, sealed);
        bestCheap = std::min(bestCheap, cheap);
        state.SetIterationTime(sealed);
    }
    if (state.iterations() == 0 || bestLegacy <= 0)
        return;
    state.counters["derive_ms_min"] = bestDerive * 1e3;
    state.counters["unseal_read_ms_min"] = bestCheap * 1e3;
    state.counters["legacy_ms_min"] = bestLegacy * 1e3;
    state.counters["sealed_ms_min"] = bestSealed * 1e3;
    state.counters["x_legacy"] = bestCheap / bestLegacy;
}
BENCHMARK(BM_OpenSealedAgainstLegacy)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// Saving: sealed (two derivations and the stream) against legacy, the same tree.
void BM_SaveSealedAgainstLegacy(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    const std::string path = Scratch().File("save.qlk");
    double bestLegacy = std::numeric_limits<double>::infinity();
    double bestSealed = bestLegacy;
    for (auto _ : state) {
        auto start = Clock::now();
        WritePasswordFile(path, corpus.tree, corpus.settings);
        const double legacy = Seconds(Clock::now() - start);
        start = Clock::now();
        WritePasswordFile(path, corpus.tree, corpus.settings, WriteOptions{true, {}});
        const double sealed = Seconds(Clock::now() - start);
        bestLegacy = std::min(bestLegacy, legacy);
        bestSealed = std::min(bestSealed, sealed);
        state.SetIterationTime(sealed);
    }
    if (state.iterations() == 0 || bestLegacy <= 0)
        return;
    state.counters["legacy_ms_min"] = bestLegacy * 1e3;
    state.counters["sealed_ms_min"] = bestSealed * 1e3;
}
BENCHMARK(BM_SaveSealedAgainstLegacy)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
