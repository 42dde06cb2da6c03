// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the edit journal: every change of the open file goes through FileSession::Apply
// and is kept for Undo, so the journal's cost is paid on every edit.
//
//  - BM_MoveBranchAndUndo: a category of 1,000 items moved into another category and moved back
//    with Undo (the Time column is a chain of 100 moves and their 100 Undos; the counters are
//    per move). Each iteration also times two baselines of the same size on a plain tree of the
//    same shape: copying the 1,000 titles of the branch into a vector (x_titles), and
//    RecordTree::Move there and back without edits or journal (x_tree_move, the journal's own
//    overhead). The aim is an apply and an undo under 1 ms each.
//  - BM_JournalAfterFieldEdits: 1,000 password changes made as the field list makes them (the
//    whole record, changed, given to Edit::SetRecord). The journal's own count of its bytes
//    (JournalFootprint) and the heap it really took are set against the size of one record.
//  - BM_ImportAndUndo: an import of a 10,000-record file's tree and its Undo, against copying the
//    10,000 titles into a vector; and the next edit after that Undo, which frees the undone
//    import's records.
//
// Times are the thread's CPU time, so that a machine busy with other work, which takes the CPU
// away from a step of a few milliseconds more often than from one of a few microseconds, does
// not skew the ratios; they are medians of the per-iteration samples, and the ratios are taken
// between medians of the same run, so they hold across machines where absolute times do not.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "ThreadCpuClock.h"
#include "TypicalRecords.h"
#include "store/Edit.h"
#include "store/FileSession.h"
#include "store/FileSettings.h"
#include "store/PasswordFile.h"
#include "store/PasswordNode.h"
#include "store/RecordTree.h"
#include "store/TreeOperations.h"

namespace {

using namespace quillock;
using bench::MakeRecord;

using Clock = bench::ThreadCpuClock;

const bench::ScratchDir& Scratch() {
    static const bench::ScratchDir directory("quillock-bench-edits");
    return directory;
}

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Per-iteration times of one measured step; the median is the figure reported.
class Samples {
  public:
    // One sample: `d` spent on `count` like steps.
    void Add(Clock::duration d, std::size_t count = 1) {
        m_values.push_back(Micros(d) / static_cast<double>(count));
    }
    double Median() {
        if (m_values.empty())
            return 0;
        auto middle = m_values.begin() + static_cast<std::ptrdiff_t>(m_values.size() / 2);
        std::nth_element(m_values.begin(), middle, m_values.end());
        return *middle;
    }

