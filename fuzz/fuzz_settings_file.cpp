// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as the settings file, and checks what any file must give: values that
// are valid UTF-8, and shared settings that either work or are refused with a message. The bytes
// also go through a file on disk, once as they are and once grown past the size limit: a file
// within the limit loads as its text parses, a larger one loads as empty and is unusable.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/CodePage.h"
#include "store/SettingsFile.h"
#include "store/StoreSettings.h"

namespace {

// Writes `bytes`, `times` over, to this run's file, and returns its path.
const std::filesystem::path& WriteInput(std::string_view bytes, std::size_t times) {
    static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                              ("quillock-fuzz-settings-" +
                                               std::to_string(::getpid()) + ".conf");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        __builtin_trap();
    for (std::size_t i = 0; i < times; ++i)
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

void CheckLimits(std::string_view input, const quillock::SettingsFile& parsed) {
    using quillock::SettingsFile;
    const auto& path = WriteInput(input, 1);
    const bool within = input.size() <= SettingsFile::kMaxFileSize;
    if (SettingsFile::Load(path).Count() != (within ? parsed.Count() : 0))
        __builtin_trap();
    if (SettingsFile::Unusable(path).has_value() == within)
        __builtin_trap();
    if (input.empty())
        return;
    // The same text, grown just past the limit.
    const std::size_t times = SettingsFile::kMaxFileSize / input.size() + 1;
    const auto& large = WriteInput(input, times);
    if (SettingsFile::Load(large).Count() != 0 || !SettingsFile::Unusable(large))
        __builtin_trap();
    std::filesystem::remove(large);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const quillock::SettingsFile file = quillock::SettingsFile::Parse(input);
    CheckLimits(input, file);
    for (const quillock::SettingKey& key : quillock::kSharedSettings) {
        if (!quillock::CodePage::IsValidUtf8(file.Value(key)))
            __builtin_trap();
    }
    try {
        const quillock::StoreSettings settings(file);
        if (settings.cipher().Decrypt(settings.cipher().Encrypt("x")) != "x")
            __builtin_trap();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
