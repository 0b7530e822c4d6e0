/*
 * Formats serial numbers as zero-padded digit strings and turns the content of a serial number
 * object into its digit count. SerialObjectDigits reads that count with the atoi-style
 * LeadingNumber, and SerialObjectText takes the count back as its width.
 */
#include "render/formats/SerialText.h"

#include <algorithm>
#include <cstdint>

namespace render {

namespace {

constexpr int kDefaultObjectDigits = 8;
constexpr int kMaxObjectDigits = 10;

// The leading whole number of text as atoi reads it: blanks, an optional
// sign, digits; 0 when there are none. Large values are clamped.
std::int64_t LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // The cap keeps value * 10 from overflowing on long digit runs; any run above the cap
        // reads as the cap.
        value = std::min<std::int64_t>(value * 10 + (text[i].unicode() - u'0'), INT64_C(1) << 40);
        ++i;
    }
    return negative ? -value : value;
}

} // namespace

QString SerialText(long long serial)
{
    // Casting through uint32_t keeps only the low 32 bits, so 4294967296 prints as 00000000.
    return QString::asprintf("%08u", static_cast<unsigned>(static_cast<std::uint32_t>(serial)));
}

QString SerialObjectText(long long serial, int digits)
{
    // Serial 42 with 5 digits gives 00042; a digits value of 0 is raised to 1 and 15 is cut to 10.
    return QString::asprintf("%0*lld", std::clamp(digits, 1, kMaxObjectDigits), serial);
}

int SerialObjectDigits(const QString& content)
{
    const std::int64_t n = LeadingNumber(content);
    if (n <= 0)
        return kDefaultObjectDigits;
    return int(std::min<std::int64_t>(n, kMaxObjectDigits));
}

QString PrefixedSerialText(int prefix, long long serial)
{
    return QString::number(prefix) + SerialText(serial);
}

QString ZeroPadded(const QString& digits, int width)
{
    // When width is 0 or less, or the text is already that long, the text comes back unchanged;
    // "123" at width 5 becomes "00123".
    if (digits.size() >= width)
        return digits;
    return QString(width - digits.size(), u'0') + digits;
}

} // namespace render
