/*
 * Tests for loading a card design into CardState through LoadCard, OpenCard, SwitchCard and
 * CloseCard, run in CardFixture's temporary program home. Most tests build a design with
 * carddb::CardBuilder, register it with addCard and load it. They then check the field tables,
 * photo slots and object list the loader produced, or the error texts and reporter messages when
 * opening fails. FindKind finds loaded objects by kind and order, so checks do not depend on where
 * an object sits in s.objects. Some tests edit the registry ini or the card database directly
 * between registering and loading.
 */
#include "CardFixture.h"

#include "carddb/Schema.h"
#include "platform/sqlite/SqliteDatabase.h"

#include <QFile>

using namespace cardstore;
using FT = carddb::FieldType;

namespace {

// Walks s.objects in order and returns the object of the given kind at zero-based position nth
// among objects of that kind, or nullptr when there are fewer. nth is only counted down on a
// match: with kinds [Barcode, Photo, Barcode], FindKind(s, Barcode, 1) returns the third object.
const CardObject* FindKind(const CardState& s, carddb::FieldType kind, int nth = 0)
{
    for (const CardObject& o : s.objects)
        if (o.kind == kind && nth-- == 0)
            return &o;
    return nullptr;
}

} // namespace

// A design exercising every loading pass: entry slots, photos, barcodes with
// their field mapping, duplicates, flashes, date specials, stripe, chip.
TEST_F(CardFixture, LoadNumbersSlotsAndLinksObjects)
{
    carddb::CardBuilder card;
    carddb::HeaderRow header;
    // The loader is expected to turn this header format into DateStyle::Medium, as checked below.
    header.dateFormat = QStringLiteral("mdd-MMM-yyyy");
    header.badgeName = QStringLiteral("Staff");
    // 70000 does not fit in 16 bits; versionNumber is expected to equal
    // static_cast<int16_t>(70000), which wraps to 70000 − 65536 = 4464.
    header.verNum = 70000;   // truncated to 16 bits
    card.header(header);
    // The date takes field number 1 and entry slot 0 with the caption "Date". The four user fields
    // after it take slots 1 to 4, so userFieldCount is 5 and slotOf(n) is n − 1 here.
    card.date(1, 1, 20, 5);
    // The MultiLine flag on Surname is expected to show up as fields.multiLine[1] == 1.
    card.userField(QStringLiteral("Surname"), 1, 7, 20, 5).flag = carddb::StoredCode(carddb::ObjectFlag::MultiLine);
    // Hidden fields still get entry slots: Dept is field 3, slot 2; Colour is slot 3; Expires is
    // slot 4.
    card.userField(QStringLiteral("Dept"), 1, 13, 20, 5).visible = false;
    card.userField(QStringLiteral("Colour"), 1, 19, 20, 5).visible = false;
    card.userField(QStringLiteral("Expires"), 1, 25, 20, 5).visible = false;
    // 25.4 × 31.75 mm gives a frame of QRect(0, 0, 25, 31) in whole millimetres. The object size
    // is mm × 39.37 with the fraction dropped: 25.4 gives 999 and 31.75 × 39.37 = 1249.9975 gives
    // 1249.
    card.photo(QLatin1Char('a'), QStringLiteral("Face"), 30, 1, 25.4, 31.75);
    card.photo(QLatin1Char('b'), QStringLiteral("Side"), 60, 1, 20, 25);
    card.barcode(8, 3, 1, 40, 40, 10);           // fed by Dept (FIELDINDEX 3 → slot 2)
    // Because this barcode is disabled it is not found as a Barcode, so the expiry barcode below
    // is the second one FindKind returns.
    card.barcode(8, 9, 1, 40, 40, 10);           // BARINDEX beyond the fields: disabled
    // With link type EXPIRY, BARINDEX 1 names date special 1 rather than a field. The barcode is
    // expected to take that special's base field (Expires, slot 4) and its date increment.
    auto& expiry = card.barcode(8, 1, 1, 40, 40, 10);   // fed by date special 1
    expiry.linkType = QStringLiteral("EXPIRY");
    // Duplicate objects name a field caption before "(DUPLICATE)". Surname maps to slot 1 and
    // "Dept+" to Dept's slot 2. The "Nobody" object is expected to be dropped from the
    // DuplicateField objects.
    carddb::ObjectRow dup;
    dup.fieldType = carddb::StoredCode(FT::DuplicateField);
    dup.content = QStringLiteral("Surname(DUPLICATE)");
    card.object(dup);
    dup.content = QStringLiteral("Nobody(Duplicate)");
    card.object(dup);
    dup.content = QStringLiteral("Dept+(DUPLICATE)");
    card.object(dup);
    // The special's BARINDEX 5 is Expires, which becomes slot 4. Expires is flagged
    // FeedsDateSpecial and marked used. The third value of dateInc "0,0,3" is copied into the
    // expiry barcode's dateIncrement[2].
    carddb::ObjectRow special;
    special.fieldType = carddb::StoredCode(FT::DateSpecial);
    special.fieldIndex = 1;
    special.barIndex = 5;   // base date in Expires
    special.dateInc = QStringLiteral("0,0,3");
    card.object(special);
    // The loader is expected to rewrite flashField as the text of Colour's slot number ("3") and
    // mark that slot used. Content "0" is expected to give solidFill, and borderOn is expected to
    // give outline but not border.
    carddb::ObjectRow shape;
    shape.fieldType = carddb::StoredCode(FT::Rectangle);
    shape.flash = true;
    shape.flashField = QStringLiteral("Colour:");   // matches without its last character
    shape.content = QStringLiteral("0");
    shape.borderOn = true;
    card.object(shape);
    carddb::ObjectRow stripe;
    stripe.fieldType = carddb::StoredCode(FT::Stripe);
    stripe.content = QStringLiteral("H:T1,U3,S1,X0,T2,X0,X0,X0,T3,X0,X0,X0");
    card.object(stripe);
    carddb::ObjectRow chip;
    chip.fieldType = carddb::StoredCode(FT::Chip);
    // The chip's flashLinks text is handed to readChipSettings as ChipState.settingsText, which
    // the hook below captures.
    chip.flashLinks = QStringLiteral("^NAME^settings");
    card.object(chip);
    // A signature object is expected to set s.signature and to create s.signatureBuffer.
    carddb::ObjectRow sign;
    sign.fieldType = carddb::StoredCode(FT::Signature);
    card.object(sign);
    addCard(QStringLiteral("Staff"), card);

    QString chipText;
    auto e = env();
    // Captures the settings text the loader passes to the chip hook, so the test can compare it
    // with the chip's flashLinks.
    e.readChipSettings = [&chipText](ChipState& chipState) { chipText = chipState.settingsText; };
    CardState s;
    // On failure, the reporter's texts are joined with '|' so the cause is printed with the
    // assertion.
    ASSERT_TRUE(LoadCard(s, e, QStringLiteral("Staff")).ok()) << reporter.texts().join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(s.userFieldCount, 5);
    EXPECT_EQ(s.fields.captions[0], QStringLiteral("Date"));
    EXPECT_EQ(s.fields.captions[1], QStringLiteral("Surname"));
    EXPECT_EQ(s.fields.captions[4], QStringLiteral("Expires"));
    EXPECT_EQ(s.fields.slotOf(1), 0);
    EXPECT_EQ(s.fields.slotOf(3), 2);
    EXPECT_EQ(s.fields.multiLine[1], 1);
    // Slot 0 is filled at load time with the current date; only non-emptiness is checked because
    // the date varies.
    EXPECT_FALSE(s.fields.values[0].isEmpty());   // today's date
    EXPECT_EQ(s.dateStyle, render::DateStyle::Medium);
    EXPECT_EQ(s.versionNumber, static_cast<int16_t>(70000));
    EXPECT_EQ(s.badgeName, QStringLiteral("Staff"));

    // Photos: two photo objects, each fills its slot; frames in whole millimetres.
    EXPECT_EQ(s.photoCount, 2);
    EXPECT_TRUE(s.hasPhoto);
    EXPECT_EQ(s.photoSlots[0].sourceLetter, QLatin1Char('a'));
    EXPECT_EQ(s.photoSlots[0].caption, QStringLiteral("Face"));
    EXPECT_EQ(s.photoSlots[0].frame, QRect(0, 0, 25, 31));
    EXPECT_EQ(s.photoSlots[1].sourceLetter, QLatin1Char('b'));
    const CardObject* photo = FindKind(s, FT::Photo);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, 999);    // 25.4 mm × 39.37 = 999.998, fraction dropped
    EXPECT_EQ(photo->height, 1249);

    // Barcodes.
    const CardObject* fed = FindKind(s, FT::Barcode, 0);
    ASSERT_TRUE(fed);
    EXPECT_EQ(fed->barcodeField, 2);
    const CardObject* exp = FindKind(s, FT::Barcode, 1);
    ASSERT_TRUE(exp);
    EXPECT_TRUE(exp->expiryLink);
    EXPECT_EQ(exp->barcodeField, 4);   // the date special's base field, Expires
    EXPECT_EQ(exp->dateIncrement[2], 3);
    EXPECT_EQ(FindKind(s, FT::Barcode, 2), nullptr);   // the third was disabled
    EXPECT_EQ(s.fields.used[2], 1);                   // Dept feeds a barcode

    // Duplicates: Surname → slot 1, Dept+ → Dept's slot 2, Nobody disabled.
    const CardObject* d1 = FindKind(s, FT::DuplicateField, 0);
    const CardObject* d2 = FindKind(s, FT::DuplicateField, 1);
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(d1->duplicateSlot, 1);
    EXPECT_EQ(d2->duplicateSlot, 2);
    EXPECT_EQ(FindKind(s, FT::DuplicateField, 2), nullptr);

    // Date special: Expires feeds it.
    const CardObject* ds = FindKind(s, FT::DateSpecial);
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->dateSourceSlot, 4);
    EXPECT_EQ(s.fields.flags[4], FieldTables::FeedsDateSpecial);
    EXPECT_EQ(s.fields.used[4], 1);

    // Flash shape → slot of Colour.
    const CardObject* rect = FindKind(s, FT::Rectangle);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->flashField, QStringLiteral("3"));
    EXPECT_TRUE(rect->solidFill);
    EXPECT_TRUE(rect->outline);
    EXPECT_FALSE(rect->border);
    EXPECT_EQ(s.fields.used[3], 1);

    EXPECT_EQ(s.fields.used[2], 1);   // stripe U3 is Dept as well
    EXPECT_TRUE(s.signature);
    EXPECT_TRUE(s.signatureBuffer);
    EXPECT_TRUE(s.chip.present);
    EXPECT_EQ(chipText, QStringLiteral("^NAME^settings"));
    // The fresh card database holds no records, and the serial is expected to start at 1.
    EXPECT_EQ(s.currentSerial, 1);
    CloseCard(s, e);
}

