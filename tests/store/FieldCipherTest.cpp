#include <gtest/gtest.h>

#include <string>

#include "store/Blowfish.h"
#include "store/FieldCipher.h"

namespace quillock {
namespace {

bool IsLowerHex(const std::string& s) {
    return s.find_first_not_of("0123456789abcdef") == std::string::npos;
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
