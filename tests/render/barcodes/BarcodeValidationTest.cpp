/*
 * Checks render::ValidateBarcodes. It walks the objects of a RenderInput and judges each visible
 * barcode's value against its symbology, reporting each problem through the reporter. In these
 * tests it returns 1 when nothing is reported and 0 otherwise. Barcode() makes a visible barcode
 * of a given type reading one field slot, or the serial when the slot is kSerial. The tests cover
 * the per-type messages, carrying on past a failure while skipping hidden, ignored and non-barcode
 * objects, and values the type table accepts but drawing would refuse.
 */
#include "render/barcodes/BarcodeValidation.h"

#include "carddb/Schema.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingReporter.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSerial = -1;   // the barcode has no field: it encodes the serial

// The object is visible and reads the given slot; every other field keeps its default.
carddb::CardObject Barcode(int type, int slot)
{
    carddb::CardObject o;
    o.kind = carddb::FieldType::Barcode;
    o.visible = true;
    o.barcodeType = type;
    o.barcodeField = slot;
    return o;
}

struct ValidationCase {
    int type;
    int slot;
    const char* value;
    const char* message;   // empty: valid
};

// Serial-bound EAN 13, EAN 8, UPC-A and UPC-E barcodes get their length message, while serial I-2
// of 5, PostNet and Codabar pass. In these cases a lower-case letter draws the "numbers only"
// message, while an upper-case letter or a dash draws the length message. I-2 of 5 uses different
// texts for a letter and a dash.
TEST(BarcodeValidation, JudgesEachSymbologyWithItsMessages)
{
    const char* ean13Length = "Error barcode EAN 13 requires 12 numbers. Check digit auto calculated.";
    const char* ean8Length = "Error barcode EAN 8 requires 7 numbers. Check digit auto calculated.";
    const char* upcALength = "Error barcode UPC-A requires 11 numbers. Check digit auto calculated.";
    const char* upcELength = "Error barcode UPC-E requires 6 numbers. Check digit auto calculated.";
    const ValidationCase cases[] = {
        {0, kSerial, "", ean13Length},
        {0, 1, "123456789012", ""},
        {0, 1, "12345678901A", ean13Length},
        {0, 1, "12345678901a", "Error EAN 13 barcode accepts numbers only."},
        {0, 1, "1234567890123", ean13Length},
        {0, 1, "", ean13Length},
        {1, kSerial, "", ean8Length},
        {1, 1, "1234567", ""},
        {1, 1, "123456b", "Error EAN 8 barcode accepts numbers only."},
        {1, 1, "12345678", ean8Length},
        {4, kSerial, "", upcALength},
        {4, 1, "12345678901", ""},
        {4, 1, "1234567890c", "Error UPC-A barcode accepts numbers only."},
        {4, 1, "123-5678901", upcALength},
        {5, kSerial, "", upcELength},
        {5, 1, "123456", ""},
        {5, 1, "12345d", "Error UPC-E barcode accepts numbers only."},
        {5, 1, "1234567", upcELength},
        {12, kSerial, "", ""},
        {12, 1, "1234", ""},
        {12, 1, "12a4", "Error I2 of 5 barcode contains numbers only."},
        {12, 1, "12-4", "Error barcode I2 of 5 requires numbers only."},
        {28, kSerial, "", ""},
        {28, 1, "1234x", "Error Postnet barcode accepts numbers only."},
        {8, 1, "abc", ""},
        {16, kSerial, "", ""},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " '" << c.value << "'");
        render::RenderInput state;
        // Resizing makes slot 1 exist; each case's barcode reads its value from there.
        state.values.resize(render::MaxFieldSlots);
        state.values[1] = QString::fromLatin1(c.value);
        state.objects.push_back(Barcode(c.type, c.slot));
        testsupport::RecordingReporter reporter;
        // An empty message marks a case that must pass with nothing reported.
        const bool valid = *c.message == '\0';
        EXPECT_EQ(render::ValidateBarcodes(state, {}, reporter), valid ? 1 : 0);
        if (valid) {
            EXPECT_TRUE(reporter.messages.empty());
            continue;
        }
        ASSERT_EQ(reporter.messages.size(), 1u);
        EXPECT_EQ(reporter.messages[0].text, QString::fromLatin1(c.message));
        // Each report carries a fixed caption and the Information icon.
        EXPECT_EQ(reporter.messages[0].caption, QStringLiteral("Velkarion Lite v2.0"));
        EXPECT_EQ(reporter.messages[0].icon, platform::Message::Icon::Information);
    }
}

