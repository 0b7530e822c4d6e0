/*
 * Turns a metafile's font creation record into a WmfFont and a QFont, and decodes metafile text
 * bytes. ReadWmfFont decodes the face name with the ANSI set, whatever charset the record states.
 */
#include "platform/metafile/WmfFont.h"

namespace platform {

namespace {

constexpr int kAnsiCharset = 0;
constexpr int kDefaultCharset = 1;
constexpr qsizetype kFaceSize = 32;

// Windows-1252 for 0x80..0x9F; the five unassigned codes map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

WmfFont ReadWmfFont(const WmfRecord& r)
{
    WmfFont font;
    // Words 3 and 7 are not read; byte fields that share a word have the first in its low byte.
    font.height = r.i16(0);
    font.width = r.i16(1);
    font.escapement = r.i16(2);
    font.weight = r.i16(4);
    const quint16 italicUnderline = r.u16(5);
    const quint16 strikeCharset = r.u16(6);
    const quint16 qualityPitch = r.u16(8);
    font.italic = (italicUnderline & 0xFF) != 0;
    font.underline = (italicUnderline >> 8) != 0;
    font.strikeOut = (strikeCharset & 0xFF) != 0;
    font.charset = strikeCharset >> 8;
    font.pitchAndFamily = qualityPitch >> 8;

    // The face name starts at byte 18, spans at most 32 bytes, fewer when the record ends early,
    // and stops at the first zero byte; 18 or fewer parameter bytes leave it empty.
    const qsizetype faceBytes = qMin(kFaceSize, r.paramBytes - 18);
    if (faceBytes > 0) {
        const char* face = reinterpret_cast<const char*>(r.params + 18);
        const qsizetype length = qstrnlen(face, size_t(faceBytes));
        font.face = DecodeWmfText(QByteArrayView(face, length), kAnsiCharset).trimmed();
    }
    return font;
}

QFont WmfFont::toQFont() const
{
    QFont font;
    if (!face.isEmpty())
        font.setFamily(face);
    // The high nibble picks the family; any other value leaves the style hint unset.
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        font.setStyleHint(QFont::Serif);
        break;
    case 0x20:
        font.setStyleHint(QFont::SansSerif);
        break;
    case 0x30:
        font.setStyleHint(QFont::TypeWriter);
        break;
    case 0x40:
        font.setStyleHint(QFont::Cursive);
        break;
    case 0x50:
        font.setStyleHint(QFont::Decorative);
        break;
    default:
        break;
    }
    // Weight 0 or less becomes 400; larger values stop at 1000.
    font.setWeight(QFont::Weight(weight <= 0 ? 400 : qMin(weight, 1000)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    font.setKerning(false);
    return font;
}

QString DecodeWmfText(QByteArrayView bytes, int charset)
{
    QString text;
    text.reserve(bytes.size());
    const bool western = charset == kAnsiCharset || charset == kDefaultCharset;
    for (const char c : bytes) {
        const uchar b = uchar(c);
        // Only bytes 0x80 to 0x9F differ from Latin-1; byte 0x85 reads table entry 5.
        if (western && b >= 0x80 && b < 0xA0)
            text.append(QChar(kCp1252High[b - 0x80]));
        else
            text.append(QChar(b));
    }
    return text;
}

} // namespace platform
