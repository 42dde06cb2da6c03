// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the field cipher's word-at-a-time hex decoder against a plain one: any text, deciphered
// by FieldCipher::Decrypt and by a DecryptBatch, must give what decoding it character by
// character and deciphering the blocks with Blowfish gives. The input is split at its first
// byte 0xFF into two fields, so a batch of more than one field is checked too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/Blowfish.h"
#include "store/FieldCipher.h"

namespace {

int PlainDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The rules, one character at a time: every character up to an odd last one must be a lowercase
// hex digit, only whole 16-character blocks decode, and the text ends at its first NUL.
std::string PlainDecrypt(std::string_view hex) {
    for (std::size_t i = 0; i < hex.size() / 2 * 2; ++i)
        if (PlainDigit(hex[i]) < 0)
            return {};
    std::vector<std::uint8_t> bytes(hex.size() / 16 * 8);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] =
            static_cast<std::uint8_t>(PlainDigit(hex[2 * i]) * 16 + PlainDigit(hex[2 * i + 1]));
    static const quillock::Blowfish engine(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(quillock::kDefaultFieldKey.data()),
        quillock::kDefaultFieldKey.size()));
    engine.DecryptEcb(bytes.data(), bytes.size() / 8);
    std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\xFF'), input.size());
    const std::string_view fields[] = {input.substr(0, split),
                                       input.substr(std::min(split + 1, input.size()))};

    const quillock::FieldCipher& cipher = quillock::FieldCipher::Default();
    quillock::DecryptBatch batch;
    for (const std::string_view field : fields)
        batch.Add(field);
    batch.Decipher(cipher);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string expected = PlainDecrypt(fields[i]);
        if (cipher.Decrypt(fields[i]) != expected)
            __builtin_trap();
        if (batch.Text(i) != expected)
            __builtin_trap();
    }
    return 0;
}
