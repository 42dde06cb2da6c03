// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include <cstdint>
#include <optional>

namespace quillock {

// The font description the program has always stored for its three views: the Windows LOGFONTA
// record, field for field, 60 bytes. It is kept as it is so that a stored record gives back the
// very same bytes; QFont is reached only through FontFromLogFont and LogFontFromFont.
struct LOGFONTA {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[32];

    // A record without a face name means that no font was chosen: the view keeps its own.
    bool IsEmpty() const noexcept { return lfFaceName[0] == '\0'; }
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA must keep the 60-byte Windows layout");

inline constexpr int kLogFontSize = 60;

// The record as its 60 stored bytes, numbers little-endian whatever the host's byte order.
QByteArray LogFontToBytes(const LOGFONTA& font);
// The record of 60 stored bytes; anything but exactly 60 bytes gives an all-zero record.
LOGFONTA LogFontFromBytes(const QByteArray& bytes);

// The font a record describes, built on `fallback` for what the record leaves open. An empty
// record gives `fallback` itself; a zero height keeps the fallback's size. A negative height is
// the character height in pixels at 96 dpi, as Windows stores it, and is turned back into whole
// points; a positive one (a cell height) is taken as the same pixel count. Heights are kept
// to 1..1000 pixels and weights to 1..1000, whatever the record holds.
QFont FontFromLogFont(const LOGFONTA& record, const QFont& fallback);
// The record of a font: the height as -MulDiv(points, 96, 72), the weight on the common
// 100-900 scale, the style flags, and the family as UTF-8 cut to 31 bytes on a character
// boundary.
LOGFONTA LogFontFromFont(const QFont& font);

// The text form in which a record is kept in the profile file: every byte as two uppercase hex
// digits, then a checksum byte (the sum of the bytes modulo 256) the same way.
QString EncodeProfileStruct(const QByteArray& bytes);
// The bytes of such a text when it holds exactly `size` bytes and its checksum matches; nothing
// for a wrong length, a character that is not a hex digit, or a wrong checksum.
std::optional<QByteArray> DecodeProfileStruct(const QString& text, int size);

}  // namespace quillock
