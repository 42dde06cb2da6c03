// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Blowfish.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace quillock {
namespace {

// Splits v into eight bytes, most significant first: i = 0 shifts by 56, so 0x0123456789ABCDEF
// becomes 01 23 45 67 89 AB CD EF. This is the byte order the published keys are listed in.
std::array<std::uint8_t, 8> BigEndianBytes(std::uint64_t v) {
    std::array<std::uint8_t, 8> out{};
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
    }
    return out;
}

// The block functions work on two 32-bit halves passed by reference. High gives the left half and
// Low the right, so 0x1000000000000001 splits into l = 0x10000000 and r = 0x00000001.
std::uint32_t High(std::uint64_t v) {
    return static_cast<std::uint32_t>(v >> 32);
}
std::uint32_t Low(std::uint64_t v) {
    return static_cast<std::uint32_t>(v);
}

// One table row: the key, the plaintext and the expected ciphertext, each written as a single
// big-endian 64-bit number.
struct Vector {
    std::uint64_t key;
    std::uint64_t plain;
    std::uint64_t cipher;
};

// Eric Young's published Blowfish ECB vectors: 8-byte keys, blocks read big-endian.
constexpr Vector kPublishedVectors[] = {
    {0x0000000000000000, 0x0000000000000000, 0x4EF997456198DD78},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
    {0x3000000000000000, 0x1000000000000001, 0x7D856F9A613063F2},
    {0x1111111111111111, 0x1111111111111111, 0x2466DD878B963C9D},
    {0x0123456789ABCDEF, 0x1111111111111111, 0x61F9C3802281B096},
    {0x1111111111111111, 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
    {0xFEDCBA9876543210, 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
    {0x7CA110454A1A6E57, 0x01A1D6D039776742, 0x59C68245EB05282B},
    {0x0131D9619DC1376E, 0x5CD54CA83DEF57DA, 0xB1B8CC0B250F09A0},
    {0x07A1133E4A0B2686, 0x0248D43806F67172, 0x1730E5778BEA1DA4},
    {0x3849674C2602319E, 0x51454B582DDF440A, 0xA25E7856CF2651EB},
    {0x04B915BA43FEB5B6, 0x42FD443059577FA2, 0x353882B109CE8F1A},
    {0x0113B970FD34F2CE, 0x059B5E0851CF143A, 0x48F4D0884C379918},
    {0x0170F175468FB5E6, 0x0756D8E0774761D2, 0x432193B78951FC98},
    {0x43297FAD38E373FE, 0x762514B829BF486A, 0x13F04154D69D1AE5},
    {0x07A7137045DA2A16, 0x3BDD119049372802, 0x2EEDDA93FFD39C79},
    {0x04689104C2FD3B2F, 0x26955F6835AF609A, 0xD887E0393C2DA6E3},
    {0x37D06BB516CB7546, 0x164D5E404F275232, 0x5F99D04F5B163969},
    {0x1F08260D1AC2465E, 0x6B056E18759F5CCA, 0x4A057A3B24D3977B},
    {0x584023641ABA6176, 0x004BD6EF09176062, 0x452031C1E4FADA8E},
    {0x025816164629B007, 0x480D39006EE762F2, 0x7555AE39F59B87BD},
    {0x49793EBC79B3258F, 0x437540C8698F3CFA, 0x53C55F9CB49FC019},
    {0x4FB05E1515AB73A7, 0x072D43A077075292, 0x7A8E7BFA937E89A3},
    {0x49E95D6D4CA229BF, 0x02FE55778117F12A, 0xCF9C5D7A4986ADB5},
    {0x018310DC409B26D6, 0x1D9D5C5018F728C2, 0xD1ABB290658BC778},
    {0x1C587F1C13924FEF, 0x305532286D6F295A, 0x55CB3774D13EF201},
    {0x0101010101010101, 0x0123456789ABCDEF, 0xFA34EC4847B268B2},
    {0x1F1F1F1F0E0E0E0E, 0x0123456789ABCDEF, 0xA790795108EA3CAE},
    {0xE0FEE0FEF1FEF1FE, 0x0123456789ABCDEF, 0xC39E072D9FAC631D},
    {0xFFFFFFFFFFFFFFFF, 0x0000000000000000, 0xF21E9A77B71C49BC},
    {0x0123456789ABCDEF, 0x0000000000000000, 0x245946885754369A},
    {0xFEDCBA9876543210, 0xFFFFFFFFFFFFFFFF, 0x6B5C5A9C5D9E0A5A},
};

// For each row, the key bytes come from BigEndianBytes and the block is encrypted in place.
// DecryptBlock then runs on the very same l and r, so the second check shows that decryption
// undoes encryption under one key schedule.
TEST(BlowfishTest, PublishedVectorsEncryptAndDecrypt) {
    for (const Vector& v : kPublishedVectors) {
        // The loop has no index of its own, so the trace prints the row's key and plaintext in hex
        // to tell which row failed.
        SCOPED_TRACE(testing::Message() << std::hex << "key " << v.key << " plain " << v.plain);
        const auto key = BigEndianBytes(v.key);
        const Blowfish bf{key};

        std::uint32_t l = High(v.plain);
        std::uint32_t r = Low(v.plain);
        bf.EncryptBlock(l, r);
        EXPECT_EQ(l, High(v.cipher));
        EXPECT_EQ(r, Low(v.cipher));

        bf.DecryptBlock(l, r);
        EXPECT_EQ(l, High(v.plain));
        EXPECT_EQ(r, Low(v.plain));
    }
}

// Eric Young's variable-key-length vectors: the first n bytes of one long key, one plaintext.
// Odd lengths and lengths past 8 bytes exercise the cyclic reuse of key bytes.
TEST(BlowfishTest, PublishedVectorsForKeyLengthsOneToTwentyFour) {
    // Only a prefix of this key is used each time, of 1 to 24 bytes, never the whole array by
    // default.
    constexpr std::uint8_t kLongKey[24] = {
        0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87, 0x78, 0x69, 0x5A, 0x4B,
        0x3C, 0x2D, 0x1E, 0x0F, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
    };
    constexpr std::uint64_t kPlain = 0xFEDCBA9876543210;
    constexpr std::uint64_t kCipherByLength[24] = {
        0xF9AD597C49DB005E, 0xE91D21C1D961A6D6, 0xE9C2B70A1BC65CF3, 0xBE1E639408640F05,
        0xB39E44481BDB1E6E, 0x9457AA83B1928C0D, 0x8BB77032F960629D, 0xE87A244E2CC85E82,
        0x15750E7A4F4EC577, 0x122BA70B3AB64AE0, 0x3A833C9AFFC537F6, 0x9409DA87A90F6BF2,
        0x884F80625060B8B4, 0x1F85031C19E11968, 0x79D9373A714CA34F, 0x93142887EE3BE15C,
        0x03429E838CE2D14B, 0xA4299E27469FF67B, 0xAFD5AED1C1BC96A8, 0x10851C0E3858DA9F,
        0xE6F51ED79B9DB21F, 0x64A6E14AFD36B46F, 0x80C7D7D45A5479AD, 0x05044B62FA52D080,
    };
    // Key length n is checked against kCipherByLength[n - 1], because the table starts at length
    // 1.
    for (std::size_t length = 1; length <= 24; ++length) {
        SCOPED_TRACE(testing::Message() << "key length " << length);
        // The span covers just the first length bytes, so the instance never sees the rest of
        // kLongKey.
        const Blowfish bf{std::span<const std::uint8_t>(kLongKey, length)};
        std::uint32_t l = High(kPlain);
        std::uint32_t r = Low(kPlain);
        bf.EncryptBlock(l, r);
        EXPECT_EQ(l, High(kCipherByLength[length - 1]));
        EXPECT_EQ(r, Low(kCipherByLength[length - 1]));
    }
}

// A 5-byte key and the same bytes repeated out to kMaxKeySize must give one schedule. This holds
// only if the short key is reused cyclically.
TEST(BlowfishTest, KeyIsUsedCyclicallyUpToSeventyTwoBytes) {
    const std::vector<std::uint8_t> shortKey = {0x51, 0x75, 0x69, 0x6C, 0x6C};
    std::vector<std::uint8_t> longKey;
    // Byte n is shortKey[n % 5]: bytes 0 to 4 copy the key, byte 5 wraps back to index 0, and so
    // on. With 72 = 14 * 5 + 2, the last copy stops after two bytes.
    while (longKey.size() < Blowfish::kMaxKeySize) {
        longKey.push_back(shortKey[longKey.size() % shortKey.size()]);
    }
    const Blowfish fromShort{shortKey};
    const Blowfish fromLong{longKey};
    std::uint32_t l1 = 0x01234567, r1 = 0x89ABCDEF;
    std::uint32_t l2 = l1, r2 = r1;
    fromShort.EncryptBlock(l1, r1);
    fromLong.EncryptBlock(l2, r2);
    // Equal halves mean the explicit repetition matched the cycling done inside the key schedule.
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);

    // The 72nd byte still matters.
    longKey.back() ^= 1;
    // Only the lowest bit of the final byte is flipped. A schedule that read fewer than
    // kMaxKeySize bytes would encrypt exactly as before.
    const Blowfish changedLast{longKey};
    std::uint32_t l3 = 0x01234567, r3 = 0x89ABCDEF;
    changedLast.EncryptBlock(l3, r3);
    // A difference in either half is enough to show the last byte was read.
    EXPECT_TRUE(l3 != l1 || r3 != r1);
}

TEST(BlowfishTest, RejectsEmptyAndOverlongKeys) {
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t> overlong(Blowfish::kMaxKeySize + 1, 0x42);
    // The count is taken before both throws. An unchanged count afterwards shows each bad key is
    // refused before any key schedule runs.
    const std::uint64_t before = Blowfish::KeyScheduleCount();
    EXPECT_THROW(Blowfish{empty}, std::invalid_argument);
    EXPECT_THROW(Blowfish{overlong}, std::invalid_argument);
    EXPECT_EQ(Blowfish::KeyScheduleCount(), before);
}

// Our files store each 32-bit half of a block little-endian.
TEST(BlowfishTest, EcbReadsAndWritesHalvesLittleEndian) {
    // Keys and blocks are given as bytes in file order, not as 64-bit numbers.
    struct Case {
        std::array<std::uint8_t, 8> key;
        std::array<std::uint8_t, 8> plain;
        std::array<std::uint8_t, 8> cipher;
    };
    // The first case matches the published row whose key is 0x30 followed by zeros. Each 4-byte
    // half of the block is reversed: plaintext halves 10000000 and 00000001 are stored as 00 00 00
    // 10 01 00 00 00, and ciphertext 7D856F9A 613063F2 as 9a 6f 85 7d f2 63 30 61. The key bytes
    // are not reversed.
    const Case cases[] = {
        {{0x30, 0, 0, 0, 0, 0, 0, 0},
         {0x00, 0x00, 0x00, 0x10, 0x01, 0x00, 0x00, 0x00},
         {0x9a, 0x6f, 0x85, 0x7d, 0xf2, 0x63, 0x30, 0x61}},
        {{0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {0x45, 0x97, 0xf9, 0x4e, 0x78, 0xdd, 0x98, 0x61}},
    };
    for (const Case& c : cases) {
        // int{} makes the byte print as a number rather than a character; the two cases differ in
        // their first key byte.
        SCOPED_TRACE(testing::Message() << "key[0] " << int{c.key[0]});
        const Blowfish bf{c.key};
        // Works on a copy so that c.plain stays intact for the check after decryption.
        auto block = c.plain;
        bf.EncryptEcb(block.data(), 1);
        EXPECT_EQ(block, c.cipher);
        bf.DecryptEcb(block.data(), 1);
        EXPECT_EQ(block, c.plain);
    }
}

TEST(BlowfishTest, EcbTreatsEachBlockIndependentlyAndStaysInBounds) {
    const std::array<std::uint8_t, 16> key = {1, 2,  3,  4,  5,  6,  7,  8,
                                              9, 10, 11, 12, 13, 14, 15, 16};
    const Blowfish bf{key};

    // The eight guard bytes after the data catch any write past the last block.
    constexpr std::size_t kBlocks = 37;
    constexpr std::size_t kGuard = 8;
    constexpr std::uint8_t kGuardByte = 0xA5;
    // One spare byte in front so the blocks start at an odd address.
    std::vector<std::uint8_t> buffer(1 + kBlocks * 8 + kGuard, kGuardByte);
    // Starting one byte into the buffer leaves the blocks unaligned, so the reads and writes of
    // the 32-bit halves cannot depend on alignment.
    std::uint8_t* data = buffer.data() + 1;
    for (std::size_t i = 0; i < kBlocks * 8; ++i) {
        // Byte i is (i * 131 + 7) mod 256: 7, 138, 13, and so on. The blocks therefore differ, and
        // a block processed in the wrong slot would show.
        data[i] = static_cast<std::uint8_t>(i * 131 + 7);
    }
    // The copy includes the guard bytes, so the final comparison checks them as well.
    const std::vector<std::uint8_t> original = buffer;

    bf.EncryptEcb(data, kBlocks);
    // Each block encrypted on its own must equal its slot in the batch result. No block's output
    // may depend on another block.
    for (std::size_t b = 0; b < kBlocks; ++b) {
        SCOPED_TRACE(testing::Message() << "block " << b);
        std::array<std::uint8_t, 8> alone;
        std::copy_n(original.data() + 1 + b * 8, 8, alone.begin());
        bf.EncryptEcb(alone.data(), 1);
        EXPECT_TRUE(std::equal(alone.begin(), alone.end(), data + b * 8));
    }
    // Untouched guards on both sides show the run wrote only its 37 * 8 bytes.
    EXPECT_EQ(buffer.front(), kGuardByte);
    EXPECT_TRUE(std::all_of(buffer.end() - kGuard, buffer.end(),
                            [](std::uint8_t v) { return v == kGuardByte; }));

    // Decrypting the whole run restores the buffer byte for byte, guards included.
    bf.DecryptEcb(data, kBlocks);
    EXPECT_EQ(buffer, original);
}

// KeyScheduleCount is static and shared by every instance, so the test checks differences from a
// starting value rather than absolute counts.
TEST(BlowfishTest, KeyScheduleCountRisesByOnePerConstruction) {
    const std::array<std::uint8_t, 4> key = {0xDE, 0xAD, 0xBE, 0xEF};
    const std::uint64_t before = Blowfish::KeyScheduleCount();
    const Blowfish first{key};
    EXPECT_EQ(Blowfish::KeyScheduleCount(), before + 1);

    // Using a keyed instance never re-keys it.
    std::array<std::uint8_t, 64> buffer{};
    // The 64-byte buffer is passed as 64 / 8 = 8 blocks.
    first.EncryptEcb(buffer.data(), buffer.size() / 8);
    first.DecryptEcb(buffer.data(), buffer.size() / 8);
    std::uint32_t l = 0, r = 0;
    first.EncryptBlock(l, r);
    first.DecryptBlock(l, r);
    EXPECT_EQ(Blowfish::KeyScheduleCount(), before + 1);

    // Two more instances with the same key each run their own schedule, making before + 3. No
    // schedule is reused because the key matches.
    const Blowfish second{key};
    const Blowfish third{key};
    EXPECT_EQ(Blowfish::KeyScheduleCount(), before + 3);
}

}  // namespace
}  // namespace quillock
