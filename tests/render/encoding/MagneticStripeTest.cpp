/*
 * Tests how magnetic stripe objects become three track strings, the length and character checks on
 * each track, the reading of sentinel and separator settings, and the printer commands built from
 * the tracks. The StripeTest fixture loads a card with user fields, two labels sharing one index
 * and a date special. ComposeStripe then turns a stripe definition into track strings from the
 * record in hand and the given MagstripeSettings. ValidateStripes composes every stripe object on
 * a card and reports each failing track through the fixture's reporter. StripePrinterCommands
 * formats the tracks that pass.
 */
#include "tests/cardstore/CardFixture.h"

#include "carddb/Schema.h"
#include "cardstore/CardRenderInput.h"
#include "render/encoding/MagneticStripe.h"

#include <utility>
#include <vector>

using namespace render;
using FT = carddb::FieldType;

namespace {

// A Stripe CardObject handed straight to ComposeStripe, with no card design involved.
cardstore::CardObject StripeObject(const QString& content)
{
    cardstore::CardObject o;
    o.kind = FT::Stripe;
    o.content = content;
    return o;
}

// The stored-row form of a stripe object, for adding to a CardBuilder design.
carddb::ObjectRow StripeRow(const QString& content)
{
    carddb::ObjectRow row;
    row.fieldType = carddb::StoredCode(FT::Stripe);
    row.content = content;
    return row;
}

} // namespace

// A loaded card with the card date (FIELDINDEX 1), the user fields Name (2),
// Dept (3) and Expires (4), two labels sharing FIELDINDEX 5 and a date
// special object 1 that adds three years to Expires. Dates are day-first.
class StripeTest : public CardFixture {
protected:
    cardstore::CardState state;

    void SetUp() override
    {
        carddb::CardBuilder card;
        card.date(1, 1, 20, 5);
        card.userField(QStringLiteral("Name"), 1, 7, 20, 5);
        card.userField(QStringLiteral("Dept"), 1, 13, 20, 5);
        card.userField(QStringLiteral("Expires"), 1, 19, 20, 5);
        card.label(QStringLiteral("ACME"), 30, 1, 20, 5).fieldIndex = 5;
        card.label(QStringLiteral("Dept 7"), 30, 7, 20, 5).fieldIndex = 5;
        carddb::ObjectRow special;
        special.fieldType = carddb::StoredCode(FT::DateSpecial);
        special.fieldIndex = 1;
        special.barIndex = 4;
        // "0,0,3" applied to Expires "15 Mar 2000" gives "15 Mar 2003", the value E1 produces
        // below.
        special.dateInc = QStringLiteral("0,0,3");
        card.object(special);
        // A definition starts with H or L and a colon. Each of T1, T2 and T3 is followed by three
        // item codes, each a source letter and a number; X0 adds nothing.
        card.object(StripeRow(QStringLiteral("H:T1,S1,U2,X0,T2,S1,X0,X0,T3,X0,X0,X0")));
        ASSERT_NO_FATAL_FAILURE(addCard(QStringLiteral("Stripe"), card));
        ASSERT_NO_FATAL_FAILURE(load(state, QStringLiteral("Stripe")));
        state.currentSerial = 42;
        state.fields.values[0] = QStringLiteral("05 Jan 2001");
        state.fields.values[1] = QStringLiteral("Smith");
        state.fields.values[2] = QStringLiteral("Sales");
        state.fields.values[3] = QStringLiteral("15 Mar 2000");
    }

    ComposedStripe compose(const QString& content, const MagstripeSettings& settings = {})
    {
        // Composes from the current state, so tests change state before calling and restore it
        // afterwards.
        return ComposeStripe(cardstore::CardRenderInput(state), StripeObject(content), StripeEnv{reporter, settings, 44});
    }
};

