// SPDX-License-Identifier: GPL-3.0-or-later
// Deciphers arbitrary text as a stored field, and checks that enciphering the input's text (up
// to its first NUL, as a field can hold no NUL) deciphers back to it unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "store/FieldCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Only whole blocks decipher, and the text ends at the first NUL.
    const std::string text = quillock::DecryptField(input);
    if (text.size() > size / 16 * 8 || text.find('\0') != std::string::npos) __builtin_trap();

    const std::string_view plain = input.substr(0, std::min(input.find('\0'), input.size()));
    const std::string hex = quillock::EncryptField(plain);
    if (hex.size() != quillock::FieldCipher::HexLength(plain.size())) __builtin_trap();
    if (quillock::DecryptField(hex) != plain) __builtin_trap();
    return 0;
}
