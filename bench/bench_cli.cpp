// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-operation costs of the store and the command-line program on a large file, each set
// against a floor measured in the same run:
//  - importing 100,000 comma-separated lines and saving the result, against reading the same
//    bytes from disk;
//  - `quillock-cli ls FILE -R` on a 100,000-record file as a whole process, against deciphering
//    the file's enciphered bytes plus starting the program (`quillock-cli --help`), and against
//    OpenSSL's command deciphering the same enciphered bytes (`openssl enc -d -bf-ecb -nopad`)
//    as a whole process, started in the same iteration.
// Counters ending in _ms are mean milliseconds per iteration; "ratio" is operation / floor;
// x_openssl_median (with _min and _max) is the median over the iterations of the listing's time
// over OpenSSL's in the same iteration.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ScratchDir.h"
#include "store/AtomicFile.h"
#include "store/Blowfish.h"
#include "store/FieldCipher.h"
#include "store/FileSession.h"
#include "store/FileSettings.h"
#include "store/Import.h"
#include "store/PasswordFile.h"
#include "store/RecordTree.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t kRecords = 100'000;
constexpr char kPassword[] = "correct horse battery";

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

const quillock::bench::ScratchDir& Scratch() {
    static const quillock::bench::ScratchDir dir("quillock-bench-cli");
    return dir;
}

// Random printable text without the separator, so every line splits into its six columns.
class TextSource {
  public:
    std::string Next(std::size_t length) {
        static constexpr std::string_view kAlphabet =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-_@";
        std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
        std::string text(length, ' ');
        for (char& c : text)
            c = kAlphabet[pick(m_random)];
        return text;
    }

  private:
    std::mt19937 m_random{20240611};
};

// The typical line of an export from another program: title, user name, password, hint
// question and answer, notes.
const std::string& CommaSeparatedPath() {
    static const std::string path = [] {
        const std::string file = Scratch().File("import.csv");
        TextSource text;
        std::string bytes;
        bytes.reserve(kRecords * 180);
        for (std::size_t i = 0; i < kRecords; ++i) {
            bytes += text.Next(20) + ',' + text.Next(15) + ',' + text.Next(16) + ',' +
                     "Pet's name?," + text.Next(6) + ',' + text.Next(100) + "\r\n";
        }
        std::ofstream(file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }();
    return path;
}

// A file as users grow them: the root, 1,000 categories two levels deep, and items spread
// over the categories; 100,000 records in all.
struct SampleFile {
    std::string path;
    // The file's enciphered bytes, every field's blocks one after another, as they are
    // enciphered on disk (as binary, not the hex text the file stores).
    std::vector<std::uint8_t> cipherBytes;
    // The same bytes in a file of their own, for OpenSSL's command.
    std::string cipherPath;
};

void AppendFieldBlocks(std::string_view text, std::vector<std::uint8_t>& out) {
    // The text, its NUL and zero padding to whole blocks.
    const std::size_t size = quillock::FieldCipher::HexLength(text.size()) / 2;
    const std::size_t start = out.size();
    out.resize(start + size, 0);
    std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(start));
}

const SampleFile& LargeFile() {
    static const SampleFile file = [] {
        using namespace quillock;
        TextSource text;
        auto record = [&](NodeKind kind) {
            PasswordNode r;
            r.kind = kind;
            r.title = text.Next(20);
            if (kind == NodeKind::Item) {
                r.icon = kItemIcon;
                r.userName = text.Next(15);
                r.password = text.Next(16);
                r.hintQuestion = "Pet's name?";
                r.hintAnswer = text.Next(6);
                r.notes = text.Next(100);
            } else {
                r.icon = kCategoryIcon;
            }
            return r;
        };
        RecordTree tree;
        TreeNode* root = tree.Insert(nullptr, TVI_LAST, record(NodeKind::Root));
        std::vector<TreeNode*> categories;
        for (int top = 0; top < 100; ++top) {
            TreeNode* parent = tree.Insert(root, TVI_LAST, record(NodeKind::Category));
            categories.push_back(parent);
            for (int sub = 0; sub < 9; ++sub)
                categories.push_back(tree.Insert(parent, TVI_LAST, record(NodeKind::Category)));
        }
        for (std::size_t i = 0; tree.Count() < kRecords; ++i)
            tree.Insert(categories[i % categories.size()], TVI_LAST, record(NodeKind::Item));

        const FileSettings settings = FileSettings::NewFile(kPassword, "Where?", "Here");
        SampleFile out;
        out.path = Scratch().File("large.pwd");
        WritePasswordFile(out.path, tree, settings);

        // The cipher runs over exactly these fields, header and records alike.
        AppendFieldBlocks(settings.signature, out.cipherBytes);
        for (const std::string* s :
             {&settings.masterPassword, &settings.hintQuestion, &settings.hintAnswer})
            AppendFieldBlocks(*s, out.cipherBytes);
        for (const auto& name : settings.customFieldNames)
            AppendFieldBlocks(name, out.cipherBytes);
        tree.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
            const PasswordNode& r = node.record();
            for (const std::string* s : {&r.title, &r.userName, &r.password, &r.hintQuestion,
                                         &r.hintAnswer, &r.type, &r.notes})
                AppendFieldBlocks(*s, out.cipherBytes);
            for (const auto& field : r.customFields)
                AppendFieldBlocks(field, out.cipherBytes);
        });
        const Blowfish engine({reinterpret_cast<const std::uint8_t*>(kDefaultFieldKey.data()),
                               kDefaultFieldKey.size()});
        engine.EncryptEcb(out.cipherBytes.data(), out.cipherBytes.size() / Blowfish::kBlockSize);
        out.cipherPath = Scratch().File("large.bf");
        std::ofstream(out.cipherPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.cipherBytes.data()),
                   static_cast<std::streamsize>(out.cipherBytes.size()));
        return out;
    }();
    return file;
}

