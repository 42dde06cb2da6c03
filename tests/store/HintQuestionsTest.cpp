// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/HintQuestions.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;

class HintQuestionsTest : public ::testing::Test {
  protected:
    // Only the program directory exists at the start. The data directory is left for the code
    // under test to create if it needs it.
    void SetUp() override { fs::create_directories(m_base.path() / "program"); }
    std::string Dir(const char* name) const { return m_base / name; }

    testing_support::TempDir m_base{"quillock-hints"};
};

TEST_F(HintQuestionsTest, FirstStartWritesTheFifteenQuestionsAndAnEditedListIsKept) {
    // The first call finds no list, writes the defaults into the program directory, and returns
    // the file's path.
    const std::string path = EnsureHintQuestionFile(Dir("program"), Dir("data"));
    EXPECT_EQ(path, Dir("program") + "/HintQuestion.hQe");
    const auto questions = LoadHintQuestions(Dir("program"), Dir("data"));
    ASSERT_EQ(questions.size(), 15u);
    EXPECT_EQ(questions.front(), "What is your pet's name?");
    // The defaults are compared byte for byte, including the double space here and the missing
    // question mark in the next line.
    EXPECT_EQ(questions[7], "What make was your first car  or bike?");
    EXPECT_EQ(questions[12], "What is your first child's middle name");
    EXPECT_EQ(questions, DefaultHintQuestions());
    // The expected size follows the file layout seen below: a 4-byte count, then one length byte
    // plus the text for each question. That makes 4 + 15 + the sum of the text lengths.
    EXPECT_EQ(
        fs::file_size(path), 4u + 15u + [] {
            std::size_t n = 0;
            for (const auto& q : DefaultHintQuestions())
                n += q.size();
            return n;
        }());

    WriteHintQuestionFile(path, {"Only this one?"});
    // An existing list is left alone: the second call returns the same path without rewriting the
    // defaults.
    EXPECT_EQ(EnsureHintQuestionFile(Dir("program"), Dir("data")), path);
    EXPECT_EQ(LoadHintQuestions(Dir("program"), Dir("data")),
              std::vector<std::string>{"Only this one?"});
}

TEST_F(HintQuestionsTest, AnUnwritableProgramDirectoryFallsBackToTheDataDirectory) {
    // A regular file where the program directory should be: nothing can be created below it.
    std::ofstream(Dir("blocked")) << "x";
    // Creating the file below a regular file fails, so the list is written into the data directory
    // instead.
    const std::string path = EnsureHintQuestionFile(Dir("blocked"), Dir("data"));
    EXPECT_EQ(path, Dir("data") + "/HintQuestion.hQe");
    // Loading looks in the data directory when the program directory has no list.
    EXPECT_EQ(LoadHintQuestions(Dir("blocked"), Dir("data")).size(), 15u);
    EXPECT_EQ(EnsureHintQuestionFile(Dir("blocked"), Dir("data")), path);
    // When neither directory can take the file, the result is an empty path.
    EXPECT_EQ(EnsureHintQuestionFile(Dir("blocked"), Dir("blocked")), "");
}

TEST_F(HintQuestionsTest, MissingEmptyAndDamagedListsGiveWhatCanBeRead) {
    // Loading never creates the file, so a missing list gives no questions rather than the
    // defaults.
    EXPECT_TRUE(LoadHintQuestions(Dir("program"), Dir("data")).empty());
    const std::string path = Dir("program") + "/HintQuestion.hQe";
    std::ofstream(path, std::ios::binary) << "";
    EXPECT_TRUE(LoadHintQuestions(Dir("program"), Dir("data")).empty());
    // A count of three, one whole question, then a string cut short.
    std::ofstream(path, std::ios::binary) << std::string("\x03\0\0\0\x04Why?\x09Wh", 13);
    EXPECT_EQ(LoadHintQuestions(Dir("program"), Dir("data")), std::vector<std::string>{"Why?"});

    // Nothing but a small regular file is read: not a pipe (which would wait for a writer), nor a
    // file past the list's size limit.
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Returning at all shows the pipe was not opened for a blocking read.
    EXPECT_TRUE(LoadHintQuestions(Dir("program"), Dir("data")).empty());
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary)
        << std::string("\x01\0\0\0\x04Why?", 9) << std::string(kMaxHintQuestionFileSize, ' ');
    EXPECT_TRUE(LoadHintQuestions(Dir("program"), Dir("data")).empty());
}

}  // namespace
}  // namespace quillock
