/*
 * Checks render::PrepareBarcode and the two Codabar check-digit helpers. PrepareBarcode takes a
 * symbology type, the data, the check flag and the start and stop letters. It returns the text to
 * hand to the barcode library and whether the library should add the check digit itself.
 * TerrellCheckDigit and HpCheckDigit append a digit to the string they are given and return a
 * status; on refusal the string is left as it was.
 */
#include "render/barcodes/BarcodePreparation.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct PrepCase {
    const char* name;
    int type;
    const char* data;
    bool check;
    char start;
    char stop;
    const char* text;
    // The checkDigit flag expected on the result: whether the library, not this code, adds the
    // digit.
    bool libraryCheck;
};

// EAN, UPC and PostNet set the library flag even when check is off. Code 39, 3 of 9 and Plessey UK
// are upper-cased. Every Codabar variant becomes "^", start, stop, then the data. Plain Codabar
// leaves the check digit to the library, while Terrell (38) and HP (39) append their own and clear
// the flag.
TEST(BarcodePreparation, PreparesDataBySymbology)
{
    const PrepCase cases[] = {
        {"EAN13 forces the check digit", 0, "123456789012", false, 'A', 'C', "123456789012", true},
        {"EAN-8 forces it", 1, "1234567", false, 'A', 'C', "1234567", true},
        {"UPC-A forces it", 4, "12345678901", false, 'A', 'C', "12345678901", true},
        {"UPC-E forces it", 5, "123456", false, 'A', 'C', "123456", true},
        {"PostNet type A forces it", 28, "12345", false, 'A', 'C', "12345", true},
        {"Code 39 upper-cases", 8, "abc", false, 'A', 'C', "ABC", false},
        {"3 of 9 upper-cases", 13, "x1y", true, 'A', 'C', "X1Y", true},
        {"Ext. Code 39 keeps case", 18, "abc", false, 'A', 'C', "abc", false},
        {"Plessey UK upper-cases", 40, "12ab", true, 'A', 'C', "12AB", true},
        {"Codabar frames with start and stop", 16, "1234", false, 'B', 'D', "^BD1234", false},
        {"Codabar leaves its check digit to the library", 16, "1234", true, 'B', 'D', "^BD1234", true},
        {"Codabar HP appends its digit", 39, "1234", true, 'A', 'C', "^AC12346", false},
        {"Codabar HP without check digit", 39, "1234", false, 'A', 'C', "^AC1234", false},
        {"Codabar Terrell appends its digit", 38, "5555", true, 'T', 'N', "^TN55557", false},
        {"Codabar Terrell cuts 14 characters to 11", 38, "12345678901234", true, 'A', 'C', "^AC123456789019", false},
        {"others unchanged", 9, "abc", true, 'A', 'C', "abc", true},
    };
    for (const PrepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = render::PrepareBarcode(c.type, QString::fromLatin1(c.data), c.check, QLatin1Char(c.start),
                                              QLatin1Char(c.stop));
        ASSERT_TRUE(p.ok()) << p.error().toStdString();
        EXPECT_EQ(p->text, QString::fromLatin1(c.text));
        EXPECT_EQ(p->checkDigit, c.libraryCheck);
    }
}

struct DigitCase {
    const char* data;
    const char* result;
};

TEST(BarcodePreparation, TerrellCheckDigit)
{
    // Terrell keeps at most 11 characters before adding its digit: 14 digits become the first 11
    // plus one. Empty data gives just "0".
    const DigitCase cases[] = {
        {"5555", "55557"},
        {"8000", "80005"},                     // 8 doubled is 16, counting 1
        {"9000", "90003"},                     // 9 doubled is 18, counting 3
        {"12345678901234", "123456789019"},   // cut to 11 first
        {"", "0"},
    };
    for (const DigitCase& c : cases) {
        QString data = QString::fromLatin1(c.data);
        ASSERT_TRUE(render::TerrellCheckDigit(data).ok()) << c.data;
        EXPECT_EQ(data, QString::fromLatin1(c.result)) << c.data;
    }
}

TEST(BarcodePreparation, HpCheckDigit)
{
    // HP keeps every character it is given and appends one digit: 14 nines become 15 characters. A
    // lone "0" gives "00".
    const DigitCase cases[] = {
        {"1234", "12346"},
        {"99999999999999", "999999999999993"},   // the 14th digit is not counted
        {"0", "00"},
    };
    for (const DigitCase& c : cases) {
        QString data = QString::fromLatin1(c.data);
        ASSERT_TRUE(render::HpCheckDigit(data).ok()) << c.data;
        EXPECT_EQ(data, QString::fromLatin1(c.result)) << c.data;
    }
}

TEST(BarcodePreparation, CheckDigitsOfNonDigitsAreRefusedAndTheDataKept)
{
    // A dollar sign, a letter and a space each make both helpers fail, and both strings are left
    // unchanged.
    for (const char* text : {"12$4", "A123", "12 4"}) {
        QString terrell = QString::fromLatin1(text);
        QString hp = terrell;
        EXPECT_EQ(render::TerrellCheckDigit(terrell).error(),
                  QStringLiteral("Codabar check digits can only be calculated for numbers."));
        EXPECT_FALSE(render::HpCheckDigit(hp).ok());
        EXPECT_EQ(terrell, QString::fromLatin1(text));
        EXPECT_EQ(hp, QString::fromLatin1(text));
    }
    // With check off, Terrell does not cut: all 12 digits pass through behind "^AC".
    const auto unchecked = render::PrepareBarcode(38, QStringLiteral("123456789012"), false, u'A', u'C');
    ASSERT_TRUE(unchecked.ok());
    EXPECT_EQ(unchecked->text, QStringLiteral("^AC123456789012"));
}

} // namespace