// Runs `program` (looked up in PATH when it has no slash) to its end with `input` on its
// standard input and its output thrown away (or written to `outputPath`). Returns the exit
// status, -1 when it did not exit.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               std::string_view input, const char* outputPath = "/dev/null") {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    // Far below the pipe's capacity, so it can be written before the child reads.
    if (write(pipeFds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::system_error(errno, std::generic_category(), "write");
    close(pipeFds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath,
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> copies{program};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    if (spawned != 0)
        throw std::system_error(spawned, std::generic_category(), "posix_spawn " + program);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command-line program, as RunProgram runs it: the one built beside this benchmark, or the
// one QUILLOCK_BENCH_CLI names (to set two builds side by side).
int RunCli(const std::vector<std::string>& args, std::string_view input,
           const char* outputPath = "/dev/null") {
    const char* other = std::getenv("QUILLOCK_BENCH_CLI");
    return RunProgram(other != nullptr && *other != '\0' ? other : QUILLOCK_CLI_PATH, args, input,
                      outputPath);
}

// OpenSSL's command deciphering the file's enciphered bytes, Blowfish in ECB mode without
// padding, output thrown away. Its key is 16 bytes (its own default for Blowfish); the cipher's
// work per byte does not depend on the key's length.
int RunOpenSslDecipher(const std::string& cipherPath) {
    std::string key;
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : quillock::kDefaultFieldKey.substr(0, 16)) {
        key += kHex[static_cast<unsigned char>(c) >> 4];
        key += kHex[static_cast<unsigned char>(c) & 15];
    }
    return RunProgram("openssl",
                      {"enc", "-d", "-bf-ecb", "-nopad", "-provider", "legacy", "-K", key, "-in",
                       cipherPath, "-out", "/dev/null"},
                      "");
}

// The median, the least and the most of some ratios, as counters named after `name`.
void ReportRatios(benchmark::State& state, const std::string& name, std::vector<double> ratios) {
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    state.counters[name + "_median"] = ratios[ratios.size() / 2];
    state.counters[name + "_min"] = ratios.front();
    state.counters[name + "_max"] = ratios.back();
}

// The ratio and the mean milliseconds of an operation and its floor.
void ReportAgainstFloor(benchmark::State& state, double operationSeconds, double floorSeconds) {
    const double n = static_cast<double>(state.iterations());
    state.counters["op_ms"] = operationSeconds / n * 1e3;
    state.counters["floor_ms"] = floorSeconds / n * 1e3;
    state.counters["ratio"] = floorSeconds > 0 ? operationSeconds / floorSeconds : 0;
}

// Import of the comma-separated file into a new file's tree and the encrypted save.
void BM_ImportAndSaveCommaSeparated(benchmark::State& state) {
    using namespace quillock;
    const std::string& source = CommaSeparatedPath();
    const std::string target = Scratch().File("imported.pwd");
    double operation = 0, floor = 0, importOnly = 0;
    for (auto _ : state) {
        // Floor: the same bytes, read from disk.
        const auto readStart = Clock::now();
        std::string bytes = ReadWholeFile(source);
        benchmark::DoNotOptimize(bytes.data());
        floor += Seconds(Clock::now() - readStart);

        // A new file with its root, as the window's New makes it; the file is written here,
        // outside the clock, so the import is timed against a file that exists.
        auto session = std::make_unique<FileSession>();
        fs::remove(target);
        session->Create(target, kPassword, "", "", "Imported", false);
        TreeNode* rootNode = session->Tree().Top()->firstChild();

        const auto start = Clock::now();
        const ImportReport report = ImportDelimitedFile(source, *session, rootNode, ",");
        const auto imported = Clock::now();
        session->Save();
        const auto saved = Clock::now();
        operation += Seconds(saved - start);
        importOnly += Seconds(imported - start);
        state.SetIterationTime(Seconds(saved - start));

        if (report.itemsAdded != kRecords) {
            state.SkipWithError("the import did not add every line");
            break;
        }
        session.reset();  // outside the clock: freeing the records is not part of the operation
    }
    ReportAgainstFloor(state, operation, floor);
    state.counters["import_ms"] = importOnly / static_cast<double>(state.iterations()) * 1e3;
}
// An iteration takes about half a second; three seconds of them keep one slow iteration on a
// busy machine from deciding the figure.
BENCHMARK(BM_ImportAndSaveCommaSeparated)
    ->UseManualTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);

// `ls FILE -R` of the whole file as a separate process, password on standard input.
void BM_CliListRecursive(benchmark::State& state) {
    using namespace quillock;
    const SampleFile& file = LargeFile();
    const std::string input = std::string(kPassword) + "\n";
    const Blowfish engine(
        {reinterpret_cast<const std::uint8_t*>(kDefaultFieldKey.data()), kDefaultFieldKey.size()});
    std::vector<std::uint8_t> blocks;

    // The listing must be the real thing: every record below the root, one line each.
    const std::string listing = Scratch().File("listing.txt");
    if (RunCli({"ls", file.path, "-R"}, input, listing.c_str()) != 0) {
        state.SkipWithError("quillock-cli ls failed");
        return;
    }
    std::size_t lines = 0;
    for (const char c : ReadWholeFile(listing))
        lines += c == '\n';
    if (lines + 1 < kRecords) {
        state.SkipWithError("quillock-cli ls -R listed fewer lines than the file has records");
        return;
    }

    // OpenSSL's command must be there and take the bytes, or there is no baseline.
    if (RunOpenSslDecipher(file.cipherPath) != 0) {
        state.SkipWithError("openssl enc -d -bf-ecb did not run (is the openssl command there?)");
        return;
    }

    double operation = 0, decipher = 0, start = 0, openssl = 0;
    std::vector<double> opensslRatios;
    for (auto _ : state) {
        // OpenSSL's command over the same enciphered bytes, as a whole process.
        const auto opensslStart = Clock::now();
        const int opensslStatus = RunOpenSslDecipher(file.cipherPath);
        const double opensslTime = Seconds(Clock::now() - opensslStart);
        openssl += opensslTime;

        // Floor, part 1: starting the program and letting it exit.
        const auto helpStart = Clock::now();
        const int helpStatus = RunCli({"--help"}, "");
        start += Seconds(Clock::now() - helpStart);

        // Floor, part 2: the cipher alone over every enciphered byte of the file.
        blocks = file.cipherBytes;
        const auto decipherStart = Clock::now();
        engine.DecryptEcb(blocks.data(), blocks.size() / Blowfish::kBlockSize);
        benchmark::DoNotOptimize(blocks.data());
        decipher += Seconds(Clock::now() - decipherStart);

        const auto lsStart = Clock::now();
        const int lsStatus = RunCli({"ls", file.path, "-R"}, input);
        const double ls = Seconds(Clock::now() - lsStart);
        operation += ls;
        opensslRatios.push_back(ls / opensslTime);
        state.SetIterationTime(ls);
        if (helpStatus != 0 || lsStatus != 0 || opensslStatus != 0) {
            state.SkipWithError("quillock-cli or openssl exited with an error");
            break;
        }
    }
    ReportAgainstFloor(state, operation, decipher + start);
    ReportRatios(state, "x_openssl", opensslRatios);
    const double n = static_cast<double>(state.iterations());
    state.counters["decipher_ms"] = decipher / n * 1e3;
    state.counters["start_ms"] = start / n * 1e3;
    state.counters["openssl_ms"] = openssl / n * 1e3;
    state.counters["cipher_MB"] = static_cast<double>(file.cipherBytes.size()) / 1e6;
}
// Fifteen interleaved runs of the three programs give a median that one slow run cannot move.
BENCHMARK(BM_CliListRecursive)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
