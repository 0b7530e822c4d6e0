#include "carddb/Codepage1252.h"

namespace carddb {

namespace {

// 0x80–0x9F; 0 marks the five unassigned bytes, read as the C1 control of
// the same value.
constexpr char16_t High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

int Encode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (High[i] != 0 && High[i] == c)
            return 0x80 + i;
    }
    // The unassigned bytes stand for themselves, so they survive a round trip.
    if (c >= 0x80 && c <= 0x9F && High[c - 0x80] == 0)
        return c;
    return -1;
}

} // namespace

QString FromCp1252(const char* bytes, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F && High[b - 0x80] != 0) ? QChar(High[b - 0x80]) : QChar(b);
    }
    return text;
}

std::optional<QByteArray> ToCp1252(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = Encode(text[i].unicode());
        if (b < 0)
            return std::nullopt;
        bytes[i] = char(b);
    }
    return bytes;
}

QChar FirstUnencodable(const QString& text)
{
    for (const QChar c : text) {
        if (Encode(c.unicode()) < 0)
            return c;
    }
    return QChar();
}

} // namespace carddb
