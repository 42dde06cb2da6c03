// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's tree and field list on a file of 100,000 records: selecting a record,
// Expand All, Collapse All and sorting a category of 10,000 records, each timed as the whole
// operation including the layout and painting that follow it (the event queue is emptied inside
// the clock). The window is shown on the offscreen platform at 1280x800.
//
// The floor of each operation is the same operation on a plain QTreeView over a
// QStandardItemModel of the same shape and the same size on screen, timed in the same iteration,
// so a change in the machine's load falls on both. Counters: op_ms and floor_ms are mean
// milliseconds per operation, ratio is op / floor. BM_WalkRecords gives the cost of visiting
// every record once, the least any whole-tree operation can cost.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWindow>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "ScratchDir.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "commands/CommandIds.h"
#include "store/Edit.h"
#include "store/RecordTree.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/PasswordTreeModel.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace quillock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

constexpr std::size_t kRecords = 100'000;
constexpr std::size_t kBigCategoryChildren = 10'000;
constexpr int kTopCategories = 100, kSubCategories = 9;  // 1,000 categories in all

// Runs the posted events, timers and repaints that an operation left behind.
void Settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The shape both trees are built to: the root, 100 categories with 9 categories each, one of
// those holding 10,000 items and the others the remaining items in turn.
struct Shape {
    struct Record {
        NodeKind kind;
        std::string title;
        int parent;  // index into the records; -1 for the top level
    };
    std::vector<Record> records;
    int bigCategory = -1;
    // Two items far apart: one in the middle of the big category, one in the last category.
    int itemInBig = -1, itemInLast = -1;
};

Shape MakeShape() {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> letter(0, 51);
    auto title = [&] {
        std::string t(20, ' ');
        for (char& c : t) {
            const int l = letter(random);
            c = static_cast<char>(l < 26 ? 'a' + l : 'A' + (l - 26));
        }
        return t;
    };
    Shape s;
    s.records.push_back({NodeKind::Root, "Large file", -1});
    std::vector<int> categories;
    for (int top = 0; top < kTopCategories; ++top) {
        const int parent = static_cast<int>(s.records.size());
        s.records.push_back({NodeKind::Category, "Category " + std::to_string(top), 0});
        categories.push_back(parent);
        for (int sub = 0; sub < kSubCategories; ++sub) {
            categories.push_back(static_cast<int>(s.records.size()));
            s.records.push_back({NodeKind::Category,
                                 "Category " + std::to_string(top) + "." + std::to_string(sub),
                                 parent});
        }
    }
    s.bigCategory = categories[categories.size() / 2];
    for (std::size_t i = 0; i < kBigCategoryChildren; ++i) {
        if (i == kBigCategoryChildren / 2)
            s.itemInBig = static_cast<int>(s.records.size());
        s.records.push_back({NodeKind::Item, title(), s.bigCategory});
    }
    std::vector<int> others;
    for (int c : categories) {
        if (c != s.bigCategory)
            others.push_back(c);
    }
    for (std::size_t i = 0; s.records.size() < kRecords; ++i)
        s.records.push_back({NodeKind::Item, title(), others[i % others.size()]});
    for (int i = static_cast<int>(s.records.size()); i-- > 0;) {
        if (s.records[static_cast<std::size_t>(i)].parent == others.back()) {
            s.itemInLast = i;
            break;
        }
    }
    return s;
}

// The window with the file open, and the plain view beside it.
struct Bench {
    QApplication* app = nullptr;
    PasswordDocument* document = nullptr;
    CMainFrame* frame = nullptr;
    CPasswordTreeView* tree = nullptr;
    std::vector<TreeNode*> nodes;  // by shape index

    QStandardItemModel* plainModel = nullptr;
    QTreeView* plain = nullptr;
    std::vector<QStandardItem*> items;  // by shape index

    Shape shape;

    TreeNode* Node(int i) const { return nodes[static_cast<std::size_t>(i)]; }
    QModelIndex PlainIndex(int i) const { return items[static_cast<std::size_t>(i)]->index(); }
};

void WaitUntilExposed(QWidget* widget) {
    for (int i = 0; i < 1000 && !(widget->windowHandle() && widget->windowHandle()->isExposed());
         ++i)
        Settle();
}