// Items are added in the order photo, thumbprint, photo. The thumbprint takes the second photo
// slot, with caption "Thumbprint" and letter 't'. All three count in photoCount. The second Photo
// object gets field number 3, beyond the two slots.
TEST_F(CardFixture, ThirdPhotoIsNotAPhotoAndThumbprintFillsSecondSlot)
{
    carddb::CardBuilder card;
    card.photo(QLatin1Char('a'), QStringLiteral("Face"), 1, 1, 20, 25);
    carddb::ObjectRow thumb;
    thumb.fieldType = carddb::StoredCode(FT::Thumbprint);
    thumb.width = 10;
    thumb.height = 12;
    card.object(thumb);
    card.photo(QLatin1Char('b'), QStringLiteral("Extra"), 1, 1, 20, 25);
    addCard(QStringLiteral("Thumbs"), card);

    CardState s;
    load(s, QStringLiteral("Thumbs"));
    EXPECT_EQ(s.photoCount, 3);
    EXPECT_EQ(s.photoSlots[1].caption, QStringLiteral("Thumbprint"));
    EXPECT_EQ(s.photoSlots[1].sourceLetter, QLatin1Char('t'));
    EXPECT_EQ(FindKind(s, FT::Photo, 1)->fieldNumber, 3);   // never drawn
}

