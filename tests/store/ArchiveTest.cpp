// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "store/ArchiveReader.h"
#include "store/ArchiveWriter.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

using namespace std::string_literals;

TEST(Archive, StringPrefixBoundaries) {
    const struct {
        std::size_t length;
        std::string prefix;
    } cases[] = {
        {0, "\x00"s},
        {254, "\xFE"s},
        {255, "\xFF\xFF\x00"s},
        {65533, "\xFF\xFD\xFF"s},
        {65534, "\xFF\xFF\xFF\xFE\xFF\x00\x00"s},
        {70000, "\xFF\xFF\xFF\x70\x11\x01\x00"s},
    };
    for (const auto& c : cases) {
        ArchiveWriter out;
        const std::string text(c.length, 'q');
        out.WriteString(text);
        EXPECT_EQ(out.bytes().substr(0, c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(out.bytes().size(), c.prefix.size() + c.length);
        EXPECT_EQ(ArchiveWriter::PrefixSize(c.length), c.prefix.size());
        ArchiveReader in(out.bytes(), "t");
        EXPECT_EQ(in.ReadString(), text);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(Archive, NumbersAreLittleEndian) {
    ArchiveWriter out;
    out.WriteWord(0x40600000);
    out.WriteInt(-1);
    EXPECT_EQ(out.bytes(), "\x00\x00\x60\x40\xFF\xFF\xFF\xFF"s);
    ArchiveReader in(out.bytes(), "t");
    EXPECT_EQ(in.ReadWord(), 0x40600000u);
    EXPECT_EQ(in.ReadInt(), -1);
}

TEST(Archive, ReadsTheUtf16FormAsEightBitText) {
    // Marker FF FE FF, then the character count and UTF-16LE characters; the euro sign is 0x80
    // in Windows-1252 and a character outside it becomes "?".
    const std::string bytes =
        "\xFF\xFE\xFF\x04"
        "a\x00"
        "b\x00"
        "\xAC\x20"
        "\x3A\x04"s +
        "\x02xy"s;
    ArchiveReader in(bytes, "t");
    EXPECT_EQ(in.ReadString(), "ab\x80?");
    EXPECT_EQ(in.ReadString(), "xy");
}

TEST(Archive, ShortInputIsAnEndOfFileErrorBeforeAnyAllocation) {
    const std::string cases[] = {
        ""s,  // no prefix at all
        "\x05"
        "abc"s,       // fewer bytes than the prefix says
        "\xFF\x10"s,  // a 16-bit length cut short
        "\xFF\xFF\xFF\xFF\xFF\xFF\x7F"
        "ab"s,  // a 2 GiB length over two bytes
        "\xFF\xFE\xFF\x03"
        "a\x00"s,  // UTF-16 characters cut short
        "\xFF\xFE\xFF\xFF\xFE\xFF\x01"
        "a"s,  // a second UTF-16 marker
    };
    for (const auto& bytes : cases) {
        ArchiveReader in(bytes, "/tmp/damaged.qlk");
        try {
            in.ReadString();
            ADD_FAILURE() << "no error for " << testing::PrintToString(bytes);
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::EndOfFile);
            EXPECT_EQ(e.path(), "/tmp/damaged.qlk");
        }
    }
    ArchiveReader in("\x01\x02\x03"s, "t");
    EXPECT_THROW(in.ReadWord(), StoreError);
}

}  // namespace
}  // namespace quillock
