// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps the companion from losing or leaking data: locking, hostile files, terminals,
// secrets kept off the command line, large imports and permissions.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "store/FileLock.h"

namespace quillock::cli::testing_support {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Four child processes each add ten items at once; an update lost between reading and saving the
// file would show as fewer children than expected.
TEST_F(CliTest, WritersAtTheSameTimeLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kAddsEach = 10;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Counts this child's failed adds; it becomes the exit status, which holds at most 10
            // here and so fits the 8-bit status.
            int failed = 0;
            for (int i = 0; i < kAddsEach; ++i) {
                const std::string title = "/w" + std::to_string(w) + "-" + std::to_string(i);
                failed += RunCli({"add", file, title, "--item"}, "pw\n").status != 0;
            }
            ::_exit(failed);
        }
        // The child never reaches this line because _exit skips the parent's copied atexit
        // handlers and buffered output.
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A writer killed by a signal fails WIFEXITED, so it is reported like one that counted
        // failures.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    const auto stored = ReadStored(file);
    // The expectation assumes the sample file's first root starts with 3 children; 4 writers × 10
    // adds = 40 more, 43 in all.
    EXPECT_EQ(stored->tree.FirstRoot()->childCount(), 3u + kWriters * kAddsEach);
}

TEST_F(CliTest, AWriterWaitsForTheLockThenGivesUpNamingTheFileWithStatus75) {
    const std::string before = Bytes();
    // The lock is held by this process for the rest of the test, so the pid in the expected
    // message is getpid().
    const FileLock held(file);
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = Run({"add", file, "/x", "--item"});
    // The command keeps trying for at least two seconds before it gives up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A status of its own, so that a script can tell "try again later" from a failure.
    EXPECT_EQ(r.status, 75);
    // The holder is named: this test, which holds it as the window would.
    EXPECT_EQ(r.err, "quillock-cli: the file is in use: \"" + file +
                         "\": held by Quillock (process " + std::to_string(::getpid()) +
                         ") is changing it; try again when it is done\n");
    // Giving up writes nothing: the file's bytes are unchanged.
    EXPECT_EQ(Bytes(), before);
    // Readers take no lock.
    EXPECT_EQ(Run({"ls", file}).status, 0);
}

// Covers a five-byte file that is too short to be a password file, a named pipe and a directory;
// each is refused before it is read as a password file.
TEST(HostileFiles, AreRefusedWithAMessageNamingThem) {
    TempDir dir;
    const std::string fifo = dir / "fifo.qlk";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteFileAtomically(dir / "hello.qlk", "hello");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {dir / "hello.qlk",
         "quillock-cli: \"" + dir / "hello.qlk" +
             "\" is not a Quillock password file, or it is damaged (its header ends too early: "
             "a string at byte 5)\n"},
        {fifo, "quillock-cli: not a regular file: \"" + fifo + "\": it is a pipe\n"},
        {dir / "", "quillock-cli: not a regular file: \"" + dir / "" + "\": it is a directory\n"},
    };
    for (const Case& c : cases) {
        // Both a command that only reads and one that changes the file must refuse with the same
        // message.
        for (const char* command : {"ls", "rm"}) {
            const RunResult r = RunCli({command, c.path, "/x"}, "pw\n");
            EXPECT_EQ(r.status, 1) << command << " " << c.path;
            EXPECT_EQ(r.err, c.message) << command;
        }
    }
}

