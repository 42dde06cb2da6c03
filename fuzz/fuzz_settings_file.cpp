// Reads arbitrary bytes as the settings file, and checks what any file must give: values that
// are valid UTF-8, and shared settings that either work or are refused with a message.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/CodePage.h"
#include "store/SettingsFile.h"
#include "store/StoreSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const quillock::SettingsFile file = quillock::SettingsFile::Parse(input);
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
