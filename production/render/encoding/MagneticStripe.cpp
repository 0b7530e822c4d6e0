/*
 * Builds the three track texts of a magnetic stripe object from a record, checks them and turns
 * the tracks that pass into encoder command texts. ComposeStripe parses the stripe definition and,
 * for each track, TrackText joins the pieces that Contributions gives for each of the track's
 * three parts. TrackFailure then checks length and characters, and each failing message is shown
 * through the reporter as soon as it is found. ValidateStripes composes every stripe object only
 * to learn whether all passed. StripePrinterCommands takes one composed stripe and wraps each
 * non-empty passing track in its sentinels.
 */
#include "render/encoding/MagneticStripe.h"

#include "carddb/Schema.h"
#include "cardstore/StripeDefinition.h"
#include "render/formats/DateText.h"
#include "render/formats/SerialText.h"

#include <algorithm>
#include <vector>

namespace render {

namespace {

using FT = carddb::FieldType;
using carddb::CardObject;

// Widest "s" padding used: one more than the longest track.
constexpr int MaxPadding = 107;

QString CompactDate(const QString& display, int countryCode)
{
    // Without this check a blank card date would still come out of DisplayToStored with month "01"
    // and yield a non-empty piece.
    if (display.trimmed().isEmpty())
        return QString();
    return DisplayToStored(display, countryCode, StoredForm::Compact);
}

// The pieces one part contributes to track index t (0 to 2).
std::vector<QString> Contributions(const RenderInput& card, const cardstore::StripeDefinition::Part& part, int t,
                                   int countryCode)
{
    const QChar kind = part.kind;
    const int n = part.number;
    std::vector<QString> pieces;
    if (kind == QLatin1Char('S')) {
        pieces.push_back(SerialText(card.serial));
    } else if (kind == QLatin1Char('s')) {
        // The cast to quint32 makes a negative serial print as its unsigned 32-bit value, so -1
        // gives "4294967295".
        const QString digits = QString::number(static_cast<quint32>(card.serial));
        // A negative n is taken as 0.
        pieces.push_back(ZeroPadded(digits, std::clamp(n, 0, MaxPadding)));
    } else if (kind == QLatin1Char('U') || kind == QLatin1Char('u')) {
        for (const CardObject& o : card.objects) {
            // Only the first matching user field or date object contributes, because of the break
            // below.
            if ((o.kind != FT::UserField && o.kind != FT::Date) || o.fieldNumber != n)
                continue;
            // A date object or field number 1 always contributes the card date of slot 0, whatever
            // the matched object is.
            if (o.kind == FT::Date || n == 1)
                pieces.push_back(CompactDate(card.value(0), countryCode));
            else
                pieces.push_back(card.value(card.slotOf(n)));
            break;
        }
    } else if (kind == QLatin1Char('E') || kind == QLatin1Char('e')) {
        for (const CardObject& o : card.objects) {
            if (o.kind != FT::DateSpecial || o.fieldNumber != n)
                continue;
            // Objects whose source slot lies outside the field slots are skipped rather than read.
            if (o.dateSourceSlot < 0 || o.dateSourceSlot >= MaxFieldSlots)
                continue;
            const QString base = card.value(o.dateSourceSlot);
            if (base.isEmpty())
                continue;
            const QString date =
                AddToDate(base, o.dateIncrement[0], o.dateIncrement[1], o.dateIncrement[2], countryCode);
            if (date.isEmpty())
                continue;
            // Unlike "U", every matching object contributes; track 1 keeps the display form and
            // tracks 2 and 3 get the compact form.
            pieces.push_back(t == 0 ? date : DisplayToStored(date, countryCode, StoredForm::Compact));
        }
    } else if (kind == QLatin1Char('L') || kind == QLatin1Char('l')) {
        for (const CardObject& o : card.objects)
            if (o.kind == FT::Label && o.fieldNumber == n)
                pieces.push_back(o.content);
    }
    return pieces;
}

QString TrackText(const RenderInput& card, const std::array<cardstore::StripeDefinition::Part, 3>& parts, int t,
                  QChar separator, int countryCode)
{
    QString text;
    for (const auto& part : parts) {
        for (const QString& piece : Contributions(card, part, t, countryCode)) {
            // The separator goes only between pieces and never before the first. An empty first
            // piece leaves the text empty, so pieces "" and "A" give "A", while "A" and "" give
            // "A^". A null separator joins pieces directly.
            if (!text.isEmpty() && !separator.isNull())
                text += separator;
            text += piece;
        }
    }
    return text;
}

// Printable ASCII, from the blank (0x20) to the tilde (0x7E).
bool Track1Character(char32_t c) { return c >= 0x20 && c <= 0x7E; }
bool DigitCharacter(char32_t c) { return c >= U'0' && c <= U'9'; }

} // namespace

bool ComposedStripe::passed() const
{
    return std::all_of(failures.begin(), failures.end(), [](const QString& f) { return f.isEmpty(); });
}

QString TrackFailure(int track, const QString& text, QChar separator, bool isoCharacters)
{
    if (track < 1 || track > 3)
        return QString();
    // Only track 3 skips its checks when empty; an empty track 1 or 2 passes both checks anyway,
    // since its length is 0 and all_of over no characters is true.
    if (track == 3 && text.isEmpty())
        return QString();
    // Characters are counted as code points, so a surrogate pair counts once against the limit.
    const QList<uint> characters = text.toUcs4();
    const int limit = TrackLimits[track - 1];
    // The length check comes first, so a track that is both too long and holds bad characters
    // reports only its length.
    if (characters.size() > limit)
        return QStringLiteral("Magstripe Error - Track %1 data exceeds %2 characters.").arg(track).arg(limit);
    if (!isoCharacters)
        return QString();
    const auto accepted = [&](uint c) {
        if (!separator.isNull() && c == separator.unicode())
            return true;
        return track == 1 ? Track1Character(c) : DigitCharacter(c);
    };
    if (std::all_of(characters.begin(), characters.end(), accepted))
        return QString();
    if (track == 1)
        return QStringLiteral("Magstripe Error - Track 1 data contains invalid characters.\n\n"
                              "Only characters 0-9, A-Z and punctuation are allowed.");
    return QStringLiteral("Magstripe Error - Track %1 data contains invalid characters.\n\n"
                          "Only numbers 0-9 are allowed.")
        .arg(track);
}

ComposedStripe ComposeStripe(const RenderInput& card, const CardObject& stripe, const StripeEnv& env)
{
    const auto def = cardstore::StripeDefinition::Parse(stripe.content);
    ComposedStripe out;
    // Any coercivity other than 'H' becomes 'L'.
    out.coercivity = def.coercivity == QLatin1Char('H') ? QLatin1Char('H') : QLatin1Char('L');
    for (int t = 0; t < 3; ++t) {
        const QChar configured = env.settings.sentinels[t].separator;
        const QChar separator = env.settings.fieldSeparators ? configured : QChar();
        out.tracks[t] = TrackText(card, def.tracks[t], t, separator, env.countryCode);
        // The configured separator is passed even when separators are not inserted, so that
        // character in field data still passes the character check.
        out.failures[t] = TrackFailure(t + 1, out.tracks[t], configured, env.settings.isoCharacters);
        // Each failing track shows its own message, so one stripe can show up to three.
        if (!out.failures[t].isEmpty())
            env.reporter.show(platform::Message{platform::ProgramCaption(), out.failures[t],
                                                platform::Message::Icon::Stop});
    }
    return out;
}

bool ValidateStripes(const RenderInput& card, const StripeEnv& env)
{
    bool passed = true;
    for (const CardObject& o : card.objects)
        if (o.kind == FT::Stripe && !ComposeStripe(card, o, env).passed())
            passed = false;
    return passed;
}

std::array<QString, 3> StripePrinterCommands(const ComposedStripe& stripe, const MagstripeSettings& settings)
{
    std::array<QString, 3> commands;
    for (int t = 0; t < 3; ++t) {
        // A skipped track leaves its command empty.
        if (stripe.tracks[t].isEmpty() || !stripe.failures[t].isEmpty())
            continue;
        const TrackSentinels& s = settings.sentinels[t];
        QString command = QStringLiteral("T%1,%2,").arg(t + 1).arg(stripe.coercivity);
        if (!s.start.isNull())
            command += s.start;
        command += stripe.tracks[t];
        if (!s.end.isNull())
            command += s.end;
        // The whole command, prefix and sentinels included, is upper-cased for track 1, so
        // lower-case data that passed the printable check is written in upper case.
        commands[t] = t == 0 ? command.toUpper() : command;
    }
    return commands;
}

} // namespace render