// Builds a file whose titles, field names, notes and custom fields hold terminal escape bytes,
// then checks that ls and show print them as \xNN text while export passes them through.
TEST(Terminal, ControlCharactersAreEscapedExceptInExport) {
    TempDir dir;
    const std::string file = dir / "f.qlk";
    {
        RecordTree tree;
        PasswordNode root;
        root.title = "R";
        root.kind = NodeKind::Root;
        // The root has no parent; the category and the item hang below it.
        TreeNode* r = InsertNode(tree, nullptr, root);
        TreeNode* c = InsertNode(tree, r, Category("\x1b]0;owned\x07", {"PIN\x1b[8m", "", "", ""}));
        PasswordNode item = Item("clear\x1b[2J", "u", "p\x9b");  // 0x9B: "›" in Windows-1252
        item.notes = "tab\there\r\nbell\x07\x7f";
        item.customFields = {"\x1b[31m1234", "", "", ""};
        InsertNode(tree, c, item);
        WritePasswordFile(file, tree, FileSettings::NewFile("pw", "", ""));
    }

    // The category is listed with a trailing slash and its item indented by two spaces, both with
    // their escape bytes spelled out.
    EXPECT_EQ(RunCli({"ls", file, "-R"}, "pw\n").out, "\\x1b]0;owned\\x07/\n  clear\\x1b[2J\n");
    // A listed name works as a path.
    const RunResult shown = RunCli({"show", file, "/\\x1b]0;owned\\x07/clear\\x1b[2J"}, "pw\n");
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.out, "Title: clear\\x1b[2J\n")) << shown.out;
    // A tab is printed as is, CRLF becomes a newline plus a two-space indent, and BEL and DEL are
    // escaped.
    EXPECT_TRUE(Contains(shown.out, "Notes: tab\there\n  bell\\x07\\x7f\n")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "PIN\\x1b[8m: \\x1b[31m1234\n")) << shown.out;
    // The error message escapes the path the user typed as well as the names it lists.
    const RunResult missing = RunCli({"show", file, "/nope\x1b[1m"}, "pw\n");
    EXPECT_EQ(missing.err,
              "quillock-cli: no node 'nope\\x1b[1m' below '/'; it holds: \\x1b]0;owned\\x07/\n");
    // Neither output nor error may hold a raw ESC byte.
    for (const RunResult& r : {shown, missing})
        EXPECT_FALSE(Contains(r.out + r.err, "\x1b")) << r.out << r.err;

    const RunResult csv = RunCli({"export", file, "--format", "csv"}, "pw\n");
    // CSV export keeps the escape bytes raw and recodes the Windows-1252 byte 0x9B into UTF-8 (E2
    // 80 BA).
    EXPECT_TRUE(Contains(csv.out, "\"clear\x1b[2J\",\"u\",\"p\xe2\x80\xba\",\"tab\there"))
        << csv.out;
}

