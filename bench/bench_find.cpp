// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of Find on generated trees of 10,000 and 100,000 records.
//
// BM_FindNextWholeTree: one Find Next from the root that matches nothing, so it walks every
// record, tests every field and the notes, and collects every category it passes for the view to
// expand. It is measured against the plain work the same records need in the same run: every
// field lower-cased into Unicode (one table lookup per byte) and searched once with the standard
// library. Every iteration times both; x_plain is the ratio of the fastest of each. The aim is
// x_plain at most 3 and find_ms_min under 50 at 100,000 records.
//
// BM_FindNextToNextRecord: a Find Next from the middle of the tree that stops in the next
// record. Its cost must not grow with the file (the aim is well under 1 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "TypicalRecords.h"
#include "store/CodePage.h"
#include "store/LowerCase.h"
#include "store/PasswordNode.h"
#include "store/RecordTree.h"
#include "store/TreeOperations.h"
#include "store/TreeSearch.h"

namespace {

using namespace quillock;
using Clock = std::chrono::steady_clock;

// Looked for and never there: its "é" is a byte the generated texts hold, so nothing lets a
// search give up early.
constexpr std::string_view kAbsent = "Qu\xC3\xA9rry-77";
constexpr std::u32string_view kAbsentLower = U"qu\u00E9rry-77";

struct Corpus {
    RecordTree tree;
    // The records in pre-order, as a walk meets them.
    std::vector<const PasswordNode*> records;
    // For BM_FindNextToNextRecord: a record in the middle of the walk, and the text that only
    // the record after it holds (in its title).
    TreeNode* middle = nullptr;
    std::string nextTitle;
};

// Printable ASCII with one character in six from the Latin-1 letters, so folding is exercised
// beyond ASCII.
std::string RandomText(std::mt19937& rng, std::size_t length) {
    std::string text(length, ' ');
    for (char& c : text) {
        c = rng() % 6 == 0 ? static_cast<char>(0xC0 + rng() % 64)
                           : static_cast<char>(' ' + rng() % 95);
    }
    return text;
}

// Copies `from` below `to` in pre-order, as a load inserts a file's records, so that the copies
// lie in memory in the order a walk meets them, as they do in an open file.
void CopyInFileOrder(RecordTree& tree, TreeNode* to, const TreeNode& from) {
    struct Frame {
        const TreeNode* source;
        TreeNode* copy;
        std::size_t next;
    };
    std::vector<Frame> stack{{&from, to, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.source->childCount()) {
            stack.pop_back();
            continue;
        }
        const TreeNode* child = frame.source->child(frame.next++);
        TreeNode* copy = InsertNode(tree, frame.copy, child->record());
        stack.push_back({child, copy, 0});
    }
}

// A root, 1% categories below it, the rest items spread at random over the categories.
std::unique_ptr<Corpus> BuildCorpus(std::size_t count) {
    std::mt19937 rng(static_cast<std::mt19937::result_type>(count));
    RecordTree generated;
    TreeNode* root =
        InsertNode(generated, nullptr, bench::MakeRecord(rng, NodeKind::Root, RandomText));
    const std::size_t categoryCount = std::max<std::size_t>(1, count / 100);
    std::vector<TreeNode*> categories;
    for (std::size_t i = 0; i < categoryCount; ++i)
        categories.push_back(
            InsertNode(generated, root, bench::MakeRecord(rng, NodeKind::Category, RandomText)));
    for (std::size_t i = 1 + categoryCount; i < count; ++i)
        InsertNode(generated, categories[rng() % categoryCount],
                   bench::MakeRecord(rng, NodeKind::Item, RandomText));

    auto corpus = std::make_unique<Corpus>();
    RecordTree& tree = corpus->tree;
    CopyInFileOrder(tree, nullptr, *generated.Top());
    if (tree.Count() != count)
        throw std::logic_error("the generated tree has the wrong size");

    // Halfway through the middle category: an item whose next record is an item too.
    TreeNode* category = tree.FirstRoot()->child(categoryCount / 2);
    if (category->childCount() < 2)
        throw std::logic_error("the middle category is too small");
    corpus->middle = category->child(category->childCount() / 2 - 1);
    corpus->nextTitle = "Next-Record-Marker";
    tree.EditRecord(corpus->middle->nextSibling(),
                    [&](PasswordNode& r) { r.title = corpus->nextTitle; });

    tree.ForEachPreOrder(
        [&](const TreeNode& node, std::size_t) { corpus->records.push_back(&node.record()); });
    return corpus;
}

const Corpus* GetCorpus(benchmark::State& state) {
    static std::map<std::size_t, std::unique_ptr<Corpus>> built;
    const auto count = static_cast<std::size_t>(state.range(0));
    auto& slot = built[count];
    if (!slot) {
        try {
            slot = BuildCorpus(count);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            built.erase(count);
            return nullptr;
        }
    }
    return slot.get();
}

// The plain work: every field of every record lower-cased into a Unicode buffer and searched
// once. Returns how many fields held the text (none, for kAbsent).
class PlainWork {
  public:
    PlainWork() {
        const CodePage& page = CodePage::Default();
        for (int b = 0; b < 256; ++b)
            m_lower[b] = ToLowerCase(page.ToUnicode(static_cast<unsigned char>(b)));
    }
    std::size_t Run(const std::vector<const PasswordNode*>& records, std::u32string_view text) {
        std::size_t found = 0;
        const auto search = [&](const std::string& field) {
            m_buffer.clear();
            for (const char c : field)
                m_buffer.push_back(m_lower[static_cast<unsigned char>(c)]);
            found += m_buffer.find(text) != std::u32string::npos;
        };
        for (const PasswordNode* r : records) {
            for (const std::string* field : {&r->title, &r->userName, &r->password,
                                             &r->hintQuestion, &r->hintAnswer, &r->type, &r->notes})
                search(*field);
            for (const std::string& field : r->customFields)
                search(field);
        }
        return found;
    }

