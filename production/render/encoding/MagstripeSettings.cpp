#include "render/encoding/MagstripeSettings.h"

namespace render {

namespace {

const QString kSection = QStringLiteral("Magstripe");

} // namespace

TrackSentinels MagstripeSettings::ParseSentinels(const QString& value)
{
    TrackSentinels s;
    QChar* targets[] = {&s.start, &s.end, &s.separator};
    qsizetype pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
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

MagstripeSettings MagstripeSettings::Read(const platform::ProfileFile& ini)
{
    MagstripeSettings m;
    static const char* const defaults[3] = {"%,?,^", ";,?,=", ";,?,="};
    for (int t = 0; t < 3; ++t) {
        const QString key = QStringLiteral("Track%1Sentinels").arg(t + 1);
        m.sentinels[t] = ParseSentinels(ini.readString(kSection, key, QString::fromLatin1(defaults[t])));
    }
    m.fieldSeparators = ini.readInt(kSection, QStringLiteral("FieldSeperator"), 1) == 1;
    m.isoCharacters = ini.readInt(kSection, QStringLiteral("ISOMagstripe"), 1) == 1;
    return m;
}

} // namespace render
