/*
 * Parses a stripe definition: one coercivity character, a colon, then twelve comma-separated
 * entries, each a kind character followed by an integer. Scanner walks the text with one cursor,
 * and Parse fills the definition in order, returning what it has filled at the first mismatch.
 */
#include "cardstore/StripeDefinition.h"

#include <optional>

namespace cardstore {

namespace {

// A cursor with the scanf conversions the definition needs.
class Scanner {
public:
    explicit Scanner(const QString& text) : m_text(text) {}

    std::optional<QChar> character()
    {
        if (m_pos >= m_text.size())
            return std::nullopt;
        return m_text[m_pos++];
    }

    bool literal(QChar c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // %d: optional blanks, optional sign, at least one digit.
    std::optional<int> integer()
    {
        int p = m_pos;
        while (p < m_text.size() && m_text[p].isSpace())
            ++p;
        bool negative = false;
        if (p < m_text.size() && (m_text[p] == QLatin1Char('-') || m_text[p] == QLatin1Char('+')))
            negative = m_text[p++] == QLatin1Char('-');
        long long value = 0;
        const int firstDigit = p;
        while (p < m_text.size() && m_text[p] >= QLatin1Char('0') && m_text[p] <= QLatin1Char('9')) {
            // Further digits are consumed but no longer added, which keeps the value within int:
            // "12345678901" stops at 1234567890.
            if (value < 1000000000)
                value = value * 10 + (m_text[p].unicode() - '0');
            ++p;
        }
        // With no digit the cursor stays put, so any blanks and sign are not consumed.
        if (p == firstDigit)
            return std::nullopt;
        m_pos = p;
        return static_cast<int>(negative ? -value : value);
    }

private:
    const QString& m_text;
    int m_pos = 0;
};

} // namespace

StripeDefinition StripeDefinition::Parse(const QString& content)
{
    StripeDefinition def;
    Scanner in(content);
    const auto coercivity = in.character();
    if (!coercivity)
        return def;
    def.coercivity = *coercivity;
    // Without the colon the definition keeps only its coercivity.
    if (!in.literal(QLatin1Char(':')))
        return def;

    // Twelve entries; the 1st, 5th and 9th are the track markers.
    for (int entry = 0; entry < 12; ++entry) {
        if (entry > 0 && !in.literal(QLatin1Char(',')))
            return def;
        const auto kind = in.character();
        if (!kind)
            return def;
        const auto number = in.integer();
        if (!number)
            return def;
        // Entries 0, 4 and 8 give part -1, so their marker is read but not stored; entry 6 gives
        // track 1, part 1.
        const int track = entry / 4;
        const int part = entry % 4 - 1;
        if (part >= 0)
            def.tracks[track][part] = Part{*kind, *number};
    }
    return def;
}

} // namespace cardstore
