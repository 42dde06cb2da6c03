// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/LogFont.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillock {

namespace {

// Values of the Windows font fields that the conversion reads and writes.
constexpr int kWeightNormal = 400;
// The largest character height, in pixels, a stored record may ask for.
constexpr int64_t kMaxPixels = 1000;
constexpr uint8_t kDefaultCharSet = 1;
constexpr uint8_t kNonAntialiasedQuality = 3;
constexpr uint8_t kAntialiasedQuality = 4;
constexpr uint8_t kFixedPitch = 0x01;
constexpr uint8_t kPitchMask = 0x03;
constexpr uint8_t kFamilyMask = 0xF0;
constexpr uint8_t kFamilyRoman = 0x10;
constexpr uint8_t kFamilySwiss = 0x20;
constexpr uint8_t kFamilyModern = 0x30;
constexpr uint8_t kFamilyScript = 0x40;
constexpr uint8_t kFamilyDecorative = 0x50;

// Windows' MulDiv for the non-negative values used here: a * b / c rounded half up.
int MulDiv(int a, int b, int c) {
    return static_cast<int>((static_cast<int64_t>(a) * b + c / 2) / c);
}

uint8_t FamilyFromStyleHint(QFont::StyleHint hint) {
    switch (hint) {
        case QFont::Serif:
            return kFamilyRoman;
        case QFont::SansSerif:
            return kFamilySwiss;
        case QFont::TypeWriter:
        case QFont::Monospace:
            return kFamilyModern;
        case QFont::Cursive:
            return kFamilyScript;
        case QFont::Fantasy:
            return kFamilyDecorative;
        default:
            return 0;
    }
}

QFont::StyleHint StyleHintFromFamily(uint8_t family) {
    switch (family) {
        case kFamilyRoman:
            return QFont::Serif;
        case kFamilySwiss:
            return QFont::SansSerif;
        case kFamilyModern:
            return QFont::TypeWriter;
        case kFamilyScript:
            return QFont::Cursive;
        case kFamilyDecorative:
            return QFont::Fantasy;
        default:
            return QFont::AnyStyle;
    }
}

// The family name as UTF-8 in at most `limit` bytes, never ending inside a character.
QByteArray FaceNameBytes(const QString& family, qsizetype limit) {
    QByteArray utf8 = family.toUtf8();
    if (utf8.size() <= limit) {
        return utf8;
    }
    qsizetype end = limit;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) {
        --end;
    }
    return utf8.left(end);
}

}  // namespace