  private:
    std::vector<double> m_values;
};

// The file a session benchmark opens, and the same records in a plain tree. Written to disk and
// opened through the session, so the journal starts empty as it does for the user.
struct BranchFile {
    RecordTree tree;
    TreeNode* root = nullptr;
    std::vector<TreeNode*> categories;
    std::string path;
};

// A root; below it one category per entry of `itemCounts`, holding that many items. False (the
// benchmark skipped) when the file cannot be written.
bool BuildBranchFile(benchmark::State& state, BranchFile& file,
                     const std::vector<std::size_t>& itemCounts, const std::string& name) {
    std::mt19937 rng(static_cast<std::mt19937::result_type>(itemCounts.front()));
    file.root = InsertNode(file.tree, nullptr, MakeRecord(rng, NodeKind::Root));
    for (std::size_t count : itemCounts) {
        TreeNode* category = InsertNode(file.tree, file.root, MakeRecord(rng, NodeKind::Category));
        for (std::size_t i = 0; i < count; ++i)
            InsertNode(file.tree, category, MakeRecord(rng, NodeKind::Item));
        file.categories.push_back(category);
    }
    try {
        file.path = Scratch().File(name + ".qlk");
        WritePasswordFile(file.path, file.tree,
                          FileSettings::NewFile("correct horse battery", "Which horse?",
                                                "the correct one"));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

// Opens the file in `session`; false (the benchmark skipped) when it does not open whole.
bool OpenInSession(benchmark::State& state, FileSession& session, const BranchFile& file) {
    try {
        session.Open(file.path, {}, {});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    if (session.Tree().Count() != file.tree.Count() || session.JournalSize() != 0) {
        state.SkipWithError("the file did not open as written");
        return false;
    }
    return true;
}

// The titles of a branch's children copied into a vector: a pass over every record of the
// branch, the least any work on the branch as a whole could cost.
Clock::duration CopyTitles(const TreeNode& branch) {
    const auto start = Clock::now();
    std::vector<std::string> titles;
    titles.reserve(branch.childCount());
    for (std::size_t i = 0; i < branch.childCount(); ++i)
        titles.push_back(branch.child(i)->record().title);
    benchmark::DoNotOptimize(titles.data());
    benchmark::ClobberMemory();
    return Clock::now() - start;
}

// The titles of a whole tree in pre-order, as above.
Clock::duration CopyAllTitles(const RecordTree& tree) {
    const auto start = Clock::now();
    std::vector<std::string> titles;
    titles.reserve(tree.Count());
    tree.ForEachPreOrder(
        [&](const TreeNode& node, std::size_t) { titles.push_back(node.record().title); });
    benchmark::DoNotOptimize(titles.data());
    benchmark::ClobberMemory();
    return Clock::now() - start;
}

// A single move takes well under a microsecond, close to the clock's own cost, so moves are
// timed in a chain: the branch goes from category to category, each step one edit of the
// journal, and the chain of Undos brings it back. Applying a move after Undo frees the move
// undone before, so each apply in the chain pays for one freed edit, as it does for the user.
constexpr std::size_t kChain = 100;

void BM_MoveBranchAndUndo(benchmark::State& state) {
    const auto items = static_cast<std::size_t>(state.range(0));
    // The branch that moves, then the categories it moves through.
    std::vector<std::size_t> itemCounts{items};
    itemCounts.resize(1 + kChain, 10);
    BranchFile file;
    FileSession session;
    if (!BuildBranchFile(state, file, itemCounts, "move-" + std::to_string(items)) ||
        !OpenInSession(state, session, file))
        return;
    TreeNode* root = session.Tree().FirstRoot();
    TreeNode* branch = root->child(0);
    std::vector<TreeNode*> targets;
    for (std::size_t i = 1; i <= kChain; ++i)
        targets.push_back(root->child(i));
    TreeNode* plainBranch = file.categories[0];
    const std::vector<TreeNode*> plainTargets(file.categories.begin() + 1, file.categories.end());
    const std::size_t records = session.Tree().Count();

    Samples apply;
    Samples undo;
    Samples treeMove;
    Samples treeMoveBack;
    Samples titles;
    for (auto _ : state) {
        titles.Add(CopyTitles(*plainBranch));

        // The same chain on a plain tree: there through every category, and back again.
        bool plainMoved = true;
        auto start = Clock::now();
        for (TreeNode* target : plainTargets)
            plainMoved &= file.tree.Move(plainBranch, target, target->childCount());
        auto moved = Clock::now();
        for (std::size_t i = kChain - 1; i > 0; --i)
            file.tree.Move(plainBranch, plainTargets[i - 1], plainTargets[i - 1]->childCount());
        file.tree.Move(plainBranch, file.root, 0);
        auto back = Clock::now();
        treeMove.Add(moved - start, kChain);
        treeMoveBack.Add(back - moved, kChain);

        std::size_t applied = 0;
        start = Clock::now();
        for (TreeNode* target : targets)
            applied += session.Apply(Edit::Move(branch, target, TVI_LAST)) ? 1 : 0;
        moved = Clock::now();
        const bool movedThrough = branch->parent() == targets.back();
        for (std::size_t i = 0; i < kChain; ++i)
            session.Undo();
        back = Clock::now();
        apply.Add(moved - start, kChain);
        undo.Add(back - moved, kChain);
        state.SetIterationTime(std::chrono::duration<double>(back - start).count());

        if (!plainMoved || plainBranch->parent() != file.root || applied != kChain ||
            !movedThrough || branch->parent() != root || branch->row() != 0 ||
            session.Tree().Count() != records || session.CanUndo()) {
            state.SkipWithError("the branch did not move there and back");
            break;
        }
    }
    const double applyUs = apply.Median();
    const double undoUs = undo.Median();
    const double titlesUs = titles.Median();
    const double treeMoveUs = treeMove.Median();
    const double treeMoveBackUs = treeMoveBack.Median();
    state.counters["apply_us"] = applyUs;
    state.counters["undo_us"] = undoUs;
    state.counters["titles_us"] = titlesUs;
    state.counters["tree_move_us"] = treeMoveUs;
    if (titlesUs > 0 && treeMoveUs > 0 && treeMoveBackUs > 0) {
        state.counters["apply_x_titles"] = applyUs / titlesUs;
        state.counters["undo_x_titles"] = undoUs / titlesUs;
        state.counters["apply_x_tree_move"] = applyUs / treeMoveUs;
        state.counters["undo_x_tree_move"] = undoUs / treeMoveBackUs;
    }
}

#if defined(__GLIBC__)
// Bytes the allocator has handed out and not had back, chunk overhead included.
std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif

void BM_JournalAfterFieldEdits(benchmark::State& state) {
#if defined(__GLIBC__)
    const auto edits = static_cast<std::size_t>(state.range(0));
    BranchFile file;
    if (!BuildBranchFile(state, file, {edits}, "fields-" + std::to_string(edits)))
        return;
    std::mt19937 rng(7);
    std::vector<std::string> passwords;
    for (std::size_t i = 0; i < edits; ++i)
        passwords.push_back(bench::RandomText(rng, 16));

    // One record as the tree holds it: the record itself and the heap its texts take, measured
    // over copies of the same items.
    double recordBytes = 0;
    {
        std::vector<PasswordNode> copies;
        copies.reserve(edits);
        const std::size_t before = HeapInUse();
        for (std::size_t i = 0; i < edits; ++i)
            copies.push_back(file.categories[0]->child(i)->record());
        recordBytes = static_cast<double>(HeapInUse() - before) / static_cast<double>(edits) +
                      sizeof(PasswordNode);
    }

    double footprint = 0;
    double heapGrowth = 0;
    for (auto _ : state) {
        FileSession session;
        if (!OpenInSession(state, session, file))
            return;
        TreeNode* category = session.Tree().FirstRoot()->child(0);
        const std::size_t heapBefore = HeapInUse();
        for (std::size_t i = 0; i < edits; ++i) {
            TreeNode* item = category->child(i);
            PasswordNode updated = item->record();
            updated.password = passwords[i];
            session.Apply(Edit::SetRecord(item, std::move(updated)).Named("Edit Password"));
        }
        heapGrowth = static_cast<double>(HeapInUse() - heapBefore);
        footprint = static_cast<double>(session.JournalFootprint());
        if (session.JournalSize() != edits || category->child(edits - 1)->record().password !=
                                                  passwords[edits - 1]) {
            state.SkipWithError("not every edit was kept");
            return;
        }
    }
    const double count = static_cast<double>(edits);
    state.counters["journal_bytes"] = footprint;
    state.counters["journal_bytes_per_edit"] = footprint / count;
    state.counters["heap_bytes_per_edit"] = heapGrowth / count;
    state.counters["record_bytes"] = recordBytes;
    state.counters["journal_x_record"] = footprint / count / recordBytes;
    state.counters["heap_x_record"] = heapGrowth / count / recordBytes;
#else
    state.SkipWithError("heap figures need glibc's mallinfo2");
    for (auto _ : state) {
    }
#endif
}

// An imported file's tree as Import leaves it before the edit: its root turned category at the
// top, 1% categories below that, and items spread over them.
void BuildIncoming(RecordTree& incoming, const std::vector<PasswordNode>& records) {
    TreeNode* top = incoming.Insert(nullptr, TVI_LAST, records[0]);
    const std::size_t categoryCount = std::max<std::size_t>(1, records.size() / 100);
    std::vector<TreeNode*> categories;
    for (std::size_t i = 1; i <= categoryCount && i < records.size(); ++i)
        categories.push_back(incoming.Insert(top, TVI_LAST, records[i]));
    for (std::size_t i = categories.size() + 1; i < records.size(); ++i)
        incoming.Insert(categories[i % categories.size()], TVI_LAST, records[i]);
}

void BM_ImportAndUndo(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    BranchFile file;
    FileSession session;
    if (!BuildBranchFile(state, file, {100, 100}, "import-" + std::to_string(count)) ||
        !OpenInSession(state, session, file))
        return;
    TreeNode* root = session.Tree().FirstRoot();
    const std::size_t before = session.Tree().Count();

    std::mt19937 rng(static_cast<std::mt19937::result_type>(count));
    std::vector<PasswordNode> records;
    records.push_back(MakeRecord(rng, NodeKind::Category));
    for (std::size_t i = 1; i <= count / 100; ++i)
        records.push_back(MakeRecord(rng, NodeKind::Category));
    while (records.size() < count)
        records.push_back(MakeRecord(rng, NodeKind::Item));

    PasswordNode renamed = root->record();
    renamed.title += " (renamed)";

    Samples apply;
    Samples undo;
    Samples nextEdit;
    Samples titles;
    for (auto _ : state) {
        RecordTree incoming;
        BuildIncoming(incoming, records);
        if (incoming.Count() != count) {
            state.SkipWithError("the incoming tree has the wrong size");
            break;
        }
        titles.Add(CopyAllTitles(incoming));

        auto start = Clock::now();
        const bool applied =
            static_cast<bool>(session.Apply(Edit::Import(root, incoming).Named("Import")));
        const auto imported = Clock::now();
        const std::size_t afterImport = session.Tree().Count();
        session.Undo();
        const auto undone = Clock::now();
        apply.Add(imported - start);
        undo.Add(undone - imported);
        state.SetIterationTime(std::chrono::duration<double>(undone - start).count());

        // The next edit ends the redo branch, freeing the undone import's records.
        start = Clock::now();
        session.Apply(Edit::SetRecord(root, renamed).Named("Edit Title"));
        nextEdit.Add(Clock::now() - start);
        session.Undo();

        if (!applied || afterImport != before + count || session.Tree().Count() != before ||
            session.JournalSize() != 1) {
            state.SkipWithError("the import was not taken back whole");
            break;
        }
    }
    const double applyUs = apply.Median();
    const double undoUs = undo.Median();
    const double titlesUs = titles.Median();
    const double nextUs = nextEdit.Median();
    state.counters["apply_ms"] = applyUs / 1e3;
    state.counters["undo_ms"] = undoUs / 1e3;
    state.counters["titles_ms"] = titlesUs / 1e3;
    state.counters["next_edit_ms"] = nextUs / 1e3;
    if (titlesUs > 0) {
        state.counters["apply_x_titles"] = applyUs / titlesUs;
        state.counters["undo_x_titles"] = undoUs / titlesUs;
        state.counters["next_edit_x_titles"] = nextUs / titlesUs;
    }
}

// Each timed benchmark runs three times; the median of the three is the figure to quote, as it
// stands even when a burst of other work on the machine spoils one run.
void Timed(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->MinTime(0.5)->Repetitions(3)->DisplayAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_MoveBranchAndUndo)->Arg(1'000)->Apply(Timed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalAfterFieldEdits)->Arg(1'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAndUndo)->Arg(10'000)->Apply(Timed)->Unit(benchmark::kMillisecond);
