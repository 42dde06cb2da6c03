// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the export to an Excel workbook, on a generated file of 100,000 records.
//
// The export is measured against libxlsxwriter alone writing the very same cells: the same
// texts, already in UTF-8, the same three formats made once, the same comments, in the same
// mode, into a file that is synced to disk as the export's file is. Every iteration times that
// floor and then the export; the counter x_libxlsxwriter is the ratio of the fastest of each, so
// it shows what the exporter adds (walking the tree, converting the texts, the calls per cell
// and the atomic save) whatever the machine. The aim is at most 1.5.
//
// BM_ExportHeap shows the heap the export holds once every row is written, per record, with
// libxlsxwriter's normal mode (every cell kept until the file is closed) beside it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "TypicalRecords.h"
#include "export/XlsxWorkbook.h"
#include "store/CodePage.h"
#include "store/ExcelExporter.h"
#include "store/PasswordFile.h"
#include "store/RecordTree.h"
#include "store/TreeOperations.h"
#include "store/Workbook.h"

namespace {

using namespace quillock;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRecords = 100'000;

const bench::ScratchDir& Scratch() {
    static const bench::ScratchDir directory("quillock-bench-export");
    return directory;
}

// Typical records: a 20-character title on every record; items add a 15-character user name, a
// 16-character password and two lines of notes, 100 characters in all. One title in ten has a
// letter outside ASCII.
PasswordNode MakeExportRecord(std::mt19937& rng, NodeKind kind) {
    PasswordNode record = bench::MakeRecord(rng, kind);
    if (rng() % 10 == 0)
        record.title[3] = '\xE9';
    if (kind == NodeKind::Item)
        record.notes = bench::RandomText(rng, 49) + "\r\n" + bench::RandomText(rng, 49);
    else
        record.customFields = {"Account", "PIN", "", ""};
    return record;
}

// One row as the workbook receives it.
struct Row {
    std::array<std::string, ExcelExporter::kColumnCount> texts;
    std::string comment;
    int format = 0;  // 0 root, 1 category, 2 item
};

// Keeps the cells an export writes, for the floor to write again.
class CellCollector : public Workbook {
  public:
    std::vector<Row> rows;

    void Start() override {}
    void AddWorkbook() override {}
    void NameActiveSheet(const std::string&) override {}
    void SetBold(Cell cell) override { RowOf(cell); }
    void SetItalic(Cell cell) override { RowOf(cell).format = 2; }
    void SetFontColour(Cell, ColorRef) override {}
    void SetFillColour(Cell cell, ColorRef colour) override {
        if (colour == ExcelExporter::kCategoryFormat.fill)
            RowOf(cell).format = 1;
    }
    void SetValue(Cell cell, const std::string& text) override {
        RowOf(cell).texts[static_cast<std::size_t>(cell.column)] = text;
    }
    void AddComment(Cell cell, const std::string& text) override { RowOf(cell).comment = text; }
    void Finish() override {}

  private:
    Row& RowOf(Cell cell) {
        if (rows.size() < cell.row)
            rows.resize(cell.row);
        return rows[cell.row - 1];
    }
};

struct Corpus {
    RecordTree tree;
    std::vector<Row> rows;
    std::string sheetName;
};

// A root, 1% categories below it, and the rest items spread at random over the categories, read
// back from a file so the records lie in memory as they do in the program.
std::unique_ptr<Corpus> BuildCorpus() {
    auto corpus = std::make_unique<Corpus>();
    std::mt19937 rng(kRecords);
    RecordTree tree;
    PasswordNode rootRecord = MakeExportRecord(rng, NodeKind::Root);
    rootRecord.title = "Passwords";
    TreeNode* root = InsertNode(tree, nullptr, rootRecord);
    const std::size_t categoryCount = kRecords / 100;
    std::vector<TreeNode*> categories;
    for (std::size_t i = 0; i < categoryCount; ++i)
        categories.push_back(InsertNode(tree, root, MakeExportRecord(rng, NodeKind::Category)));
    for (std::size_t i = 1 + categoryCount; i < kRecords; ++i)
        InsertNode(tree, categories[rng() % categoryCount], MakeExportRecord(rng, NodeKind::Item));
    const std::string path = Scratch().File("corpus.qlk");
    WritePasswordFile(path, tree, FileSettings{});
    FileSettings settings;
    ReadPasswordFile(path, corpus->tree, settings, {});
    if (corpus->tree.Count() != kRecords)
        throw std::logic_error("the generated file does not read back as written");

    CellCollector collector;
    ExcelExporter::ExportTree(collector, corpus->tree, CodePage::Default());
    corpus->rows = std::move(collector.rows);
    corpus->sheetName = "Passwords";
    return corpus;
}

const Corpus* GetCorpus(benchmark::State& state) {
    static std::unique_ptr<Corpus> built;
    if (!built) {
        try {
            built = BuildCorpus();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return nullptr;
        }
    }
    return built.get();
}

#if defined(__GLIBC__)
std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}
#else
std::size_t HeapInUse() {
    return 0;
}
#endif

void Sync(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("cannot sync " + path);
    ::close(fd);
}