QByteArray LogFontToBytes(const LOGFONTA& font) {
    QByteArray bytes(kLogFontSize, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    const int32_t numbers[] = {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation,
                               font.lfWeight};
    for (int32_t number : numbers) {
        qToLittleEndian<qint32>(number, out);
        out += 4;
    }
    const uint8_t flags[] = {font.lfItalic,  font.lfUnderline,     font.lfStrikeOut,
                             font.lfCharSet, font.lfOutPrecision,  font.lfClipPrecision,
                             font.lfQuality, font.lfPitchAndFamily};
    for (uint8_t flag : flags) {
        *out++ = flag;
    }
    std::memcpy(out, font.lfFaceName, sizeof font.lfFaceName);
    return bytes;
}

LOGFONTA LogFontFromBytes(const QByteArray& bytes) {
    LOGFONTA font{};
    if (bytes.size() != kLogFontSize) {
        return font;
    }
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    for (int32_t* number :
         {&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation, &font.lfWeight}) {
        *number = qFromLittleEndian<qint32>(in);
        in += 4;
    }
    for (uint8_t* flag :
         {&font.lfItalic, &font.lfUnderline, &font.lfStrikeOut, &font.lfCharSet,
          &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality, &font.lfPitchAndFamily}) {
        *flag = *in++;
    }
    std::memcpy(font.lfFaceName, in, sizeof font.lfFaceName);
    return font;
}

QFont FontFromLogFont(const LOGFONTA& record, const QFont& fallback) {
    if (record.IsEmpty()) {
        return fallback;
    }
    QFont font(fallback);
    // The face name may fill all 32 bytes of a damaged or foreign record; never read past it.
    const char* face = record.lfFaceName;
    font.setFamily(QString::fromUtf8(face, qstrnlen(face, sizeof record.lfFaceName)));
    if (record.lfHeight != 0) {
        // Any 32-bit value may come from a hand-edited or hostile profile: the magnitude is taken
        // in 64 bits (the lowest int has no positive counterpart) and kept to a size a screen
        // can show.
        const int pixels = static_cast<int>(
            std::clamp<int64_t>(std::abs(static_cast<int64_t>(record.lfHeight)), 1, kMaxPixels));
        font.setPointSize(std::max(1, MulDiv(pixels, 72, 96)));
    }
    const int weight = record.lfWeight == 0 ? kWeightNormal : std::clamp(record.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(record.lfItalic != 0);
    font.setUnderline(record.lfUnderline != 0);
    font.setStrikeOut(record.lfStrikeOut != 0);
    if (record.lfQuality == kNonAntialiasedQuality) {
        font.setStyleStrategy(QFont::NoAntialias);
    } else if (record.lfQuality == kAntialiasedQuality) {
        font.setStyleStrategy(QFont::PreferAntialias);
    }
    // The family class only guides the choice of a substitute when the face is not installed.
    font.setStyleHint(StyleHintFromFamily(record.lfPitchAndFamily & kFamilyMask));
    font.setFixedPitch((record.lfPitchAndFamily & kPitchMask) == kFixedPitch);
    return font;
}

LOGFONTA LogFontFromFont(const QFont& font) {
    LOGFONTA record{};
    if (font.pointSizeF() > 0) {
        record.lfHeight = -static_cast<int32_t>(std::lround(font.pointSizeF() * 96.0 / 72.0));
    } else if (font.pixelSize() > 0) {
        record.lfHeight = -font.pixelSize();
    }
    record.lfWeight = font.weight();
    record.lfItalic = font.italic() ? 1 : 0;
    record.lfUnderline = font.underline() ? 1 : 0;
    record.lfStrikeOut = font.strikeOut() ? 1 : 0;
    record.lfCharSet = kDefaultCharSet;
    if (font.styleStrategy() & QFont::NoAntialias) {
        record.lfQuality = kNonAntialiasedQuality;
    } else if (font.styleStrategy() & QFont::PreferAntialias) {
        record.lfQuality = kAntialiasedQuality;
    }
    record.lfPitchAndFamily = FamilyFromStyleHint(font.styleHint());
    if (font.fixedPitch()) {
        record.lfPitchAndFamily |= kFixedPitch;
    }
    const QByteArray face = FaceNameBytes(font.family(), sizeof record.lfFaceName - 1);
    std::memcpy(record.lfFaceName, face.constData(), static_cast<size_t>(face.size()));
    return record;
}

QString EncodeProfileStruct(const QByteArray& bytes) {
    unsigned sum = 0;
    for (char byte : bytes) {
        sum += static_cast<uint8_t>(byte);
    }
    QByteArray withChecksum = bytes;
    withChecksum.append(static_cast<char>(sum & 0xFF));
    return QString::fromLatin1(withChecksum.toHex().toUpper());
}

std::optional<QByteArray> DecodeProfileStruct(const QString& text, int size) {
    if (size < 0 || text.size() != 2 * (static_cast<qsizetype>(size) + 1)) {
        return std::nullopt;
    }
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    };
    if (!std::all_of(text.begin(), text.end(), isHex)) {
        return std::nullopt;
    }
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    const auto checksum = static_cast<uint8_t>(bytes.back());
    bytes.chop(1);
    unsigned sum = 0;
    for (char byte : bytes) {
        sum += static_cast<uint8_t>(byte);
    }
    if ((sum & 0xFF) != checksum) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace quillock