TEST_F(CliTest, SecretsCanBeAskedForInsteadOfGivenOnTheCommandLine) {
    // Standard input holds the master password first, then one answer per --field-prompt in the
    // order given: the password, then custom3.
    ASSERT_EQ(Run({"edit", file, "/Email/Gmail", "--field-prompt", "password", "--field-prompt",
                   "custom3", "--field", "type=T"},
                  "pw\nn3w secret\n9876\n")
                  .status,
              0);
    const auto stored = ReadStored(file);
    const PasswordNode& gmail = ChildTitled(stored->tree.FirstRoot(), "Email")->child(0)->record();
    EXPECT_EQ(gmail.password, "n3w secret");
    // custom3 is the third custom field, index 2.
    EXPECT_EQ(gmail.customFields[2], "9876");
    EXPECT_EQ(gmail.type, "T");

    const std::string created = dir / "new.qlk";
    // Create reads the new master password twice, then the hint answer asked for by
    // --hint-answer-prompt.
    ASSERT_EQ(
        RunCli({"create", created, "--legacy", "--hint-question", "Pet?", "--hint-answer-prompt"},
               "pw\npw\nRex\n")
            .status,
        0);
    EXPECT_EQ(ReadStored(created)->settings.hintAnswer, "Rex");

    struct Refusal {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string after = Bytes();
    // Status 64 (EX_USAGE in sysexits.h) marks arguments that are wrong in themselves; status 1
    // marks input that runs out before the new password is read.
    const Refusal refusals[] = {
        {{"edit", file, "/Email/Gmail", "--field-prompt", "icon"}, 64, "give it as --field icon=N"},
        {{"edit", file, "/Email/Gmail", "--field-prompt", "pin"}, 64, "unknown field 'pin'"},
        {{"edit", file, "/Email/Gmail", "--field-prompt", "password"},
         1,
         "standard input ended before the new password"},
        {{"create", dir / "other.qlk", "--hint-answer", "a", "--hint-answer-prompt"},
         64,
         "give either --hint-answer or --hint-answer-prompt"},
    };
    for (const Refusal& c : refusals) {
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
    // None of the refused edits changed the file, and the refused create made no file.
    EXPECT_EQ(Bytes(), after);
    EXPECT_FALSE(fs::exists(dir / "other.qlk"));
}

// A CSV of more than 10000 records is refused unless --yes is given.
TEST_F(CliTest, LargeImportsNeedYes) {
    const std::string source = dir / "many.csv";
    std::string lines;
    // i runs from 0 to 10000 inclusive, giving 10001 lines, one over the limit.
    for (int i = 0; i <= 10000; ++i)
        lines += "item " + std::to_string(i) + ",user\r\n";
    WriteFileAtomically(source, lines);
    const std::string before = Bytes();

    const RunResult refused = Run({"import", file, "--csv", source});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "quillock-cli: '" + source +
                               "' holds 10001 records; give --yes to import more than 10000 at "
                               "once\n");
    EXPECT_EQ(Bytes(), before);

    const RunResult imported = Run({"import", file, "--csv", source, "--yes"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    // The expectation assumes the sample tree holds 8 nodes before the import; the 10001 imported
    // records come on top.
    EXPECT_EQ(ReadStored(file)->tree.Count(), 8u + 10001u);
}

// Saving a file that others can read warns about it but keeps its mode as it was.
TEST_F(CliTest, SavingAFileOthersCanReadWarnsAndKeepsItsMode) {
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const RunResult r = Run({"add", file, "/x", "--item"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "quillock-cli: warning: '" + file +
                         "' can be read by other users; 'chmod 600' on it keeps it to you "
                         "alone\n");
    struct stat st {};
    ::stat(file.c_str(), &st);
    // The save kept the mode at 0644 rather than tightening it.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // With mode 0600 no warning is printed.
    EXPECT_EQ(Run({"add", file, "/y", "--item"}).err, "");
}

// Runs the program on a terminal of its own, answering each prompt as it appears (echo is
// turned off with the typed-ahead input discarded, so answers cannot be sent early).
RunResult RunOnTerminal(const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& dialogue) {
    int master = -1;
    // forkpty makes the new terminal the child's controlling terminal and its standard input,
    // output and error.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        std::vector<std::string> argvStrings{QUILLOCK_CLI_PATH};
        argvStrings.insert(argvStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argvStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(QUILLOCK_CLI_PATH, argv.data());
        ::_exit(127);
    }
    RunResult result;
    std::size_t next = 0;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        // Ten seconds with no output ends the dialogue, so a prompt that never appears cannot hang
        // the test.
        if (::poll(&fd, 1, 10000) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        // Once the child closes the terminal, reading the master gives end of file or an error
        // such as EIO on Linux.
        if (got <= 0)
            break;  // the program has ended
        // The terminal merges standard output and standard error, so all of it goes into err.
        result.err.append(buffer, static_cast<std::size_t>(got));
        // Prompts are answered in order, each only once its text has appeared; one read may hold
        // more than one prompt.
        while (next < dialogue.size() && Contains(result.err, dialogue[next].first)) {
            // Give the program the moment it needs to turn echo off after the prompt.
            ::usleep(50000);
            const std::string answer = dialogue[next++].second + "\n";
            // A failed write ends only this inner loop; the outer loop keeps reading until the
            // program ends.
            if (::write(master, answer.data(), answer.size()) < 0)
                break;
        }
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A new item's password is asked for twice on a terminal; a mismatch stores nothing.
TEST_F(CliTest, ANewItemPasswordIsAskedTwiceOnATerminal) {
    const std::string before = Bytes();
    const RunResult mismatch = RunOnTerminal({"add", file, "/New", "--item", "--password-prompt"},
                                             {{"Master password: ", "pw"},
                                              {"Item password: ", "one"},
                                              {"Confirm item password: ", "two"}});
    EXPECT_EQ(mismatch.status, 1) << mismatch.err;
    EXPECT_TRUE(Contains(mismatch.err, "Passwords do not match.")) << mismatch.err;
    // The mismatch left the file byte for byte as it was.
    EXPECT_EQ(Bytes(), before);

    const RunResult matched = RunOnTerminal({"add", file, "/New", "--item", "--password-prompt"},
                                            {{"Master password: ", "pw"},
                                             {"Item password: ", "same"},
                                             {"Confirm item password: ", "same"}});
    EXPECT_EQ(matched.status, 0) << matched.err;
    // The typed password must not come back in the output, which shows that echo was off.
    EXPECT_FALSE(Contains(matched.err, "same")) << "echoed: " << matched.err;
    EXPECT_EQ(ChildTitled(ReadStored(file)->tree.FirstRoot(), "New")->record().password, "same");
}

}  // namespace
}  // namespace quillock::cli::testing_support