Bench& TheBench() {
    // The directory outlives the window: it is removed at exit, while the window and the
    // application are simply left to the end of the process.
    static quillock::bench::ScratchDir scratch("quillock-bench-views");
    static Bench* bench = [] {
        auto* b = new Bench;
        // Headless, and with its settings and data kept out of the user's.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fs::create_directories(scratch.File("config"));
        fs::create_directories(scratch.File("data"));
        setenv("XDG_CONFIG_HOME", scratch.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", scratch.File("data").c_str(), 1);
        static int argc = 1;
        static char name[] = "bench_views";
        static char* argv[] = {name, nullptr};
        b->app = new QApplication(argc, argv);
        b->shape = MakeShape();

        // The file as an open would leave it, records and all.
        RecordTree loaded;
        b->nodes.reserve(b->shape.records.size());
        for (const Shape::Record& r : b->shape.records) {
            PasswordNode record;
            record.kind = r.kind;
            record.title = r.title;
            record.icon = r.kind == NodeKind::Item ? kItemIcon : kCategoryIcon;
            if (r.kind == NodeKind::Item) {
                record.userName = "someone@example.org";
                record.password = "d8Fq-7zLw!pR2vKx";
                record.notes = std::string(100, 'n');
            }
            TreeNode* parent = r.parent < 0 ? nullptr : b->Node(r.parent);
            b->nodes.push_back(loaded.Insert(parent, TVI_LAST, std::move(record)));
        }
        b->document = new PasswordDocument;
        b->frame = new CMainFrame(*b->document);
        b->document->Session().Apply(Edit::Import(nullptr, loaded));
        b->tree = b->frame->GetTreeView();
        b->tree->SelectNode(b->document->Tree().FirstRoot());
        b->frame->UpdateCommandUI();
        b->frame->resize(1280, 800);
        b->frame->show();
        WaitUntilExposed(b->frame);

        b->plainModel = new QStandardItemModel;
        for (const Shape::Record& r : b->shape.records) {
            auto* item = new QStandardItem(QString::fromStdString(r.title));
            item->setEditable(false);
            QStandardItem* parent = r.parent < 0 ? b->plainModel->invisibleRootItem()
                                                 : b->items[static_cast<std::size_t>(r.parent)];
            parent->appendRow(item);
            b->items.push_back(item);
        }
        b->plain = new QTreeView;
        b->plain->setHeaderHidden(true);
        b->plain->setUniformRowHeights(true);
        b->plain->setAnimated(false);
        b->plain->setModel(b->plainModel);
        b->plain->resize(b->tree->size());
        b->plain->show();
        WaitUntilExposed(b->plain);
        Settle();
        return b;
    }();
    return *bench;
}

bool CommandEnabled(Bench& b, int id, benchmark::State& state) {
    if (b.frame->Router().IsEnabled(id))
        return true;
    state.SkipWithError("the command is disabled in this state");
    return false;
}

void Report(benchmark::State& state, double operation, double floor) {
    const double n = static_cast<double>(state.iterations());
    state.counters["op_ms"] = operation / n * 1e3;
    state.counters["floor_ms"] = floor / n * 1e3;
    state.counters["ratio"] = floor > 0 ? operation / floor : 0;
}

// Times `op` with what it leaves in the event queue.
template <typename F>
double Timed(F&& op) {
    const auto start = Clock::now();
    op();
    Settle();
    return Seconds(Clock::now() - start);
}

// Visiting every record once through the store.
void BM_WalkRecords(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state) {
        std::size_t titleBytes = 0;
        b.document->Tree().ForEachPreOrder(
            [&](const TreeNode& node, std::size_t) { titleBytes += node.record().title.size(); });
        benchmark::DoNotOptimize(titleBytes);
    }
}
BENCHMARK(BM_WalkRecords)->Unit(benchmark::kMillisecond);

// Selecting a record: the caret moves, its parents open, the tree scrolls to it and the field
// list and the notes fill. Argument 0 starts each time from a collapsed tree, 1 keeps the whole
// tree expanded and jumps between two records 90,000 rows apart.
void BM_SelectRecord(benchmark::State& state) {
    Bench& b = TheBench();
    const bool expanded = state.range(0) != 0;
    if (expanded) {
        b.tree->ExpandAllNodes();
        b.plain->expandAll();
    }
    Settle();
    double operation = 0, floor = 0;
    int next = 0;
    for (auto _ : state) {
        const int target = next++ % 2 == 0 ? b.shape.itemInBig : b.shape.itemInLast;
        if (!expanded) {
            b.tree->CollapseAllNodes();
            b.plain->collapseAll();
            Settle();
        }
        floor += Timed([&] {
            b.plain->selectionModel()->setCurrentIndex(b.PlainIndex(target),
                                                       QItemSelectionModel::ClearAndSelect);
            b.plain->scrollTo(b.PlainIndex(target));
        });
        const double elapsed = Timed([&] { b.tree->SelectNode(b.Node(target)); });
        operation += elapsed;
        state.SetIterationTime(elapsed);
        if (b.frame->GetListView()->ShownNode() != b.Node(target) ||
            b.frame->GetListView()->RowCount() == 0) {
            state.SkipWithError("the field list does not show the selected record");
            break;
        }
    }
    Report(state, operation, floor);
    b.tree->CollapseAllNodes();
    b.plain->collapseAll();
    b.tree->SelectNode(b.document->Tree().FirstRoot());
    Settle();
}
BENCHMARK(BM_SelectRecord)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Expand All from a collapsed tree, the caret on the root (where Collapse All leaves it).
void BM_ExpandAll(benchmark::State& state) {
    Bench& b = TheBench();
    const int last = b.shape.itemInLast;
    double operation = 0, floor = 0;
    for (auto _ : state) {
        b.tree->SelectNode(b.document->Tree().FirstRoot());
        b.tree->CollapseAllNodes();
        b.plain->setCurrentIndex(b.PlainIndex(0));
        b.plain->collapseAll();
        Settle();
        if (!CommandEnabled(b, cmd::ID_EXPAND_ALL, state))
            break;
        floor += Timed([&] {
            b.plain->expandAll();
            b.plain->scrollTo(b.plain->currentIndex());
        });
        const double elapsed = Timed([&] { b.frame->OnCommand(cmd::ID_EXPAND_ALL); });
        operation += elapsed;
        state.SetIterationTime(elapsed);
        if (!b.tree->isExpanded(b.tree->TreeModel()->IndexFromNode(b.Node(last)->parent()))) {
            state.SkipWithError("Expand All left a category closed");
            break;
        }
    }
    Report(state, operation, floor);
}
BENCHMARK(BM_ExpandAll)->UseManualTime()->Unit(benchmark::kMillisecond);

