// SPDX-License-Identifier: GPL-3.0-or-later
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
//
// Saving sealed against saving legacy, the same tree, in the same run. The program keeps the keys
// derived for the open file (SealKeyCache), so a save with an unchanged password and hint answer
// derives nothing: the warm sealed save is the legacy save plus enciphering the bytes once more.
// Each iteration times the legacy save, the warm sealed save, sealing the legacy bytes alone with
// the warm keys into no file (the cost of the encryption), and, for contrast, a cold sealed save
// that derives both keys as a save without kept keys does. x_legacy_warm is fastest warm save /
// fastest legacy save; x_legacy_plus_seal is fastest warm save / (fastest legacy save + fastest
// sealing alone), the aim at most 1.2.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
#include "store/SealKeyCache.h"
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

// Saving: a warm sealed save (kept keys), a cold one (two derivations) and a legacy one.
void BM_SaveSealedAgainstLegacy(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    const FileSettings& settings = corpus.settings;
    const std::string path = Scratch().File("save.qlk");
    SealKeyCache keys;
    const WriteOptions warm{true, SealParams::Standard(), &keys};
    const WriteOptions cold{true, SealParams::Standard(), nullptr};
    // The keys as the program has them once the file was opened and saved.
    WritePasswordFile(path, corpus.tree, settings, warm);
    const SecretString legacyBytes(SerializePasswordFile(corpus.tree, settings));
    double bestLegacy = std::numeric_limits<double>::infinity();
    double bestWarm = bestLegacy;
    double bestCold = bestLegacy;
    double bestSeal = bestLegacy;
    for (auto _ : state) {
        auto start = Clock::now();
        WritePasswordFile(path, corpus.tree, settings);
        const double legacy = Seconds(Clock::now() - start);

        const std::uint64_t derived = SealedFile::Derivations(SealedFile::Secret::Password) +
                                      SealedFile::Derivations(SealedFile::Secret::HintAnswer);
        start = Clock::now();
        WritePasswordFile(path, corpus.tree, settings, warm);
        const double warmSave = Seconds(Clock::now() - start);
        start = Clock::now();
        std::size_t sealedSize = 0;
        SealedFile::Writer sealer(
            [&sealedSize](std::string_view piece) { sealedSize += piece.size(); },
            legacyBytes.view().size(), settings.masterPassword, settings.hintQuestion,
            settings.hintAnswer, SealParams::Standard(), {}, &keys);
        sealer.Write(legacyBytes.view());
        sealer.Finish();
        const double seal = Seconds(Clock::now() - start);
        if (SealedFile::Derivations(SealedFile::Secret::Password) +
                SealedFile::Derivations(SealedFile::Secret::HintAnswer) !=
            derived) {
            state.SkipWithError("a save with kept keys derived a key");
            break;
        }
        benchmark::DoNotOptimize(sealedSize);

        start = Clock::now();
        WritePasswordFile(path, corpus.tree, settings, cold);
        const double coldSave = Seconds(Clock::now() - start);

        bestLegacy = std::min(bestLegacy, legacy);
        bestWarm = std::min(bestWarm, warmSave);
        bestCold = std::min(bestCold, coldSave);
        bestSeal = std::min(bestSeal, seal);
        state.SetIterationTime(warmSave);
    }
    if (state.iterations() == 0 || bestLegacy <= 0)
        return;
    state.counters["legacy_ms_min"] = bestLegacy * 1e3;
    state.counters["warm_ms_min"] = bestWarm * 1e3;
    state.counters["seal_only_ms_min"] = bestSeal * 1e3;
    state.counters["cold_ms_min"] = bestCold * 1e3;
    state.counters["x_legacy_warm"] = bestWarm / bestLegacy;
    state.counters["x_legacy_plus_seal"] = bestWarm / (bestLegacy + bestSeal);
    state.counters["x_cold_warm"] = bestCold / bestWarm;
}
BENCHMARK(BM_SaveSealedAgainstLegacy)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