// Codes no kind or flag names (written by another tool) are kept as read, not
// taken for a disabled object.
TEST_F(CardFixture, UnknownKindAndFlagCodesKeepTheirValues)
{
    // frontSide is false, yet the object is still among the loaded objects, so objects on the
    // other side are kept too.
    carddb::CardBuilder card;
    carddb::ObjectRow odd;
    odd.fieldType = 16384;
    odd.flag = 32 + 2.9;   // an unnamed bit and WordWrap; the fraction dropped
    odd.frontSide = false;
    card.object(odd);
    addCard(QStringLiteral("Odd"), card);

    CardState s;
    load(s, QStringLiteral("Odd"));
    ASSERT_EQ(s.objects.size(), 1u);
    const CardObject& o = s.objects.front();
    EXPECT_EQ(carddb::StoredCode(o.kind), 16384);
    EXPECT_NE(o.kind, FT::Ignored);
    EXPECT_EQ(carddb::StoredCode(o.flags), 34);
    EXPECT_TRUE(o.flags.testFlag(carddb::ObjectFlag::WordWrap));
    // NamesForFieldType gives an empty name for a code outside the known kinds.
    EXPECT_TRUE(carddb::NamesForFieldType(o.kind).name.isEmpty());
}

// Each case gives barcode content and the expected start character, stop character and data.
// "tnB:u2,l3,x0" gives t and n as start and stop, and the rest is data. "B:u2,l3,x0" keeps the
// defaults A and C and uses the whole text as data. "XY123" loses its first two characters but
// still gets the defaults.
TEST_F(CardFixture, CodabarStartStopCharacters)
{
    struct Case {
        const char* content;
        QChar start, stop;
        const char* data;
    };
    const Case cases[] = {
        {"", 'A', 'C', ""},
        {"BD", 'B', 'D', ""},
        {"tnB:u2,l3,x0", 't', 'n', "B:u2,l3,x0"},
        {"B:u2,l3,x0", 'A', 'C', "B:u2,l3,x0"},
        {"XY123", 'A', 'C', "123"},
        {"AB 12", 'A', 'B', ""},   // data beginning with a blank becomes empty
    };
    carddb::CardBuilder card;
    // Every barcode has the same geometry and the objects come back in build order, so
    // s.objects[i] pairs with cases[i].
    for (const Case& c : cases)
        card.barcode(16, 0, 1, 1, 30, 10).content = QString::fromLatin1(c.content);
    addCard(QStringLiteral("Codabar"), card);
    CardState s;
    load(s, QStringLiteral("Codabar"));
    ASSERT_EQ(s.objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].content);
        EXPECT_EQ(s.objects[i].startChar, cases[i].start);
        EXPECT_EQ(s.objects[i].stopChar, cases[i].stop);
        EXPECT_EQ(s.objects[i].barcodeData, QString::fromLatin1(cases[i].data));
    }
}