// Collapse All of the fully expanded tree; the caret, on an item that ends up hidden, moves to
// the root and the field list refills.
void BM_CollapseAll(benchmark::State& state) {
    Bench& b = TheBench();
    double operation = 0, floor = 0;
    for (auto _ : state) {
        b.tree->ExpandAllNodes();
        b.tree->SelectNode(b.Node(b.shape.itemInBig));
        b.plain->expandAll();
        b.plain->setCurrentIndex(b.PlainIndex(b.shape.itemInBig));
        Settle();
        if (!CommandEnabled(b, cmd::ID_COLLAPSE_ALL, state))
            break;
        floor += Timed([&] { b.plain->collapseAll(); });
        const double elapsed = Timed([&] { b.frame->OnCommand(cmd::ID_COLLAPSE_ALL); });
        operation += elapsed;
        state.SetIterationTime(elapsed);
        if (b.tree->SelectedNode() != b.document->Tree().FirstRoot()) {
            state.SkipWithError("Collapse All left the caret on a hidden record");
            break;
        }
    }
    Report(state, operation, floor);
}
BENCHMARK(BM_CollapseAll)->UseManualTime()->Unit(benchmark::kMillisecond);

// Whether the children run in the order Sort Alphabetical gives: by title, ignoring case.
bool SortedByTitle(const TreeNode& parent) {
    QString previous;
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        QString title = QString::fromStdString(parent.child(i)->record().title).toCaseFolded();
        if (QString::compare(previous, title) > 0)
            return false;
        previous = std::move(title);
    }
    return true;
}

// Sort Alphabetical of the big category, selected and open, from the same shuffled order each
// time. Argument 0: the rest of the tree closed; 1: the whole tree expanded, as opening a file
// leaves it.
void BM_SortBigCategory(benchmark::State& state) {
    Bench& b = TheBench();
    TreeNode* big = b.Node(b.shape.bigCategory);
    QStandardItem* plainBig = b.items[static_cast<std::size_t>(b.shape.bigCategory)];
    // A fixed random order to shuffle both back into before every sort.
    std::mt19937 random(7);
    std::unordered_map<const PasswordNode*, std::uint32_t> shuffleKey;
    constexpr int kShuffleRole = Qt::UserRole + 7;
    for (std::size_t i = 0; i < big->childCount(); ++i) {
        const std::uint32_t key = random();
        shuffleKey.emplace(&big->child(i)->record(), key);
        plainBig->child(static_cast<int>(i))->setData(key, kShuffleRole);
    }
    b.tree->SelectNode(b.document->Tree().FirstRoot());
    if (state.range(0) != 0) {
        b.tree->ExpandAllNodes();
        b.plain->expandAll();
    } else {
        b.tree->CollapseAllNodes();
        b.plain->collapseAll();
    }
    b.tree->SelectNode(big);
    b.tree->expand(b.tree->TreeModel()->IndexFromNode(big));
    b.plain->setCurrentIndex(plainBig->index());
    b.plain->scrollTo(plainBig->index());
    b.plain->expand(plainBig->index());
    Settle();
    double operation = 0, floor = 0;
    for (auto _ : state) {
        b.document->Session().Apply(
            Edit::Sort(big, [&](const PasswordNode& x, const PasswordNode& y) {
                return shuffleKey.at(&x) < shuffleKey.at(&y);
            }));
        b.plainModel->setSortRole(kShuffleRole);
        plainBig->sortChildren(0);
        b.plainModel->setSortRole(Qt::DisplayRole);
        Settle();
        if (b.tree->SelectedNode() != big) {
            state.SkipWithError("the big category is no longer selected");
            break;
        }
        if (!CommandEnabled(b, cmd::ID_SORT_ALPHABETICAL, state))
            break;
        floor += Timed([&] { plainBig->sortChildren(0); });
        const double elapsed = Timed([&] { b.frame->OnCommand(cmd::ID_SORT_ALPHABETICAL); });
        operation += elapsed;
        state.SetIterationTime(elapsed);
        if (!SortedByTitle(*big)) {
            state.SkipWithError("the category was not sorted");
            break;
        }
    }
    Report(state, operation, floor);
}
BENCHMARK(BM_SortBigCategory)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
