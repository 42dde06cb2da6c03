// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "store/Blowfish.h"
#include "store/FieldCipher.h"

namespace quillock {
namespace {

using namespace std::string_literals;

bool IsLowerHex(const std::string& s) {
    return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The rules of a stored field, one character at a time: the model that the cipher's word-wise
// decoding and batched deciphering are checked against.
std::string DecryptByTheRules(std::string_view hex) {
    static const Blowfish engine(std::span(
        reinterpret_cast<const std::uint8_t*>(kDefaultFieldKey.data()), kDefaultFieldKey.size()));
    const auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {  // an odd last character is not read
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0)
            return "";
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    bytes.resize(bytes.size() / 8 * 8);  // an incomplete last block is dropped
    engine.DecryptEcb(bytes.data(), bytes.size() / 8);
    const std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find('\0'));
}

// Stored fields of every kind: whole, damaged anywhere, with odd and incomplete tails.
std::vector<std::string> FieldsOfEveryKind() {
    const std::string one = EncryptField("seven!!");
    const std::string three = EncryptField("a text of twenty-one");
    const std::string withNul = EncryptField("abc\0after the nul"s);
    std::vector<std::string> fields = {
        "",
        "a",
        EncryptField(""),
        one,
        three,
        withNul,
        EncryptField(std::string(119, 'x')),
        EncryptField(std::string(70000, 'z')),
        one + "Z",             // odd last character, not looked at
        one + "0011aa",        // incomplete block of valid hex
        one + "0011aa7",       // and an odd last character
        one + "00x1",          // incomplete block with a bad character
        three.substr(0, 40),   // cut inside a block
        three.substr(0, 14),   // less than one block
        std::string(16, '0'),  // a whole block that is not text
    };
    // Every character just outside the digits and the letters, and bytes with the high bit set,
    // at the start, in the middle and at the end of a field.
    for (const char bad :
         {'/', ':', '`', 'g', 'A', 'F', ' ', '\0', '\x80', '\xB0', '\xE1', '\xFF'}) {
        for (const std::size_t at : {std::size_t{0}, std::size_t{21}, three.size() - 1}) {
            std::string damaged = three;
            damaged[at] = bad;
            fields.push_back(damaged);
        }
    }
    return fields;
}

TEST(FieldCipher, HexLengthGrowsByOneBlockPerStartedEightBytesWithTheNul) {
    const struct {
        std::size_t length;
        std::size_t hex;
    } cases[] = {{0, 16}, {1, 16}, {7, 16}, {8, 32}, {15, 32}, {16, 48}, {119, 240}, {120, 256}};
    for (const auto& c : cases) {
        const std::string hex = EncryptField(std::string(c.length, 'x'));
        EXPECT_EQ(hex.size(), c.hex) << "length " << c.length;
        EXPECT_EQ(FieldCipher::HexLength(c.length), c.hex);
        EXPECT_TRUE(IsLowerHex(hex)) << hex;
    }
}

TEST(FieldCipher, AnyTextRoundTrips) {
    std::string allBytes;
    for (int b = 1; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    const std::string cases[] = {
        "",
        "a",
        "seven!!",
        "eight!!!",
        "Title, with, commas",
        "tab\there\r\nand CR LF\nand LF",
        "\x80\x9f\xa0\xe9\xff caf\xe9",
        allBytes,
        std::string(70000, 'z'),
    };
    for (const auto& text : cases)
        EXPECT_EQ(DecryptField(EncryptField(text)), text);
}

TEST(FieldCipher, MalformedHexGivesEmptyOrIgnoresTheIncompleteTail) {
    const std::string hex = EncryptField("secret");
    std::string upper = hex;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, hex);  // the hex has letters to capitalise

    EXPECT_EQ(DecryptField(""), "");
    EXPECT_EQ(DecryptField(upper), "");
    EXPECT_EQ(DecryptField(hex.substr(0, 5) + "g" + hex.substr(6)), "");
    EXPECT_EQ(DecryptField(hex.substr(0, 15) + " "), "");
    // An odd last character is not even looked at, and a block that is not whole is dropped.
    EXPECT_EQ(DecryptField(hex + "Z"), "secret");
    EXPECT_EQ(DecryptField(hex + "0011223344"), "secret");
    EXPECT_EQ(DecryptField(hex.substr(0, 14)), "");
}

TEST(FieldCipher, EveryCharacterAtEveryPlaceDecodesByTheRules) {
    // Two whole blocks, an incomplete one and an odd last character; each place in turn holds
    // each of the 256 byte values.
    const std::string good = EncryptField("fifteen letters") + "0123456789abcd" + "e";
    ASSERT_EQ(good.size(), 47u);
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (int c = 0; c < 256; ++c) {
            std::string hex = good;
            hex[at] = static_cast<char>(c);
            ASSERT_EQ(DecryptField(hex), DecryptByTheRules(hex)) << "byte " << c << " at " << at;
        }
    }
}

TEST(FieldCipher, ABatchDecryptsEachFieldAsItsOwnDecryptWould) {
    const std::vector<std::string> fields = FieldsOfEveryKind();
    DecryptBatch batch;
    // Twice, the second time in the other order, so that what one record leaves behind cannot
    // show through in the next.
    for (const bool reversed : {false, true}) {
        batch.Clear();
        for (std::size_t i = 0; i < fields.size(); ++i)
            batch.Add(fields[reversed ? fields.size() - 1 - i : i]);
        batch.Decipher(FieldCipher::Default());
        ASSERT_EQ(batch.Count(), fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string& hex = fields[reversed ? fields.size() - 1 - i : i];
            const std::string expected = DecryptByTheRules(hex);
            EXPECT_EQ(batch.Text(i), expected) << hex.substr(0, 48);
            EXPECT_EQ(DecryptField(hex), expected) << hex.substr(0, 48);
        }
    }
}

TEST(FieldCipher, ABatchEncryptsEachTextAsItsOwnEncryptWould) {
    const std::string texts[] = {
        "",
        "a",
        "seven!!",
        "eight!!!",
        "fifteen letters",
        "sixteen letters!",
        "nul\0inside"s,
        std::string(119, 'x'),
        std::string(120, 'y'),
        std::string(70000, 'z'),
    };
    EncryptBatch batch;
    for (const bool reversed : {false, true}) {
        batch.Clear();
        for (std::size_t i = 0; i < std::size(texts); ++i)
            batch.Add(texts[reversed ? std::size(texts) - 1 - i : i]);
        batch.Encipher(FieldCipher::Default());
        ASSERT_EQ(batch.Count(), std::size(texts));
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            const std::string expected =
                EncryptField(texts[reversed ? std::size(texts) - 1 - i : i]);
            std::string hex(batch.HexLength(i), '?');
            batch.WriteHex(i, hex.data());
            EXPECT_EQ(hex, expected) << i;
        }
    }
}

TEST(FieldCipher, BytesAfterTheFirstNulAreIgnored) {
    const std::string text("abc\0xyz, more after the nul", 27);
    EXPECT_EQ(DecryptField(EncryptField(text)), "abc");
}

TEST(FieldCipher, KeysOnceAndAnotherKeyGivesOtherText) {
    const std::string withDefaultKey = EncryptField("password");
    const auto before = Blowfish::KeyScheduleCount();
    const FieldCipher other("another key of a user's choosing");
    EXPECT_EQ(Blowfish::KeyScheduleCount(), before + 1);
    const std::string hex = other.Encrypt("password");
    EXPECT_EQ(other.Decrypt(hex), "password");
    EXPECT_NE(hex, withDefaultKey);
    EXPECT_EQ(EncryptField("password"), withDefaultKey);
    EXPECT_EQ(Blowfish::KeyScheduleCount(), before + 1);
    EXPECT_THROW(FieldCipher(""), std::invalid_argument);
}

}  // namespace
}  // namespace quillock