// Only two reports come out, in object order: the serial EAN 13 barcode and the I-2 of 5 barcode
// reading "12a". The valid EAN 13, the hidden barcode, the one whose kind is Ignored and the label
// add none, and the result is 0.
TEST(BarcodeValidation, WalksOnThroughEveryVisibleBarcode)
{
    render::RenderInput state;
    state.values.resize(render::MaxFieldSlots);
    state.values[1] = QStringLiteral("12a");
    state.values[2] = QStringLiteral("123456789012");
    state.objects.push_back(Barcode(0, kSerial));
    state.objects.push_back(Barcode(0, 2));   // valid
    state.objects.push_back(Barcode(12, 1));
    carddb::CardObject hidden = Barcode(0, 1);
    hidden.visible = false;
    state.objects.push_back(hidden);
    carddb::CardObject disabled = Barcode(0, 1);
    disabled.kind = carddb::FieldType::Ignored;
    state.objects.push_back(disabled);
    carddb::CardObject label;
    label.kind = carddb::FieldType::Label;
    label.visible = true;
    state.objects.push_back(label);

    testsupport::RecordingReporter reporter;
    EXPECT_EQ(render::ValidateBarcodes(state, {}, reporter), 0);
    EXPECT_EQ(reporter.texts(),
              QStringList({QStringLiteral("Error barcode EAN 13 requires 12 numbers. Check digit auto calculated."),
                           QStringLiteral("Error I2 of 5 barcode contains numbers only.")}));
}

struct DrawableCase {
    const char* name;
    int type;
    const char* value;
    bool checkDigit;
    // -1 leaves the value unpadded; a positive count pads it, as in BarcodeDataTest.
    int numDigits;          // BarcodeNumDigits
    const char* message;    // the start of the message; empty: valid
};

// A value the symbology table lets pass but that cannot be drawn as composed
// is reported, so no barcode is left off a card that passed its checks.
TEST(BarcodeValidation, ReportsDataThatCannotBeDrawn)
{
    // Each value passes the type table but is judged as it would be drawn. PostNet letters, a long
    // run of A for Code 39, a Codabar letter and an HP digit of a non-digit are refused. So is "1"
    // padded to 48 digits for I-2 of 5. A 14-digit Terrell value and an empty Code 128 value,
    // padded or not, pass.
    const DrawableCase cases[] = {
        {"PostNet letters", 28, "12AB", false, -1, "'PostNet type A' barcode data cannot be drawn: "},
        {"Code 39 past its limit", 8,
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
         false, -1,
         "'Code 39' barcode data is too long"},
        {"Codabar letter", 16, "12X4", false, -1, "'Codabar' barcode data cannot be drawn: "},
        {"HP check digit of a non-digit", 39, "12$4", true, -1,
         "Codabar check digits can only be calculated for numbers."},
        {"Terrell of 14 digits is cut, not refused", 38, "12345678901234", true, -1, ""},
        {"I-2 of 5 padded past 47 digits", 12, "1", false, 48, "'I-2 of 5' barcode data is too long"},
        {"Code 128 field not typed yet: left blank, not refused", 9, "", false, -1, ""},
        {"Code 128 empty value padded", 9, "", false, 6, ""},
    };
    for (const DrawableCase& c : cases) {
        SCOPED_TRACE(c.name);
        render::RenderInput state;
        state.values.resize(render::MaxFieldSlots);
        state.values[1] = QString::fromLatin1(c.value);
        carddb::CardObject barcode = Barcode(c.type, 1);
        barcode.checkDigit = c.checkDigit;
        state.objects.push_back(barcode);
        // The settings inside BarcodeCheck shape the value before it is tried for drawing; the
        // other tests pass a default one.
        render::BarcodeCheck check;
        check.settings.numDigits = c.numDigits;
        testsupport::RecordingReporter reporter;
        const bool valid = *c.message == '\0';
        EXPECT_EQ(render::ValidateBarcodes(state, check, reporter), valid ? 1 : 0);
        if (valid) {
            EXPECT_TRUE(reporter.messages.empty()) << reporter.texts().join(u'|').toStdString();
            continue;
        }
        ASSERT_EQ(reporter.messages.size(), 1u);
        // Only the start is matched, since the library's reason may follow it.
        EXPECT_TRUE(reporter.messages[0].text.startsWith(QString::fromLatin1(c.message)))
            << reporter.messages[0].text.toStdString();
    }
}

} // namespace
