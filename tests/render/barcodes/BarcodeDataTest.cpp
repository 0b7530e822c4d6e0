/*
 * Checks how render::BarcodeData and render::MultiLinkData turn a loaded card's state into the
 * text a barcode encodes, and how render::ReadBarcodeSettings reads barcode options from the
 * program ini. The fixture builds one card with a date, three user fields, three labels, two
 * date-special objects and seven barcodes. It loads the card into s and keeps pointers to the
 * barcode objects in the order they appear in s.objects. Each test changes the serial or field
 * values in s and then calls data(). data() wraps s in a new CardRenderInput on every call, so
 * changes made before the call are seen.
 */
#include "render/barcodes/BarcodeData.h"

#include "carddb/CardBuilder.h"
#include "cardstore/CardRenderInput.h"
#include "render/barcodes/BarcodeSettings.h"
#include "tests/cardstore/CardFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using carddb::FieldType::DateSpecial;

class BarcodeDataTest : public CardFixture {
protected:
    // The state every data() call reads; tests change its currentSerial and fields.values before
    // calling.
    cardstore::CardState s;
    std::vector<const cardstore::CardObject*> barcodes;   // in design order
    platform::RegionalSettings dayFirst;

    void SetUp() override
    {
        // Only the country code is set; this object is passed as the regional settings to every
        // BarcodeData call.
        dayFirst.countryCode = 44;
        carddb::CardBuilder card;
        card.date(1, 1, 20, 5);                                    // FIELDINDEX 1 → slot 0
        card.userField(QStringLiteral("Name"), 1, 7, 20, 5);       // 2 → slot 1
        card.userField(QStringLiteral("Number"), 1, 13, 20, 5);    // 3 → slot 2
        card.userField(QStringLiteral("Issued"), 1, 19, 20, 5);    // 4 → slot 3
        // Two labels share fieldIndex 3. The multi-link case "B:u2,s5,l3" yields "AB00042X", so l3
        // picks the first of them, "X", and not "second".
        card.label(QStringLiteral("X"), 30, 1, 10, 5).fieldIndex = 3;
        card.label(QStringLiteral("second"), 30, 7, 10, 5).fieldIndex = 3;
        card.label(QStringLiteral("Z"), 30, 13, 10, 5).fieldIndex = 5;
        // Each pass looks at the last object added. The first special follows label Z and gets
        // fieldIndex 1 with increment "0,0,1". The second follows that special and gets fieldIndex
        // 2 with "0,0,0". Barcodes 2 and 3 select these through their second argument.
        for (const char* increment : {"0,0,1", "0,0,0"}) {
            carddb::ObjectRow special;
            special.fieldType = carddb::StoredCode(DateSpecial);
            special.fieldIndex = card.objects().back().fieldType == carddb::StoredCode(DateSpecial) ? 2 : 1;
            special.barIndex = 4;   // base date in Issued
            special.dateInc = QString::fromLatin1(increment);
            card.object(special);
        }
        card.barcode(10, -1, 1, 30, 40, 10);                                 // 0: serial
        card.barcode(10, 3, 1, 30, 40, 10);                                  // 1: Number
        card.barcode(8, 1, 1, 30, 40, 10).linkType = QStringLiteral("expiry");   // 2: Issued + 1 year
        card.barcode(8, 2, 1, 30, 40, 10).linkType = QStringLiteral("Expiry");   // 3: Issued + nothing
        // Barcodes 4 to 6 carry "B:" link lists in content; barcode 5's list is the one expected
        // to produce an empty string.
        card.barcode(10, -1, 1, 30, 40, 10).content = QStringLiteral("B:u2,s5,l3");   // 4
        card.barcode(10, -1, 1, 30, 40, 10).content = QStringLiteral("B:u2,s5");      // 5
        card.barcode(10, -1, 1, 30, 40, 10).content = QStringLiteral("B:u2,l3,x0");   // 6
        addCard(QStringLiteral("Badge"), card);
        load(s, QStringLiteral("Badge"));
        for (const cardstore::CardObject& o : s.objects)
            if (o.kind == carddb::FieldType::Barcode)
                barcodes.push_back(&o);
        // Every test indexes barcodes by position, so a changed count stops the test here rather
        // than reading past the vector.
        ASSERT_EQ(barcodes.size(), 7u);
        // Slot 1 is Name and slot 3 is Issued, the base date of both expiry barcodes.
        s.fields.values[1] = QStringLiteral("AB");
        s.fields.values[3] = QStringLiteral("05 Jan 2001");
    }

    // Passes default settings unless a test gives its own, and always passes dayFirst as the
    // regional settings.
    QString data(int barcode, const render::BarcodeSettings& settings = {})
    {
        return render::BarcodeData(cardstore::CardRenderInput(s), *barcodes[barcode], settings, dayFirst);
    }
};