// Visitor's ContentsDB entry points at Holder. The design is read from Visitor's own database and
// the records from Holder's.
TEST_F(CardFixture, RecordsMayLiveInAnotherCardsDatabase)
{
    carddb::CardBuilder holder;
    holder.userField(QStringLiteral("Name"), 1, 1, 20, 5);
    addCard(QStringLiteral("Holder"), holder);
    carddb::CardBuilder visitor;
    visitor.userField(QStringLiteral("Visitor"), 1, 1, 20, 5);
    addCard(QStringLiteral("Visitor"), visitor);
    // Removing Holder's Driver key shows that only Holder's DBQ is consulted. Dropping Visitor's
    // CONTENTS table shows that its own records table is never opened.
    ASSERT_TRUE(registry().writeString(QStringLiteral("Visitor.info"), QStringLiteral("ContentsDB"), QStringLiteral("Holder")).ok());
    // Of the other card only its DBQ is needed, and the design's own database
    // need not hold records at all.
    ASSERT_TRUE(registry().deleteKey(QStringLiteral("Holder.info"), QStringLiteral("Driver")).ok());
    {
        auto db = platform::SqliteDatabase::Open(tmp.file(QStringLiteral("Cards/Visitor/card.mdb")), {});
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(QStringLiteral("DROP TABLE CONTENTS")).ok());
    }

    {   // two records in Holder's database
        auto db = platform::SqliteDatabase::Open(tmp.file(QStringLiteral("Cards/Holder/card.mdb")), {});
        ASSERT_TRUE(db.ok());
        // With serials 1 and 2 in Holder's CONTENTS, the next serial is expected to be 3.
        ASSERT_TRUE(db.value().exec(QStringLiteral("INSERT INTO CONTENTS (QVX_SERIAL, USERINFO1, USERINFO2) VALUES (1,'',''),(2,'','')")).ok());
    }
    CardState s;
    load(s, QStringLiteral("Visitor"));
    EXPECT_EQ(s.fields.captions[1], QStringLiteral("Visitor"));   // design from its own database
    EXPECT_EQ(s.contentsCardName, QStringLiteral("Holder"));
    EXPECT_EQ(s.currentSerial, 3);                                 // records from Holder's
}

