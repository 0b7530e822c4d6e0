#pragma once

#include "settings/ProgramSettings.h"

#include <QChar>

#include <array>

namespace render {

// Start sentinel, end sentinel and field separator of one track. A null
// character means none.
struct TrackSentinels {
    QChar start;
    QChar end;
    QChar separator;
};

// Section [Magstripe] of the program ini.
struct MagstripeSettings {
    // Track1Sentinels, Track2Sentinels, Track3Sentinels: "%c,%c,%c" (start,
    // end, separator); characters the value does not supply are none.
    std::array<TrackSentinels, 3> sentinels{{
        {QLatin1Char('%'), QLatin1Char('?'), QLatin1Char('^')},
        {QLatin1Char(';'), QLatin1Char('?'), QLatin1Char('=')},
        {QLatin1Char(';'), QLatin1Char('?'), QLatin1Char('=')},
    }};
    bool fieldSeparators = true;   // FieldSeperator 1: parts within a track are separated
    bool isoCharacters = true;     // ISOMagstripe 1: the character checks apply

    static MagstripeSettings Read(const settings::MagstripeKeys& keys);

    // "%c,%c,%c" as scanf reads it: one character, ",", one character, ",",
    // one character; reading stops at the first mismatch.
    static TrackSentinels ParseSentinels(const QString& value);
};

} // namespace render