TEST_F(BarcodeDataTest, SerialInEightDigitsWithOrWithoutPrefix)
{
    // Barcode 0 links to no field, so it encodes the serial: 1234 is zero-padded to eight digits.
    s.currentSerial = 1234;
    EXPECT_EQ(data(0), QStringLiteral("00001234"));
    render::BarcodeSettings prefixed;
    prefixed.prefix = 7;
    EXPECT_EQ(data(0, prefixed), QStringLiteral("700001234"));
    // A prefix of 0 is still written in front, giving nine characters, so zero does not turn the
    // prefix off.
    prefixed.prefix = 0;
    EXPECT_EQ(data(0, prefixed), QStringLiteral("000001234"));
}

// With numDigits 6, only values made solely of digits are padded: "123" becomes "000123" and the
// empty value becomes six zeros. A letter or a leading space keeps the value as it is, and a
// seven-digit value is not cut. Without settings, no value is padded.
TEST_F(BarcodeDataTest, FieldValuePaddedWhenAllDigits)
{
    render::BarcodeSettings six;
    six.numDigits = 6;
    struct Case {
        const char* value;
        const char* padded;
    };
    for (const Case& c : {Case{"123", "000123"}, Case{"12A", "12A"}, Case{"1234567", "1234567"}, Case{"", "000000"},
                          Case{" 12", " 12"}}) {
        s.fields.values[2] = QString::fromLatin1(c.value);
        EXPECT_EQ(data(1, six), QString::fromLatin1(c.padded)) << c.value;
        EXPECT_EQ(data(1), QString::fromLatin1(c.value)) << c.value;
    }
}

// Barcode 2 follows the special with increment "0,0,1" and moves the Issued date on a year;
// barcode 3 follows "0,0,0" and leaves it. A leap-day base date rolls to the first of March of the
// next year.
TEST_F(BarcodeDataTest, ExpiryLinkMovesTheBaseDateByItsIncrement)
{
    EXPECT_EQ(data(2), QStringLiteral("05 Jan 2002"));
    EXPECT_EQ(data(3), QStringLiteral("05 Jan 2001"));
    s.fields.values[3] = QStringLiteral("29 Feb 2000");
    EXPECT_EQ(data(2), QStringLiteral("01 Mar 2001"));
}

TEST_F(BarcodeDataTest, MultiLinkComposesFieldsSerialAndLabels)
{
    s.currentSerial = 42;
    // With serial 42: u2 reads slot 1, "AB"; s5 pads the serial to five digits, "00042"; l3 adds
    // label "X".
    EXPECT_EQ(data(4), QStringLiteral("AB00042X"));
    EXPECT_EQ(data(5), QString());   // 9 characters
    EXPECT_EQ(data(6), QStringLiteral("ABX"));

    s.fields.values[0] = QStringLiteral("05 Jan 2001");
    struct Case {
        const char* list;
        const char* text;
    };
    // Further rules shown by these cases: S works like s; a negative serial width gives "42"
    // unpadded while s12 gives twelve digits; a list without the "B:" start gives nothing.
    const Case cases[] = {
        {"B:u1,S3,x0", "05 Jan 2001042"},   // u1 is the card date
        {"B:u2,q7,l3", "ABX"},              // unknown kinds add nothing
        {"B:l5,l9,s0", "Z42"},              // no label 9
        {"B:u2;l3,x0", "AB"},               // reading stops at the first misfit
        {"B:u99,s2,x0", "42"},              // beyond the field tables
        {"B:s-3,s12,x0", "42000000000042"},
        {"0123456789", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::MultiLinkData(cardstore::CardRenderInput(s), QString::fromLatin1(c.list)), QString::fromLatin1(c.text)) << c.list;

    // A bare RenderInput with values but no card objects yields an empty string, even for the list
    // that gives "ABX" on the card.
    render::RenderInput empty;
    empty.values = {QString(), QStringLiteral("AB")};
    EXPECT_EQ(render::MultiLinkData(empty, QStringLiteral("B:u2,l3,x0")), QString());
}

TEST_F(BarcodeDataTest, SettingsFromTheProgramIni)
{
    // Before the file is written, barcode() gives prefix and numDigits -1, reduction 0 and bearers
    // off.
    const settings::ProgramSettings ini(tmp.home().programIni());
    const render::BarcodeSettings defaults = render::ReadBarcodeSettings(ini.barcode());
    EXPECT_EQ(defaults.prefix, -1);
    EXPECT_EQ(defaults.numDigits, -1);
    EXPECT_EQ(defaults.reduction, 0);
    EXPECT_FALSE(ini.barcode().bearers);

    tmp.write(QStringLiteral("Ini/Velkarion.ini"),
              "[barcode]\nBarcodePrefix=7\nBarcodeNumDigits=10\nReduction=15\nBarcodeBearers=1\n");
    // The same const ProgramSettings object now returns the written values, so the file is read
    // when barcode() is called, not when ini is built.
    const render::BarcodeSettings set = render::ReadBarcodeSettings(ini.barcode());
    EXPECT_EQ(set.prefix, 7);
    EXPECT_EQ(set.numDigits, 10);
    EXPECT_EQ(set.reduction, 15);
    EXPECT_TRUE(ini.barcode().bearers);
}

} // namespace