TEST_F(StripeTest, ComposesTracksFromTheRecordInHand)
{
    struct Case {
        const char* content;
        std::array<const char*, 3> tracks;
        long long serial = 42;
        bool separators = true;
        std::vector<std::pair<int, const char*>> values = {};
    };
    // S1 pads the serial to eight digits ("00000042"). s4 pads to four but never truncates, so
    // 123456 prints whole. U2 is Name, l5 joins both labels of index 5, and E1 is the date
    // special's result. The card date "05 Jan 2001" prints compact and month first, as "01052001".
    // An emptied field adds no piece and no separator unless the track already holds something.
    // Unknown letters and absent fields add nothing, and an unreadable definition gives three
    // empty tracks.
    const Case cases[] = {
        {"H:T1,S1,U2,X0,T2,S1,X0,X0,T3,X0,X0,X0", {"00000042^Smith", "00000042", ""}},
        {"H:T1,S1,U2,X0,T2,S1,X0,X0,T3,X0,X0,X0", {"00000042Smith", "00000042", ""}, 42, false},
        {"H:T1,U2,S1,X0,T2,X0,X0,X0,T3,X0,X0,X0", {"Smith^00000042", "", ""}},
        {"L:T1,s4,X0,X0,T2,s4,X0,X0,T3,X0,X0,X0", {"0042", "0042", ""}},
        {"L:T1,s4,X0,X0,T2,s4,X0,X0,T3,X0,X0,X0", {"123456", "123456", ""}, 123456},
        // Expiry: display form on track 1, compact on tracks 2 and 3.
        {"H:T1,E1,X0,X0,T2,E1,X0,X0,T3,E1,X0,X0", {"15 Mar 2003", "03152003", "03152003"}},
        {"H:T1,S1,E1,X0,T2,E1,X0,X0,T3,X0,X0,X0", {"00000042", "", ""}, 42, true, {{3, ""}}},
        // The card date in compact form on every track; track 2's separator.
        {"H:T1,U1,X0,X0,T2,U1,S1,X0,T3,X0,X0,X0", {"01052001", "01052001=00000042", ""}},
        // An empty piece: no separator while the track is empty, one after.
        {"H:T1,U3,S1,U2,T2,X0,X0,X0,T3,X0,X0,X0", {"00000042^Smith", "", ""}, 42, true, {{2, ""}}},
        {"H:T1,S1,U3,U2,T2,X0,X0,X0,T3,X0,X0,X0", {"00000042^^Smith", "", ""}, 42, true, {{2, ""}}},
        // Lower-case kinds; every label of the number contributes.
        {"H:T1,l5,u2,e1,T2,X0,X0,X0,T3,X0,X0,X0", {"ACME^Dept 7^Smith^15 Mar 2003", "", ""}},
        // Unknown kinds, missing fields, short and unreadable definitions.
        {"H:T1,Q9,U9,S1,T2,X0,X0,X0,T3,X0,X0,X0", {"00000042", "", ""}},
        {"H:T1,S1", {"00000042", "", ""}},
        {"garbage", {"", "", ""}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content) + " serial " + std::to_string(c.serial));
        state.currentSerial = c.serial;
        // The record is saved and restored around each case, since c.values empties fields for
        // that case only.
        const auto saved = state.fields.values;
        for (const auto& [slot, value] : c.values)
            state.fields.values[slot] = QString::fromUtf8(value);
        MagstripeSettings settings;
        settings.fieldSeparators = c.separators;
        const ComposedStripe stripe = compose(QString::fromLatin1(c.content), settings);
        state.fields.values = saved;
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(stripe.tracks[t], QString::fromUtf8(c.tracks[t])) << "track " << t + 1;
        // Every case passes, and none reaches the reporter, unreadable definitions included.
        EXPECT_TRUE(stripe.passed());
    }
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(StripeTest, HugePaddingFailsTheLengthCheckWithoutExhaustingMemory)
{
    // A padding width near a billion must not build a string that long. The track stays at most
    // 107 characters and fails the 78-character check for track 1 with a single message.
    const ComposedStripe stripe = compose(QStringLiteral("H:T1,s999999999,X0,X0,T2,X0,X0,X0,T3,X0,X0,X0"));
    EXPECT_FALSE(stripe.passed());
    EXPECT_LE(stripe.tracks[0].size(), 107);
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Magstripe Error - Track 1 data exceeds 78 characters.")});
}

