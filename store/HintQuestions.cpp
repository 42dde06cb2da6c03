// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/HintQuestions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "store/ArchiveReader.h"
#include "store/ArchiveWriter.h"
#include "store/AtomicFile.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

// Joins a directory and a file name with one slash: "/opt/q" and "/opt/q/" both give
// "/opt/q/HintQuestion.hQe". An empty directory leaves the bare name, which resolves against the
// current directory.
std::string Join(const std::string& dir, const char* name) {
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Tests read access with access(), so a file that exists but cannot be read counts as absent and
// the next place is tried.
bool CanBeOpened(const std::string& path) {
    return ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

const std::vector<std::string>& DefaultHintQuestions() {
    // Worded as users have always seen them, the double blank and the missing question mark
    // included.
    static const std::vector<std::string> questions{
        "What is your pet's name?",
        "What was the name of your first school?",
        "Who was your childhood hero?",
        "What is your favorite past time?",
        "What is your all-time favorite sport team?",
        "What is your father's middle name?",
        "What was your high school mascot?",
        "What make was your first car  or bike?",
        "Where did you first meet your spouse ?",
        "What is your favourite movie?",
        "When is your anniversary date?",
        "What is your spouse's middle name?",
        "What is your first child's middle name",
        "What was your high school name?",
        "What was your favorite teacher's name?",
    };
    return questions;
}

// The count is signed, so a negative count runs no iteration and gives an empty list. A read past
// the end throws StoreError, and the catch keeps the questions pushed before it.
std::vector<std::string> ParseHintQuestions(std::string_view bytes, const std::string& path) {
    std::vector<std::string> questions;
    try {
        ArchiveReader in(bytes, path);
        const std::int32_t count = in.ReadInt();
        for (std::int32_t i = 0; i < count; ++i)
            questions.push_back(in.ReadString());
    } catch (const StoreError&) {
        // Cut short: the dialogs offer what could be read.
    }
    return questions;
}

// A StoreError from reading the file becomes an empty list, but one from parsing never reaches
// here because ParseHintQuestions keeps what it read.
std::vector<std::string> ReadHintQuestionFile(const std::string& path) {
    try {
        return ParseHintQuestions(ReadFileContents(path, kMaxHintQuestionFileSize).view(), path);
    } catch (const StoreError&) {
        // Missing, unreadable, not a file or far too large: the user can still type a question.
        return {};
    }
}

// The layout matches ParseHintQuestions: a 32-bit count, then the strings in order. chmod runs
// only after the atomic write succeeds, and its result is ignored.
void WriteHintQuestionFile(const std::string& path, const std::vector<std::string>& questions) {
    ArchiveWriter out;
    out.WriteWord(static_cast<std::uint32_t>(questions.size()));
    for (const auto& q : questions)
        out.WriteString(q);
    WriteFileAtomically(path, out.bytes());
    // The list holds nothing secret, and other accounts may run the same installation.
    ::chmod(path.c_str(), 0644);
}

// The places are tried in a fixed order: beside the program, then the data directory. Anything is
// written only when neither place holds a readable list.
std::string EnsureHintQuestionFile(const std::string& programDir, const std::string& dataDir) {
    const std::string besideProgram = Join(programDir, kHintQuestionFileName);
    const std::string inDataDir = Join(dataDir, kHintQuestionFileName);
    if (CanBeOpened(besideProgram))
        return besideProgram;
    if (!dataDir.empty() && CanBeOpened(inDataDir))
        return inDataDir;

    // Empty defaults are dropped, so the written list holds only questions that have text.
    std::vector<std::string> questions;
    for (const auto& q : DefaultHintQuestions())
        if (!q.empty())
            questions.push_back(q);
    try {
        WriteHintQuestionFile(besideProgram, questions);
        return besideProgram;
    } catch (const StoreError&) {
        // An installed program's directory is usually not ours to write; fall through.
    }
    if (dataDir.empty())
        return {};
    try {
        std::error_code ignored;
        // Errors here are ignored because a missing directory makes the write below throw, which
        // returns an empty path.
        std::filesystem::create_directories(dataDir, ignored);
        WriteHintQuestionFile(inDataDir, questions);
        return inDataDir;
    } catch (const StoreError&) {
        return {};
    }
}

// This picks the same place EnsureHintQuestionFile prefers but never writes. With no readable list
// in either place, it reads the data-directory path and gets an empty list.
std::vector<std::string> LoadHintQuestions(const std::string& programDir,
                                           const std::string& dataDir) {
    const std::string besideProgram = Join(programDir, kHintQuestionFileName);
    if (CanBeOpened(besideProgram) || dataDir.empty())
        return ReadHintQuestionFile(besideProgram);
    return ReadHintQuestionFile(Join(dataDir, kHintQuestionFileName));
}

}  // namespace quillock
