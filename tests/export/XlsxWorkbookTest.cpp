// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "export/XlsxWorkbook.h"
#include "store/AtomicFile.h"
#include "store/ExportError.h"
#include "store/TreeOperations.h"
#include "tests/support/TempDir.h"

// Passed to posix_spawnp so that the reader script runs with this process's environment.
extern char** environ;

namespace quillock {
namespace {

namespace fs = std::filesystem;

// Builds a bare record of the given kind; its other fields keep their defaults.
PasswordNode Node(const std::string& title, NodeKind kind, const std::string& notes = "") {
    PasswordNode r;
    r.title = title;
    r.kind = kind;
    r.notes = notes;
    return r;
}

// Gives each test a temporary directory of its own, helpers to list it and read file modes, and a
// way to read a workbook back through an external Python script.
class XlsxWorkbookTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return m_dir / name; }
    // Lists bare file names, so a test can see that no temporary file was left beside the output.
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        // Keeps only the permission bits, including setuid, setgid and sticky.
        return st.st_mode & 07777;
    }

    // The lines read_xlsx.py prints for `cells` of the workbook at `path`, with what it wrote on
    // standard error when it failed.
    static std::vector<std::string> ReadBack(const std::string& path,
                                             const std::vector<std::string>& cells) {
        int out[2];
        if (::pipe(out) != 0)
            return {"pipe failed"};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child's output and error both go into the one pipe, so the script's error text can
        // be returned on failure.
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        // The child closes its copy of the read end.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{QUILLOCK_PYTHON, READ_XLSX_SCRIPT, path};
        args.insert(args.end(), cells.begin(), cells.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        ::close(out[0]);
        int status = 0;
        if (spawned == 0)
            ::waitpid(pid, &status, 0);
        // Any failure to start, a signal or a non-zero exit gives a single line holding the
        // script's output.
        if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {"read_xlsx.py failed: " + text};
        std::vector<std::string> lines;
        // Splits on newlines; text after the last newline is dropped.
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    testing_support::TempDir m_dir{"quillock-xlsx"};
};

// Writes a small tree over an existing world-readable file and checks cell by cell what the
// external reader sees.
TEST_F(XlsxWorkbookTest, WrittenWorkbookReadsBackAsExported) {
    RecordTree tree;
    // The root title is Windows-1252 (0xF6), and it comes back as the UTF-8 sheet name in the
    // first expected line.
    TreeNode* root = InsertNode(tree, nullptr, Node("Passw\xF6rter 2024", NodeKind::Root));
    // A title that looks like a formula must come back as a string cell, not as a formula.
    PasswordNode link = Node("=HYPERLINK(\"http://example.com\")", NodeKind::Item, "one\r\ntwo");
    // "0012" must stay text so that its leading zeros are kept.
    link.password = "0012";
    link.userName = "bell\x07";
    InsertNode(tree, root, link);
    TreeNode* bank = InsertNode(tree, root, Node("Bank", NodeKind::Category, "tab\there \x02"));
    InsertNode(tree, bank, Node("=1+1", NodeKind::Item));

    // An existing file anyone may read is replaced by one only its owner may.
    const std::string path = Path("out.xlsx");
    WriteFileAtomically(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

    ASSERT_TRUE(XlsxWorkbook::ExportTree(tree, CodePage::Default(), path));
    // The new file has mode 0600 whatever mode the replaced file had.
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"out.xlsx"});
    // Row 1 is the header; row 2 holds the root's item with title, user name and password in B to
    // D, row 3 the category in A and row 4 its item back in B; notes sit in a comment on column L,
    // and L4 is empty because that item has no notes.
    const std::vector<std::string> expected{
        R"j(["Passwörter 2024"])j",
        R"j([4, 12])j",
        R"j(["A1", "n", null, true, false, "FF000050", "solid", "FFC0C0C0", null])j",
        R"j(["L1", "s", "Notes", true, false, "FF000050", "solid", "FFC0C0C0", )j"
        R"j("Displays Notes as MS Excel Comment"])j",
        R"j(["B2", "s", "=HYPERLINK(\"http://example.com\")", true, true, "FF000000", )j"
        R"j("solid", "FFFFFFFF", null])j",
        // Control characters are spelt as spreadsheets spell them.
        R"j(["C2", "s", "bell_x0007_", true, true, "FF000000", "solid", "FFFFFFFF", null])j",
        R"j(["D2", "s", "0012", true, true, "FF000000", "solid", "FFFFFFFF", null])j",
        R"j(["L2", "s", "Show Notes", true, true, "FF000000", "solid", "FFFFFFFF", )j"
        R"j("one\ntwo"])j",
        R"j(["A3", "s", "Category", true, false, "FF000000", "solid", "FFFFFF99", null])j",
        R"j(["L3", "s", "Show Notes", true, false, "FF000000", "solid", "FFFFFF99", )j"
        R"j("tab\there _x0002_"])j",
        R"j(["B4", "s", "=1+1", true, true, "FF000000", "solid", "FFFFFFFF", null])j",
        R"j(["L4", "n", null, true, true, "FF000000", "solid", "FFFFFFFF", null])j",
    };
    EXPECT_EQ(ReadBack(path, {"A1", "L1", "B2", "C2", "D2", "L2", "A3", "L3", "B4", "L4"}),
              expected);
}

