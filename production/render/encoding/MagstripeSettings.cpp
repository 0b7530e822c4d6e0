/*
 * Reads the [Magstripe] keys into per-track sentinels and two switches, with ParseSentinels
 * reading each track's value in the manner of a "%c,%c,%c" scan.
 */
#include "render/encoding/MagstripeSettings.h"

namespace render {

TrackSentinels MagstripeSettings::ParseSentinels(const QString& value)
{
    TrackSentinels s;
    QChar* targets[] = {&s.start, &s.end, &s.separator};
    qsizetype pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // Reading stops at the first missing comma: "%,?" gives start '%', end '?' and no
            // separator, and an empty value gives no sentinels at all, replacing the defaults.
            if (pos >= value.size() || value[pos] != QLatin1Char(','))
                break;
            ++pos;
        }
        if (pos >= value.size())
            break;
        *targets[i] = value[pos++];
    }
    return s;
}

MagstripeSettings MagstripeSettings::Read(const settings::MagstripeKeys& keys)
{
    MagstripeSettings m;
    for (size_t t = 0; t < m.sentinels.size(); ++t)
        m.sentinels[t] = ParseSentinels(keys.sentinels[t]);
    m.fieldSeparators = keys.fieldSeparator == 1;
    m.isoCharacters = keys.isoMagstripe == 1;
    return m;
}

} // namespace render