// The layout file is recreated before each of two loads, so the test shows it is deleted on every
// load and not only the first. Other.ss3 sits one level above Spread.
TEST_F(CardFixture, LoadingDeletesTheSavedGridLayoutEachTime)
{
    addCard(QStringLiteral("Grid"), carddb::CardBuilder());
    tmp.write(QStringLiteral("Other.ss3"), "keep");
    for (int round = 0; round < 2; ++round) {
        tmp.write(QStringLiteral("Spread/Grid.ss3"), "layout");
        CardState s;
        load(s, QStringLiteral("Grid"));
        EXPECT_FALSE(QFile::exists(tmp.dir() + QStringLiteral("/Spread/Grid.ss3")));
        CloseCard(s, env());
    }
    // A card name that climbs out of Spread never deletes anything there.
    CardState s;
    // "../Other" would resolve Spread/../Other.ss3 to Other.ss3. The card does not exist, so
    // OpenCard's result is ignored; the point is only that the file survives.
    s.cardName = QStringLiteral("../Other");
    (void)OpenCard(s, env());
    EXPECT_TRUE(QFile::exists(tmp.dir() + QStringLiteral("/Other.ss3")));
}

// Each case is a registry entry or database file that fails to open, paired with the exact error
// text or its expected start. Missing card and missing DBQ give "Cannot find card". Drivers the
// loader does not open give "Card unknown format", followed by a description only for the two
// named kinds. Unreadable databases give a prefix followed by the engine's own text.
TEST_F(CardFixture, OpenFailuresCarryTheSystemsTexts)
{
    const QString registryPath = tmp.home().cardInfoIni();
    addCard(QStringLiteral("Good"), carddb::CardBuilder());
    auto ini = registry();
    ASSERT_TRUE(ini.writeString(QStringLiteral("Para.info"), QStringLiteral("DBQ"), QStringLiteral("C:\\x\\card.mdb")).ok());
    ASSERT_TRUE(ini.writeString(QStringLiteral("Para.info"), QStringLiteral("Driver"), QStringLiteral("Paradox")).ok());
    ASSERT_TRUE(ini.writeString(QStringLiteral("NoDbq.info"), QStringLiteral("Driver"), QStringLiteral("Access97")).ok());
    // A dBASE card has real files; it is refused before any of them is read.
    ASSERT_TRUE(ini.writeString(QStringLiteral("Dbf.info"), QStringLiteral("DBQ"), QStringLiteral(".\\Cards\\Dbf\\card.mdb")).ok());
    ASSERT_TRUE(ini.writeString(QStringLiteral("Dbf.info"), QStringLiteral("Driver"), QStringLiteral("foxpro2.5")).ok());
    tmp.write(QStringLiteral("Cards/Dbf/ctrl.dbf"), QByteArray("\x03", 1));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Odd.info"), QStringLiteral("DBQ"), QStringLiteral("C:\\x\\card.mdb")).ok());
    ASSERT_TRUE(ini.writeString(QStringLiteral("Odd.info"), QStringLiteral("Driver"), QStringLiteral("Oracle")).ok());

    // A text file, a truncated database and an SQLite file without the tables.
    tmp.write(QStringLiteral("Cards/Text/card.mdb"), "this is not a database\n");
    const QByteArray good = tmp.read(QStringLiteral("Cards/Good/card.mdb"));
    // A database cut to half its size, so the engine fails while reading it.
    tmp.write(QStringLiteral("Cards/Cut/card.mdb"), good.left(good.size() / 2));
    {
        auto db = platform::SqliteDatabase::Open(tmp.file(QStringLiteral("Cards/Bare/card.mdb")), {.create = true});
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(QStringLiteral("CREATE TABLE t (a)")).ok());
    }
    // Each of the three has a DBQ, a driver and a PhotoDirectory, unlike Good below, so they
    // differ from Good only in the database file.
    for (const char* name : {"Text", "Cut", "Bare"}) {
        ASSERT_TRUE(ini.writeString(QStringLiteral("%1.info").arg(QLatin1String(name)), QStringLiteral("DBQ"),
                                    QStringLiteral(".\\Cards\\%1\\card.mdb").arg(QLatin1String(name))).ok());
        ASSERT_TRUE(ini.writeString(QStringLiteral("%1.info").arg(QLatin1String(name)), QStringLiteral("Driver"),
                                    QStringLiteral("access97")).ok());
        ASSERT_TRUE(ini.writeString(QStringLiteral("%1.info").arg(QLatin1String(name)), QStringLiteral("PhotoDirectory"),
                                    QStringLiteral("./Photos")).ok());
    }
    // Without PhotoDirectory, Good opens its database but fails with "Invalid card information".
    // It is also the only case that puts a text through the reporter, as checked after the loop.
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("Good.info"), QStringLiteral("PhotoDirectory")).ok());
    // Snapshot of the registry, compared after all the failed opens and closes to show neither
    // step wrote to it.
    const QByteArray registryBefore = tmp.read(QStringLiteral("Ini/cardinfo.ini"));

    struct Case {
        const char* card;
        QString text;   // exact, or the start of it
        bool prefix;
    };
    const Case cases[] = {
        {"Missing", QStringLiteral("Cannot find card.\n\nMissing card entry Missing.info in ") + registryPath, false},
        {"NoDbq", QStringLiteral("Cannot find card.\n\nMissing card entry NoDbq.info in ") + registryPath, false},
        {"Para", QStringLiteral("Cannot open card.\n\nCard unknown format Para.\n\nThe card is kept as a Paradox database "
                                "(Paradox). Open it in the card design program and save it as Access 95 or Access 97."), false},
        {"Dbf", QStringLiteral("Cannot open card.\n\nCard unknown format Dbf.\n\nThe card is kept as a FoxPro 2.5 database "
                               "(Foxpro2.5). Open it in the card design program and save it as Access 95 or Access 97."), false},
        {"Odd", QStringLiteral("Cannot open card.\n\nCard unknown format Odd."), false},
        {"Text", QStringLiteral("Cannot find card. "), true},
        {"Cut", QStringLiteral("Cannot find card. "), true},
        {"Bare", QStringLiteral("Cannot find card. "), true},
        {"Good", QStringLiteral("Invalid card information. Please open and save the card in the card design program."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        CardState s;
        s.cardName = QString::fromLatin1(c.card);
        const auto opened = OpenCard(s, env());
        ASSERT_FALSE(opened.ok());
        if (c.prefix) {
            EXPECT_TRUE(opened.error().startsWith(c.text)) << opened.error().toStdString();
            // Requires more text after the prefix, so the database engine's description is
            // present.
            EXPECT_GT(opened.error().size(), c.text.size());   // the engine's description follows
        } else {
            EXPECT_EQ(opened.error(), c.text);
        }
        EXPECT_FALSE(s.open);
        CloseCard(s, env());   // closing a card that never opened writes nothing
    }
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Cannot find Good details within ") + registryPath});
    EXPECT_EQ(tmp.read(QStringLiteral("Ini/cardinfo.ini")), registryBefore);
}

TEST_F(CardFixture, CloseWritesTheSerialCounterBack)
{
    addCard(QStringLiteral("Counter"), carddb::CardBuilder());
    // Start=100 in the registry is expected to become the current serial on load.
    ASSERT_TRUE(registry().writeString(QStringLiteral("Counter.info"), QStringLiteral("Start"), QStringLiteral("100")).ok());
    CardState s;
    load(s, QStringLiteral("Counter"));
    EXPECT_EQ(s.currentSerial, 100);
    // CloseCard is expected to write s.serial's start and inc back as the Start and Inc keys, as
    // strings.
    s.serial = SerialCounter{250, 5};
    CloseCard(s, env());
    EXPECT_EQ(registry().readString(QStringLiteral("Counter.info"), QStringLiteral("Start")), QStringLiteral("250"));
    EXPECT_EQ(registry().readString(QStringLiteral("Counter.info"), QStringLiteral("Inc")), QStringLiteral("5"));
}

TEST_F(CardFixture, SwitchingToABrokenCardReturnsToThePreviousOne)
{
    carddb::CardBuilder first;
    first.userField(QStringLiteral("First"), 1, 1, 10, 5);
    addCard(QStringLiteral("First"), first);
    CardState s;
    load(s, QStringLiteral("First"));

    // Switching to an unregistered card fails with the open error and one Stop message. The First
    // card stays loaded and started, with its own captions.
    const auto switched = SwitchCard(s, env(), QStringLiteral("Nowhere"));
    EXPECT_FALSE(switched.ok());
    EXPECT_TRUE(switched.error().startsWith(QStringLiteral("Cannot find card.\n\nMissing card entry Nowhere.info")));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].icon, platform::Message::Icon::Stop);
    EXPECT_EQ(s.cardName, QStringLiteral("First"));
    EXPECT_TRUE(s.isStarted());
    EXPECT_EQ(s.fields.captions[1], QStringLiteral("First"));

    // Switching to the card already loaded returns ok without showing another message.
    EXPECT_TRUE(SwitchCard(s, env(), QStringLiteral("First")).ok());   // same card: nothing happens
    EXPECT_EQ(reporter.messages.size(), 1u);
}