// libxlsxwriter alone: the collected cells written with three formats made beforehand. When
// `heapHeld` is given, it receives the heap in use once every cell is written, before the file
// is put together.
void WriteFloor(const Corpus& corpus, const std::string& path, bool constantMemory,
                std::size_t* heapHeld = nullptr) {
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, corpus.sheetName.c_str());
    std::array<lxw_format*, 3> formats{};
    const std::array<std::array<lxw_color_t, 2>, 3> colours{{
        {0x000050, 0xC0C0C0},
        {LXW_COLOR_BLACK, 0xFFFF99},
        {LXW_COLOR_BLACK, 0xFFFFFF},
    }};
    for (std::size_t i = 0; i < formats.size(); ++i) {
        formats[i] = workbook_add_format(workbook);
        format_set_bold(formats[i]);
        if (i == 2)
            format_set_italic(formats[i]);
        format_set_font_color(formats[i], colours[i][0]);
        format_set_pattern(formats[i], LXW_PATTERN_SOLID);
        format_set_bg_color(formats[i], colours[i][1]);
    }
    lxw_row_t r = 0;
    for (const Row& row : corpus.rows) {
        lxw_format* format = formats[static_cast<std::size_t>(row.format)];
        for (lxw_col_t c = 0; c < row.texts.size(); ++c)
            worksheet_write_string(sheet, r, c, row.texts[c].c_str(), format);
        if (!row.comment.empty())
            worksheet_write_comment(sheet, r, ExcelExporter::kNotesColumn, row.comment.c_str());
        ++r;
    }
    if (heapHeld != nullptr)
        *heapHeld = HeapInUse();
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw std::runtime_error("libxlsxwriter failed");
    Sync(path);
}

// The export as the program runs it, with the fastest floor and export times kept.
void BM_Export(benchmark::State& state) {
    const Corpus* corpus = GetCorpus(state);
    if (corpus == nullptr)
        return;
    const std::string floorPath = Scratch().File("floor.xlsx");
    const std::string exportPath = Scratch().File("export.xlsx");
    double bestFloor = std::numeric_limits<double>::infinity();
    double bestExport = std::numeric_limits<double>::infinity();
    // Whichever runs second finds the disk busy with the first one's file, so the order
    // alternates from one iteration (and repetition) to the next.
    static bool floorFirst = true;
    for (auto _ : state) {
        const auto timeFloor = [&] {
            const auto start = Clock::now();
            WriteFloor(*corpus, floorPath, true);
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        const auto timeExport = [&] {
            const auto start = Clock::now();
            XlsxWorkbook::ExportTree(corpus->tree, CodePage::Default(), exportPath);
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        double floorSeconds = 0, exportSeconds = 0;
        if (floorFirst) {
            floorSeconds = timeFloor();
            exportSeconds = timeExport();
        } else {
            exportSeconds = timeExport();
            floorSeconds = timeFloor();
        }
        floorFirst = !floorFirst;
        bestFloor = std::min(bestFloor, floorSeconds);
        bestExport = std::min(bestExport, exportSeconds);
        state.SetIterationTime(exportSeconds);
    }
    state.counters["x_libxlsxwriter"] = bestExport / bestFloor;
    state.counters["floor_ms_min"] = bestFloor * 1e3;
    state.counters["export_ms_min"] = bestExport * 1e3;
}

// XlsxWorkbook with the heap sampled when the rows are done, just before Finish.
class HeapSampler : public Workbook {
  public:
    explicit HeapSampler(const std::string& path) : m_inner(path) {}
    std::size_t held = 0;

    void Start() override { m_inner.Start(); }
    void AddWorkbook() override { m_inner.AddWorkbook(); }
    void NameActiveSheet(const std::string& name) override { m_inner.NameActiveSheet(name); }
    void SetBold(Cell cell) override { m_inner.SetBold(cell); }
    void SetItalic(Cell cell) override { m_inner.SetItalic(cell); }
    void SetFontColour(Cell cell, ColorRef c) override { m_inner.SetFontColour(cell, c); }
    void SetFillColour(Cell cell, ColorRef c) override { m_inner.SetFillColour(cell, c); }
    void SetValue(Cell cell, const std::string& text) override { m_inner.SetValue(cell, text); }
    void AddComment(Cell cell, const std::string& text) override { m_inner.AddComment(cell, text); }
    void Finish() override {
        held = HeapInUse();
        m_inner.Finish();
    }

  private:
    XlsxWorkbook m_inner;
};

void BM_ExportHeap(benchmark::State& state) {
    const Corpus* corpus = GetCorpus(state);
    if (corpus == nullptr)
        return;
    const std::string path = Scratch().File("heap.xlsx");
    double exportHeld = 0, constantHeld = 0, normalHeld = 0;
    for (auto _ : state) {
        const auto perRecord = [](std::size_t after, std::size_t before) {
            return static_cast<double>(after > before ? after - before : 0) / kRecords;
        };
        std::size_t before = HeapInUse();
        HeapSampler sampler(path);
        ExcelExporter::ExportTree(sampler, corpus->tree, CodePage::Default());
        exportHeld = perRecord(sampler.held, before);

        std::size_t held = 0;
        before = HeapInUse();
        WriteFloor(*corpus, path, true, &held);
        constantHeld = perRecord(held, before);
        before = HeapInUse();
        WriteFloor(*corpus, path, false, &held);
        normalHeld = perRecord(held, before);
    }
    state.counters["export_heap_bytes_per_record"] = exportHeld;
    state.counters["constant_memory_heap_bytes_per_record"] = constantHeld;
    state.counters["normal_mode_heap_bytes_per_record"] = normalHeld;
}

// Three repetitions of two iterations each, so every repetition has the pair in both orders;
// quote the median of the three ratios.
void Timed(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(2)->Repetitions(3)->DisplayAggregatesOnly(true)->Unit(
        benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Export)->Apply(Timed);
BENCHMARK(BM_ExportHeap)->Iterations(1)->Unit(benchmark::kMillisecond);
