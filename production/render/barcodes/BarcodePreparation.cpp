/*
 * Turns barcode data into what the symbology encoder takes. PrepareBarcode upper-cases the Code 39
 * family, forces or keeps the check-digit flag, and gives the Codabar types a "^" + start + stop
 * prefix, first computing a Terrell or HP check digit into the text when one is asked for. The two
 * check-digit functions change their argument only when it is all digits.
 */
#include "render/barcodes/BarcodePreparation.h"

#include "render/barcodes/Symbology.h"

#include <algorithm>
#include <array>

namespace render {

namespace {

constexpr int kTerrellLength = 11;
constexpr int kHpLength = 13;

bool IsDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

platform::Error NotDigits()
{
    return platform::Fail(QStringLiteral("Codabar check digits can only be calculated for numbers."));
}

QString AsciiUpper(QString text)
{
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return text;
}

} // namespace

platform::Status TerrellCheckDigit(QString& data)
{
    // Only the cut text is checked and summed, and data is replaced only after the check succeeds.
    const QString cut = data.left(kTerrellLength);
    if (!IsDigits(cut))
        return NotDigits();
    static constexpr std::array<int, 16> table = {0, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    int sum = 0;
    // The last character of the cut is kept in the output but left out of the sum. For "1234": 2 +
    // 2 + 6 = 10, table[10] = 6, giving "12346". Empty data gives "0".
    for (qsizetype i = 0; i + 1 < cut.size(); ++i) {
        int d = cut[i].unicode() - u'0';
        if (i % 2 == 0) {   // odd 1-based position
            d *= 2;
            // Doubling 8 gives 16, which counts as 1; doubling 9 gives 18, which counts as 3.
            if (d == 16)
                d = 1;
            else if (d == 18)
                d = 3;
        }
        sum += d;
    }
    data = cut + QChar(u'0' + table[sum % 16]);
    return {};
}

platform::Status HpCheckDigit(QString& data)
{
    if (!IsDigits(data))
        return NotDigits();
    int sum = 0;
    const qsizetype n = std::min<qsizetype>(data.size(), kHpLength);
    for (qsizetype i = 0; i < n; ++i) {
        int d = data[i].unicode() - u'0';
        if (i % 2 == 0) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    // "7" doubles to 14, less 9 is 5, and (10 − 5) mod 10 = 5 gives "75". Empty data gives "0".
    data += QChar(u'0' + (10 - sum % 10) % 10);
    return {};
}

platform::Result<PreparedBarcode> PrepareBarcode(int type, const QString& data, bool checkDigit,
                                                 QChar start, QChar stop)
{
    PreparedBarcode p{data, checkDigit};
    switch (type) {
    case Symbology::Ean13:
    case Symbology::Ean8:
    case Symbology::UpcA:
    case Symbology::UpcE:
    case Symbology::PostNetA:
        p.checkDigit = true;
        break;
    case Symbology::Code39:
    case Symbology::ThreeOf9:
    case Symbology::PlesseyUk:
        // Ext. Code 39 keeps its lower-case letters: encoding them is what
        // that symbology is for.
        p.text = AsciiUpper(p.text);
        break;
    case Symbology::CodabarTerrell:
    case Symbology::CodabarHp:
        // Once the digit is in the text, the flag is cleared, so the encoder adds no second digit.
        if (p.checkDigit) {
            const platform::Status digit =
                type == Symbology::CodabarTerrell ? TerrellCheckDigit(p.text) : HpCheckDigit(p.text);
            if (!digit.ok())
                return platform::Fail(digit.error());
            p.checkDigit = false;
        }
        // The start and stop characters sit between "^" and the data, with the check digit already
        // appended to the data.
        p.text = QStringLiteral("^") + start + stop + p.text;
        break;
    case Symbology::Codabar:
        p.text = QStringLiteral("^") + start + stop + p.text;
        break;
    default:
        break;
    }
    return p;
}

} // namespace render
