// SPDX-License-Identifier: GPL-3.0-or-later
// Importing 100,000 entries from a KeePass 2 XML export against reading the same records from a
// password file. Both start from bytes in memory; each iteration times the read of the password
// file and then the import of the XML, in the thread's CPU time, (parse, lay-out into categories, conversion to the code
// page and the import edit), and the counter xml_x_qlk is the ratio of the fastest of each. The
// aim is an import within twice the read.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>
#include <random>
#include <string>

#include "ThreadCpuClock.h"
#include "TypicalRecords.h"
#include "store/FileSession.h"
#include "store/FormatImport.h"
#include "store/FormatTable.h"
#include "store/KeePassXml.h"
#include "store/PasswordFile.h"
#include "store/RecordTree.h"
#include "store/TreeOperations.h"

namespace {

using namespace quillock;
using Clock = bench::ThreadCpuClock;

constexpr std::size_t kItemsPerCategory = 100;

struct Sources {
    std::string qlk;
    std::string xml;
};

// 100,000 items in 1,000 categories below one root, as a password file and as KeePass 2 XML.
const Sources& Files() {
    static const Sources sources = [] {
        std::mt19937 rng(7);
        RecordTree tree;
        TreeNode* root = InsertNode(tree, nullptr, bench::MakeRecord(rng, NodeKind::Root));
        for (std::size_t c = 0; c < 100000 / kItemsPerCategory; ++c) {
            TreeNode* category =
                InsertNode(tree, root, bench::MakeRecord(rng, NodeKind::Category));
            for (std::size_t i = 0; i < kItemsPerCategory; ++i)
                InsertNode(tree, category, bench::MakeRecord(rng, NodeKind::Item));
        }
        Sources s;
        s.qlk = SerializePasswordFile(tree, FileSettings::NewFile("pw", "", ""));
        s.xml = std::string(KeePassXml::Write(tree, CodePage::Default()).bytes.view());
        return s;
    }();
    return sources;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ImportKeePassXml100k(benchmark::State& state) {
    const Sources& files = Files();
    double fastestRead = std::numeric_limits<double>::max();
    double fastestImport = std::numeric_limits<double>::max();
    std::size_t imported = 0;
    for (auto _ : state) {
        {
            RecordTree tree;
            FileSettings settings;
            const auto start = Clock::now();
            ParsePasswordFile(files.qlk, "bench.qlk", tree, settings, {});
            fastestRead = std::min(fastestRead, Seconds(Clock::now() - start));
            benchmark::DoNotOptimize(tree.Count());
        }
        {
            FileSession session;
            PasswordNode root;
            root.kind = NodeKind::Root;
            TreeNode* target = session.Apply(Edit::Insert(nullptr, TVI_LAST, root)).node;
            FormatImportSource source;
            source.path = "bench.xml";
            source.format = FormatTable::Find("keepass-xml");
            const auto start = Clock::now();
            imported = ImportFormatBytes(files.xml, source, session, target).itemsAdded;
            fastestImport = std::min(fastestImport, Seconds(Clock::now() - start));
        }
    }
    if (imported != 100000 + 100000 / kItemsPerCategory + 1)
        state.SkipWithError("the import did not give every record");
    state.counters["qlk_read_ms"] = fastestRead * 1e3;
    state.counters["xml_import_ms"] = fastestImport * 1e3;
    state.counters["xml_x_qlk"] = fastestImport / fastestRead;
}
BENCHMARK(BM_ImportKeePassXml100k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
