// SPDX-License-Identifier: GPL-3.0-or-later
// Merging another copy of a file against loading the file. Two files of the same records, one
// with 1% of its items' passwords changed, are written once; each iteration loads the first
// (the baseline) and then merges the second into it: reading it, comparing it record by record
// and applying the merge as one edit. The counter x_load is the ratio of the fastest merge to
// the fastest load, both measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "ScratchDir.h"
#include "TypicalRecords.h"
#include "store/FileSession.h"
#include "store/Merge.h"
#include "store/PasswordFile.h"
#include "store/SystemRandomSource.h"
#include "store/TreeOperations.h"

namespace quillock {
namespace {

using Clock = std::chrono::steady_clock;

// Root, categories of 1,000 items each, `records` records in all; every 100th item of the other
// copy has a new password.
struct Copies {
    bench::ScratchDir dir{"quillock-bench-merge"};
    std::string mine = dir.File("mine.qlk");
    std::string theirs = dir.File("theirs.qlk");

    explicit Copies(std::size_t records) {
        std::mt19937 rng(42);
        RecordTree one, other;
        TreeNode* rootOne = InsertNode(one, nullptr, bench::MakeRecord(rng, NodeKind::Root));
        TreeNode* rootOther = InsertNode(other, nullptr, rootOne->record());
        TreeNode* categoryOne = nullptr;
        TreeNode* categoryOther = nullptr;
        for (std::size_t i = 1; i < records; ++i) {
            if ((i - 1) % 1001 == 0) {
                const PasswordNode category = bench::MakeRecord(rng, NodeKind::Category);
                categoryOne = InsertNode(one, rootOne, category);
                categoryOther = InsertNode(other, rootOther, category);
                continue;
            }
            PasswordNode item = bench::MakeRecord(rng, NodeKind::Item);
            InsertNode(one, categoryOne, item);
            if (i % 100 == 0)
                item.password = bench::RandomText(rng, 16);
            InsertNode(other, categoryOther, item);
        }
        const FileSettings settings = FileSettings::NewFile("pw", "", "");
        WritePasswordFile(mine, one, settings);
        WritePasswordFile(theirs, other, settings);
    }
};

void BM_MergeAgainstLoad(benchmark::State& state) {
    const Copies copies(static_cast<std::size_t>(state.range(0)));
    const auto once = [](const FileSettings&) { return true; };
    double bestLoad = 0, bestMerge = 0;
    std::size_t conflicts = 0;
    for (auto _ : state) {
        const Clock::time_point loadStart = Clock::now();
        auto loaded = std::make_unique<RecordTree>();
        FileSettings settings;
        ReadPasswordFile(copies.mine, *loaded, settings, once);
        const double load = std::chrono::duration<double>(Clock::now() - loadStart).count();

        FileSession session;
        session.Apply(Edit::Import(nullptr, *loaded));
        const Clock::time_point mergeStart = Clock::now();
        const Merge merge(session.Tree(),
                          Merge::ReadQuillockFile(copies.theirs, once, {}, FieldCipher::Default()),
                          "theirs.qlk", 0, SystemRandomSource::Shared());
        session.Apply(merge.MakeEdit());
        const double took = std::chrono::duration<double>(Clock::now() - mergeStart).count();
        conflicts = merge.Count(MergeChange::Kind::Conflict);

        state.SetIterationTime(took);
        bestLoad = bestLoad == 0 ? load : std::min(bestLoad, load);
        bestMerge = bestMerge == 0 ? took : std::min(bestMerge, took);
    }
    state.counters["x_load"] = bestMerge / bestLoad;
    state.counters["conflicts"] = static_cast<double>(conflicts);
}

}  // namespace
}  // namespace quillock

BENCHMARK(quillock::BM_MergeAgainstLoad)
    ->Arg(100'000)
    ->UseManualTime()
    ->MinTime(1.0)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
