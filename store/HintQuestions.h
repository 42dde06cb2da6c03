// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillock {

// The list of ready-made hint questions that the new-file and hint dialogs offer, kept in the
// file "HintQuestion.hQe": a word count, then each question as a plain archive string.
inline constexpr const char* kHintQuestionFileName = "HintQuestion.hQe";

// The fifteen questions a new installation starts with, as the program has always worded them.
const std::vector<std::string>& DefaultHintQuestions();

// Writes the default list beside the program unless a list file exists already (beside the
// program or in the user's data directory), which is never rewritten. When the program's
// directory cannot be written, the list goes to the user's data directory instead. Returns the
// path of the list in use, or an empty string when none exists and none could be written.
std::string EnsureHintQuestionFile(const std::string& programDir, const std::string& dataDir);

// The questions of the list file in use, in file order. A missing or unreadable file gives an
// empty list; a damaged one gives the questions before the damage.
std::vector<std::string> LoadHintQuestions(const std::string& programDir,
                                           const std::string& dataDir);

// The largest list file that is read: a list of questions takes a few hundred bytes, and the
// dialogs read it every time they open.
inline constexpr std::uint64_t kMaxHintQuestionFileSize = std::uint64_t{1} << 20;

// Reads and writes one list file. A file that is not a regular file or is larger than
// kMaxHintQuestionFileSize reads as an empty list.
std::vector<std::string> ReadHintQuestionFile(const std::string& path);
// The questions in the bytes of a list file; those before any damage.
std::vector<std::string> ParseHintQuestions(std::string_view bytes, const std::string& path = {});
void WriteHintQuestionFile(const std::string& path, const std::vector<std::string>& questions);

}  // namespace quillock