  private:
    std::array<char32_t, 256> m_lower{};
    std::u32string m_buffer;
};

void BM_FindNextWholeTree(benchmark::State& state) {
    const Corpus* corpus = GetCorpus(state);
    if (corpus == nullptr)
        return;
    PlainWork plain;
    double bestPlain = std::numeric_limits<double>::infinity();
    double bestFind = std::numeric_limits<double>::infinity();
    std::size_t expanded = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const std::size_t plainFound = plain.Run(corpus->records, kAbsentLower);
        const double plainSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(plainFound);

        SearchState search;
        start = Clock::now();
        const SearchOutcome outcome =
            SearchTree(search, corpus->tree, corpus->tree.FirstRoot(), kAbsent, true, true);
        const double findSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (plainFound != 0 || outcome.result != SearchOutcome::Result::Finished) {
            state.SkipWithError("the absent text was found");
            break;
        }
        expanded = outcome.expand.size();
        bestPlain = std::min(bestPlain, plainSeconds);
        bestFind = std::min(bestFind, findSeconds);
        state.SetIterationTime(findSeconds);
    }
    if (state.iterations() == 0 || bestPlain <= 0)
        return;
    state.counters["x_plain"] = bestFind / bestPlain;
    state.counters["find_ms_min"] = bestFind * 1e3;
    state.counters["plain_ms_min"] = bestPlain * 1e3;
    state.counters["expanded"] = static_cast<double>(expanded);
}

void BM_FindNextToNextRecord(benchmark::State& state) {
    const Corpus* corpus = GetCorpus(state);
    if (corpus == nullptr)
        return;
    double best = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        // The middle record was the last match: the cursor stands past its notes.
        SearchState search;
        search.m_nFoundField = 0;
        const auto start = Clock::now();
        const SearchOutcome outcome =
            SearchTree(search, corpus->tree, corpus->middle, corpus->nextTitle, true, true);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (outcome.node != corpus->middle->nextSibling()) {
            state.SkipWithError("the search did not stop at the next record");
            break;
        }
        best = std::min(best, seconds);
        state.SetIterationTime(seconds);
    }
    if (state.iterations() > 0)
        state.counters["find_us_min"] = best * 1e6;
}

constexpr int kRepetitions = 3;

}  // namespace

BENCHMARK(BM_FindNextWholeTree)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->MinTime(1.0)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNextToNextRecord)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
