/*
 * Checks each visible barcode object of a card in two stages. Problem applies the per-symbology
 * rules to the raw field value. Only when those pass does DrawingProblem compose the data as
 * drawing does and ask CheckBarcode whether it encodes. Each failing barcode sends one message to
 * the reporter, and the walk continues, so every bad barcode is reported.
 */
#include "render/barcodes/BarcodeValidation.h"

#include "carddb/Schema.h"
#include "render/barcodes/BarcodeData.h"
#include "render/barcodes/BarcodeRenderer.h"
#include "render/barcodes/Symbology.h"

#include <algorithm>

namespace render {

namespace {

bool HasLowerCase(const QString& v)
{
    return std::any_of(v.begin(), v.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

bool IsDigits(const QString& v)
{
    return std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The message for one barcode, empty when it is valid. value is ignored
// when the barcode has no field.
QString Problem(int type, bool hasField, const QString& value)
{
    struct Gtin {
        int type;
        int digits;
        const char* lengthText;
        const char* caseText;
    };
    // For EAN and UPC, a missing field gives the length message. Lower-case letters are tested
    // before length, so "12ab" gets the numbers-only text and "12345" the length text. Upper-case
    // letters such as "12AB" fall to the length text.
    static const Gtin gtins[] = {
        {Symbology::Ean13, 12, "Error barcode EAN 13 requires 12 numbers. Check digit auto calculated.",
         "Error EAN 13 barcode accepts numbers only."},
        {Symbology::Ean8, 7, "Error barcode EAN 8 requires 7 numbers. Check digit auto calculated.",
         "Error EAN 8 barcode accepts numbers only."},
        {Symbology::UpcA, 11, "Error barcode UPC-A requires 11 numbers. Check digit auto calculated.",
         "Error UPC-A barcode accepts numbers only."},
        {Symbology::UpcE, 6, "Error barcode UPC-E requires 6 numbers. Check digit auto calculated.",
         "Error UPC-E barcode accepts numbers only."},
    };
    for (const Gtin& g : gtins) {
        if (g.type != type)
            continue;
        if (!hasField)
            return QString::fromLatin1(g.lengthText);
        if (HasLowerCase(value))
            return QString::fromLatin1(g.caseText);
        if (value.size() != g.digits || !IsDigits(value))
            return QString::fromLatin1(g.lengthText);
        return {};
    }
    // Other symbologies need no field here. Only I2 of 5 and PostNet type A test the value; other
    // types pass and are judged by the encoder alone.
    if (!hasField)
        return {};
    if (type == Symbology::I2of5) {
        if (HasLowerCase(value))
            return QStringLiteral("Error I2 of 5 barcode contains numbers only.");
        // Once lower case is ruled out, any other non-digit, such as an upper-case letter or a
        // space, gets this second wording.
        if (!IsDigits(value))
            return QStringLiteral("Error barcode I2 of 5 requires numbers only.");
    } else if (type == Symbology::PostNetA) {
        // PostNet rejects only lower-case letters here; other non-digits are left to the drawing
        // check.
        if (HasLowerCase(value))
            return QStringLiteral("Error Postnet barcode accepts numbers only.");
    }
    return {};
}

// DrawBarcode's refusal of the barcode as it would be drawn, empty when it
// draws. A barcode with nothing to encode (its field not typed yet) is left
// blank on the card and is no fault of the record.
QString DrawingProblem(const RenderInput& input, const carddb::CardObject& o, const BarcodeCheck& check)
{
    const BarcodeSymbol symbol = BarcodeSymbolOf(input, o, check.settings, check.regional);
    // Composed data that is empty or only whitespace is skipped, so an unfilled field never counts
    // as invalid.
    if (symbol.data.trimmed().isEmpty())
        return {};
    const platform::Status drawable = CheckBarcode(symbol);
    return drawable.ok() ? QString() : drawable.error();
}

} // namespace

int ValidateBarcodes(const RenderInput& input, const BarcodeCheck& check, platform::Reporter& reporter)
{
    // Starts at 1 and drops to 0 at the first reported barcode; it never returns to 1.
    int valid = 1;
    for (const carddb::CardObject& o : input.objects) {
        if (o.kind != carddb::FieldType::Barcode || !o.visible)
            continue;
        // -1 marks a barcode with no feeding field. The value is still read, but Problem ignores
        // it in that case.
        const bool hasField = o.barcodeField != -1;
        const QString value = input.value(o.barcodeField);
        QString problem = Problem(o.barcodeType, hasField, value);
        // The drawing check runs only after the typed-value rules pass, so each barcode shows at
        // most one message.
        if (problem.isEmpty())
            problem = DrawingProblem(input, o, check);
        if (problem.isEmpty())
            continue;
        platform::Message m;
        m.caption = platform::ProgramCaption();
        m.text = problem;
        m.icon = platform::Message::Icon::Information;
        reporter.show(m);
        valid = 0;
    }
    return valid;
}

} // namespace render
