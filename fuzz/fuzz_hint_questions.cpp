// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a hint-question list. Nothing may throw; no more questions come out
// than the bytes can hold, and the questions read, written again, read back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/ArchiveWriter.h"
#include "store/HintQuestions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> questions = quillock::ParseHintQuestions(bytes, "fuzz input");
    // A count, then at least one byte of length for each question.
    if (!questions.empty() && 4 + questions.size() > size)
        __builtin_trap();

    quillock::ArchiveWriter out;
    out.WriteWord(static_cast<std::uint32_t>(questions.size()));
    for (const std::string& q : questions)
        out.WriteString(q);
    if (quillock::ParseHintQuestions(out.bytes()) != questions)
        __builtin_trap();
    return 0;
}
