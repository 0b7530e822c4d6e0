#pragma once

#include "platform/core/Reporter.h"
#include "render/encoding/MagstripeSettings.h"
#include "render/input/RenderInput.h"

#include <QString>

#include <array>

namespace render {

// What composing and checking stripes needs besides the record.
struct StripeEnv {
    platform::Reporter& reporter;
    MagstripeSettings settings;
    int countryCode = 1;   // order of the display-form dates (RegionalSettings::countryCode)
};

// The tracks of one stripe object for the record in hand.
struct ComposedStripe {
    QChar coercivity = QLatin1Char('L');   // 'H' high, 'L' low
    std::array<QString, 3> tracks;         // tracks 1 to 3
    std::array<QString, 3> failures;       // the message of a failing track; empty when it passed

    bool passed() const;
};

// Longest text of each track, in characters.
constexpr std::array<int, 3> TrackLimits{78, 39, 106};

// Composes the three tracks of the stripe object from the record's field values
// and serial, checks them and shows the message of every failing track
// (program caption, stop icon). Track 3 is checked only when it holds text.
// A definition that cannot be read contributes nothing and passes.
//
// Contributions, each appended after the track's separator when the track
// text is not empty at that moment:
//  "S"  the serial, eight digits;
//  "s"  the serial zero-padded to n digits (not cut; n is taken as at most 107,
//       which fails every track's length check as any larger n would);
//  "U"  a user data field's value; the card date (field number 1) in compact
//       form, an empty card date giving an empty piece;
//  "E"  every date special object with that field number and a base value:
//       the base date plus its increment, compact on tracks 2 and 3; a base
//       value that gives no date contributes nothing;
//  "L"  every label with that field number: its text;
//  other kinds contribute nothing.
ComposedStripe ComposeStripe(const RenderInput& card, const carddb::CardObject& stripe,
                             const StripeEnv& env);

// ComposeStripe for every stripe object in list order; true when all passed.
bool ValidateStripes(const RenderInput& card, const StripeEnv& env);

// The message for a track text that fails its checks, empty when it passes.
// track 1 to 3. Length first; then, with isoCharacters, the character set:
// track 1 printable ASCII (letters, digits, punctuation, blank), tracks 2 and
// 3 the digits 0-9; the track's separator is accepted on every track.
QString TrackFailure(int track, const QString& text, QChar separator, bool isoCharacters);

// The text to hand a stripe encoder for each track: "T<track>,<coercivity>,"
// followed by the start sentinel, the track text and the end sentinel (a
// sentinel that is none is left out), for example "T1,H,%00000042^SMITH?".
// Track 1 is in upper case. An empty or failing track gives an empty text.
// Nothing in the system sends these texts anywhere.
std::array<QString, 3> StripePrinterCommands(const ComposedStripe& stripe, const MagstripeSettings& settings);

} // namespace render