// SheetNameProblem returns an empty string for an acceptable name and a description otherwise.
TEST_F(XlsxWorkbookTest, SheetNamesASpreadsheetRefuses) {
    for (const char* bad :
         {"", "a/b", "a\\b", "[x", "x]", "a:b", "a*", "why?", "'quoted", "quoted'", "History",
          "hiSTORY", "tab\tbed", "0123456789012345678901234567890x"}) {
        // The last bad name has 32 characters, one over the limit; "History" is refused in any
        // letter case.
        EXPECT_NE(XlsxWorkbook::SheetNameProblem(bad), "") << bad;
    }
    // 31 characters, however many bytes they take; an apostrophe inside; a word with History.
    for (const std::string& good :
         {std::string(31, 'x'),
          std::string(15, 'x') + "\u00E9\u00E9\u00E9\u20AC" + std::string(12, 'x'),
          std::string("Bob's"), std::string("History 2")}) {
        EXPECT_EQ(XlsxWorkbook::SheetNameProblem(good), "") << good;
    }
}

TEST_F(XlsxWorkbookTest, FailuresLeaveNothingBehind) {
    const std::string path = Path("out.xlsx");
    WriteFileAtomically(path, "old");

    // A root whose title cannot name a sheet.
    RecordTree badName;
    InsertNode(badName, nullptr, Node("Work/Home", NodeKind::Root));
    // The bad name is caught before anything is written: the old file stays and no temporary file
    // remains.
    try {
        XlsxWorkbook::ExportTree(badName, CodePage::Default(), path);
        ADD_FAILURE() << "no error";
    } catch (const ExportError& e) {
        EXPECT_EQ(e.code(), ExportError::Code::BadSheetName);
        EXPECT_EQ(e.path(), path);
    }
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"out.xlsx"});

    RecordTree tree;
    TreeNode* root = InsertNode(tree, nullptr, Node("R", NodeKind::Root));
    // 200 items with notes are meant to push the workbook past the 4 KiB size limit set below.
    for (int i = 0; i < 200; ++i)
        InsertNode(tree, root, Node("item " + std::to_string(i), NodeKind::Item, "notes"));

    // A directory that is not there.
    EXPECT_THROW(XlsxWorkbook::ExportTree(tree, CodePage::Default(), Path("missing/out.xlsx")),
                 ExportError);
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"out.xlsx"});

    // The disk fills up while the workbook is written: a file size limit stops every write
    // beyond 4 KiB, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool writeFailed = false;
    try {
        XlsxWorkbook::ExportTree(tree, CodePage::Default(), path);
    } catch (const ExportError& e) {
        writeFailed = e.code() == ExportError::Code::WriteFailed;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(writeFailed);
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"out.xlsx"});

    // A text longer than a cell or a comment holds fails, naming the cell but not the text.
    TreeNode* last = tree.FirstRoot()->child(199);
    // 40000 characters exceed the 32767 a spreadsheet cell can hold.
    tree.EditRecord(last, [](PasswordNode& r) { r.notes = std::string(40000, 's'); });
    try {
        XlsxWorkbook::ExportTree(tree, CodePage::Default(), path);
        ADD_FAILURE() << "no error";
    } catch (const ExportError& e) {
        EXPECT_EQ(e.code(), ExportError::Code::WriteFailed);
        EXPECT_NE(std::string(e.what()).find("cell L201"), std::string::npos) << e.what();
        // The message must not carry the notes' text, so secrets stay out of error output.
        EXPECT_EQ(std::string(e.what()).find("sss"), std::string::npos);
    }
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"out.xlsx"});
}

// A tree with no root makes ExportTree return false and leaves the directory empty.
TEST_F(XlsxWorkbookTest, EmptyTreeWritesNoFile) {
    RecordTree tree;
    EXPECT_FALSE(XlsxWorkbook::ExportTree(tree, CodePage::Default(), Path("out.xlsx")));
    EXPECT_TRUE(FilesInDir().empty());
}

}  // namespace
}  // namespace quillock