TEST(TrackFailureTest, LengthThenCharacterChecks)
{
    const QString t1Chars = QStringLiteral(
        "Magstripe Error - Track 1 data contains invalid characters.\n\nOnly characters 0-9, A-Z and punctuation are allowed.");
    const QString t2Chars =
        QStringLiteral("Magstripe Error - Track 2 data contains invalid characters.\n\nOnly numbers 0-9 are allowed.");
    const QString t3Chars =
        QStringLiteral("Magstripe Error - Track 3 data contains invalid characters.\n\nOnly numbers 0-9 are allowed.");
    const QString t1Long = QStringLiteral("Magstripe Error - Track 1 data exceeds 78 characters.");
    const QString t2Long = QStringLiteral("Magstripe Error - Track 2 data exceeds 39 characters.");
    const QString t3Long = QStringLiteral("Magstripe Error - Track 3 data exceeds 106 characters.");
    struct Case {
        int track;
        QString text;
        QChar separator;
        bool iso;
        QString message;
    };
    const QChar caret = QLatin1Char('^');
    const QChar equals = QLatin1Char('=');
    // Track 1 accepts letters of either case, digits, space and punctuation; a tab or a non-ASCII
    // letter fails only when iso is on. Tracks 2 and 3 accept digits and their separator only.
    // Length is checked first, so 79 tabs report length, not characters. The limits are 78, 39 and
    // 106, and an empty track passes.
    const Case cases[] = {
        {1, QStringLiteral("SMITH/JOHN MR.^00000042 a-z!~"), caret, true, {}},
        {1, QString(78, QLatin1Char('A')), caret, true, {}},
        {1, QString(79, QLatin1Char('A')), caret, true, t1Long},
        {1, QString(79, QLatin1Char('\t')), caret, false, t1Long},   // length before characters
        {1, QStringLiteral("A\tB"), caret, true, t1Chars},
        {1, QStringLiteral("A\tB"), caret, false, {}},
        {1, QStringLiteral("Gr\u00FCn"), caret, true, t1Chars},
        {1, QStringLiteral("A\u00A7B"), QChar(0x00A7), true, {}},   // the separator is always accepted
        {2, QStringLiteral("0123456789=42"), equals, true, {}},
        {2, QString(39, QLatin1Char('1')), equals, true, {}},
        {2, QString(40, QLatin1Char('1')), equals, true, t2Long},
        {2, QString(40, QLatin1Char('1')), equals, false, t2Long},
        {2, QStringLiteral("12A4"), equals, true, t2Chars},
        {2, QStringLiteral("12 4"), equals, true, t2Chars},
        {2, QStringLiteral("12^4"), equals, true, t2Chars},
        {2, QStringLiteral("12A4"), equals, false, {}},
        {2, QString(), equals, true, {}},
        {3, QString(), equals, true, {}},
        {3, QString(106, QLatin1Char('9')), equals, true, {}},
        {3, QString(107, QLatin1Char('9')), equals, true, t3Long},
        {3, QStringLiteral("99x"), equals, true, t3Chars},
        {3, QStringLiteral("99x"), QChar(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("track " + std::to_string(c.track) + " " + c.text.toStdString());
        EXPECT_EQ(TrackFailure(c.track, c.text, c.separator, c.iso), c.message);
    }
}

class ValidateStripesTest : public CardFixture {};

// Every stripe object is composed and every failing track reported in order
// with the program caption and the stop icon.
TEST_F(ValidateStripesTest, ReportsEveryFailingTrack)
{
    carddb::CardBuilder card;
    card.date(1, 1, 20, 5);
    card.userField(QStringLiteral("Code"), 1, 7, 20, 5);
    card.label(QStringLiteral("Tab\there"), 30, 1, 20, 5);
    // The tab in the label text reaches track 1 of the first stripe. Code "12AB" fails the
    // digits-only tracks 2 and 3. The second stripe holds only the serial and passes.
    card.object(StripeRow(QStringLiteral("H:T1,L1,X0,X0,T2,U2,X0,X0,T3,U2,X0,X0")));
    card.object(StripeRow(QStringLiteral("L:T1,S1,X0,X0,T2,S1,X0,X0,T3,X0,X0,X0")));
    addCard(QStringLiteral("Two"), card);
    cardstore::CardState state;
    load(state, QStringLiteral("Two"));
    state.fields.values[1] = QStringLiteral("12AB");

    MagstripeSettings iso;
    // The three messages come in track order, all from the first stripe object.
    EXPECT_FALSE(ValidateStripes(cardstore::CardRenderInput(state), StripeEnv{reporter, iso, 44}));
    EXPECT_EQ(reporter.texts(),
              (QStringList{
                  QStringLiteral("Magstripe Error - Track 1 data contains invalid characters.\n\n"
                                 "Only characters 0-9, A-Z and punctuation are allowed."),
                  QStringLiteral("Magstripe Error - Track 2 data contains invalid characters.\n\nOnly numbers 0-9 are allowed."),
                  QStringLiteral("Magstripe Error - Track 3 data contains invalid characters.\n\nOnly numbers 0-9 are allowed."),
              }));
    for (const platform::Message& m : reporter.messages) {
        EXPECT_EQ(m.caption, QStringLiteral("Velkarion Lite v2.0"));
        EXPECT_EQ(m.icon, platform::Message::Icon::Stop);
    }

    // The reporter keeps messages across calls, so they are cleared before the next validation.
    reporter.messages.clear();
    MagstripeSettings lengthsOnly;
    lengthsOnly.isoCharacters = false;
    EXPECT_TRUE(ValidateStripes(cardstore::CardRenderInput(state), StripeEnv{reporter, lengthsOnly, 44}));
    EXPECT_TRUE(reporter.messages.empty());

    // Forty digits exceed track 2's limit of 39 but fit track 3's limit of 106, so only one
    // message appears.
    state.fields.values[1] = QString(40, QLatin1Char('7'));   // track 2 too long, track 3 fine
    EXPECT_FALSE(ValidateStripes(cardstore::CardRenderInput(state), StripeEnv{reporter, lengthsOnly, 44}));
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Magstripe Error - Track 2 data exceeds 39 characters.")});
}

TEST_F(StripeTest, SettingsComeFromTheProgramIni)
{
    const MagstripeSettings defaults = MagstripeSettings::Read(settings::ProgramSettings(tmp.home().programIni()).magstripe());
    EXPECT_EQ(defaults.sentinels[0].start, QLatin1Char('%'));
    EXPECT_EQ(defaults.sentinels[0].end, QLatin1Char('?'));
    EXPECT_EQ(defaults.sentinels[0].separator, QLatin1Char('^'));
    EXPECT_EQ(defaults.sentinels[2].start, QLatin1Char(';'));
    EXPECT_EQ(defaults.sentinels[2].separator, QLatin1Char('='));
    EXPECT_TRUE(defaults.fieldSeparators);
    EXPECT_TRUE(defaults.isoCharacters);

    // Track 2's setting has only two characters, so it gets no separator. FieldSeperator=2 turns
    // field separators off, and ISOMagstripe=0 turns off the character check.
    tmp.write(QStringLiteral("Ini/Velkarion.ini"),
              "[Magstripe]\r\nTrack1Sentinels=#,!,/\r\nTrack2Sentinels=;,?\r\nFieldSeperator=2\r\nISOMagstripe=0\r\n");
    const MagstripeSettings read = MagstripeSettings::Read(settings::ProgramSettings(tmp.home().programIni()).magstripe());
    EXPECT_EQ(read.sentinels[0].start, QLatin1Char('#'));
    EXPECT_EQ(read.sentinels[0].separator, QLatin1Char('/'));
    EXPECT_TRUE(read.sentinels[1].separator.isNull());
    EXPECT_FALSE(read.fieldSeparators);
    EXPECT_FALSE(read.isoCharacters);

    // A track without a separator character has none even with separators on.
    MagstripeSettings separated = read;
    separated.fieldSeparators = true;
    // Track 1 now joins with '/'. Track 2 joins the serial and the card date with nothing between
    // them, giving "0000004201052001".
    const ComposedStripe stripe = compose(QStringLiteral("H:T1,S1,U2,X0,T2,S1,U1,X0,T3,X0,X0,X0"), separated);
    EXPECT_EQ(stripe.tracks[0], QStringLiteral("00000042/Smith"));
    EXPECT_EQ(stripe.tracks[1], QStringLiteral("0000004201052001"));
}

TEST(MagstripeSettingsTest, SentinelsAreReadCharacterByCharacter)
{
    struct Case {
        const char* value;
        const char* expected;   // start, end, separator; '-' for none
    };
    // Characters are taken at positions 0, 2 and 4 with commas between them. Reading stops where a
    // comma is missing, so "ab,c" gives only 'a', and ",,?,=" takes a comma as its start.
    const Case cases[] = {
        {"%,?,^", "%?^"}, {",,?,=", ",?="}, {"%,?", "%?-"}, {"%", "%--"}, {"", "---"}, {"ab,c", "a--"},
    };
    for (const Case& c : cases) {
        const TrackSentinels s = MagstripeSettings::ParseSentinels(QString::fromLatin1(c.value));
        const QChar got[3] = {s.start, s.end, s.separator};
        for (int i = 0; i < 3; ++i) {
            const QChar want = c.expected[i] == '-' ? QChar() : QLatin1Char(c.expected[i]);
            EXPECT_EQ(got[i], want) << c.value << " character " << i;
        }
    }
}

TEST_F(StripeTest, PrinterCommandsCarrySentinelsForPassingTracks)
{
    MagstripeSettings settings;
    const ComposedStripe ok = compose(QStringLiteral("H:T1,S1,U2,X0,T2,S1,X0,X0,T3,X0,X0,X0"), settings);
    // Each command is the track, the definition's leading letter, then the start sentinel, the
    // data in upper case ("Smith" becomes "SMITH") and the end sentinel. An empty track gives no
    // command.
    EXPECT_EQ(StripePrinterCommands(ok, settings),
              (std::array<QString, 3>{QStringLiteral("T1,H,%00000042^SMITH?"), QStringLiteral("T2,H,;00000042?"),
                                      QString()}));

    // Clearing track 1's end sentinel drops the closing character from its command.
    settings.sentinels[0].end = QChar();
    // "Smith" fails track 2's digit check, so its command is empty while tracks 1 and 3 still
    // produce theirs; track 3 is framed by ';' and '?'.
    const ComposedStripe failing = compose(QStringLiteral("L:T1,U2,X0,X0,T2,U2,X0,X0,T3,S1,X0,X0"), settings);
    EXPECT_EQ(StripePrinterCommands(failing, settings),
              (std::array<QString, 3>{QStringLiteral("T1,L,%SMITH"), QString(), QStringLiteral("T3,L,;00000042?")}));
}
