// SPDX-License-Identifier: GPL-3.0-or-later
// The notes pane showing a note of 20 MiB on one line with no blank in it (what one long CSV
// line imports), timed from loading the record to the pane laid out and painted on screen (the
// event queue is emptied inside the clock). The window is shown on the offscreen platform.
//
// The floor is a plain QPlainTextEdit, never shown, handed the same text with setPlainText in the
// same iteration: the cost of building the text's document, which no way of showing it avoids.
// Counters: op_ms and floor_ms are mean milliseconds per load, ratio is op / floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>

#include <chrono>
#include <memory>
#include <string>

#include "store/RecordTree.h"
#include "views/CNotesView.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quillock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_notes";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

void Settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_LongNoteShows(benchmark::State& state) {
    App();
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
    RecordTree tree;
    PasswordNode root;
    root.title = "Vault";
    root.kind = NodeKind::Root;
    TreeNode* top = tree.Insert(nullptr, TVI_LAST, root);
    PasswordNode item;
    item.title = "Long";
    item.kind = NodeKind::Item;
    item.notes.assign(size, 'x');
    TreeNode* node = tree.Insert(top, TVI_LAST, item);
    PasswordNode other;
    other.title = "Short";
    other.kind = NodeKind::Item;
    TreeNode* shortNode = tree.Insert(top, TVI_LAST, other);
    const QString text(static_cast<qsizetype>(size), QLatin1Char('x'));

    CNotesView pane;
    pane.resize(800, 600);
    pane.SetTree(&tree);
    pane.show();
    Settle();
    double operation = 0, floor = 0;
    for (auto _ : state) {
        pane.LoadNotes(shortNode);
        Settle();
        auto start = Clock::now();
        pane.LoadNotes(node);
        pane.repaint();
        Settle();
        const double elapsed = Seconds(Clock::now() - start);
        operation += elapsed;
        state.SetIterationTime(elapsed);

        QPlainTextEdit plain;
        start = Clock::now();
        plain.setPlainText(text);
        floor += Seconds(Clock::now() - start);
    }
    pane.SetTree(nullptr);
    const double n = static_cast<double>(state.iterations());
    state.counters["op_ms"] = operation / n * 1e3;
    state.counters["floor_ms"] = floor / n * 1e3;
    state.counters["ratio"] = floor > 0 ? operation / floor : 0;
}

}  // namespace

BENCHMARK(BM_LongNoteShows)->Arg(1)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);
