/*
 * Works out the text a barcode object encodes for the record in hand. BarcodeData tries four
 * sources in a fixed order: the serial, an expiry-linked date, a multi-link list, then the plain
 * field value. BarcodeSymbolOf wraps that text with the object's symbology attributes.
 * MultiLinkData reads up to three entries with ReadEntries and joins field values, label texts and
 * zero-padded serials.
 */
#include "render/barcodes/BarcodeData.h"

#include "carddb/Schema.h"
#include "render/formats/DateText.h"
#include "render/formats/SerialText.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace render {

namespace {

// Longest zero padding produced for BarcodeNumDigits or a serial entry: far
// beyond what any symbology holds, small enough that an absurd setting
// cannot exhaust memory.
constexpr int kMaxPadding = 256;

// An empty string counts as all digits, so an empty field value is still zero-padded.
bool IsDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

struct LinkEntry {
    QChar kind;
    long long number = 0;
};

// The entries as "%c%d,%c%d,%c%d" reads them from the third character on;
// reading stops at the first entry that does not match.
std::vector<LinkEntry> ReadEntries(const QString& list)
{
    std::vector<LinkEntry> entries;
    const qsizetype n = list.size();
    // Reading starts at index 2, past the list's two-character prefix.
    qsizetype i = 2;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (i >= n || list[i] != u',')
                break;
            ++i;
        }
        if (i >= n)
            break;
        LinkEntry e;
        e.kind = list[i++];
        // Whitespace between the kind and its number is skipped, as %d would skip it.
        while (i < n && (list[i] == u' ' || (list[i] >= u'\t' && list[i] <= u'\r')))
            ++i;
        bool negative = false;
        if (i < n && (list[i] == u'+' || list[i] == u'-')) {
            negative = list[i] == u'-';
            ++i;
        }
        const qsizetype digitsStart = i;
        while (i < n && list[i] >= u'0' && list[i] <= u'9') {
            // The number is capped at 2^40 while it is read, so a long digit run cannot overflow.
            e.number = std::min(e.number * 10 + (list[i].unicode() - u'0'), 1LL << 40);
            ++i;
        }
        // An entry without digits ends the reading, and the entries before it are kept:
        // "B:u1,lx,s5" yields only u1.
        if (i == digitsStart)
            break;
        e.number = negative ? -e.number : e.number;
        entries.push_back(e);
    }
    return entries;
}

// The first label with that field number wins; if there is none, the text is empty.
QString LabelText(const RenderInput& input, long long fieldNumber)
{
    for (const carddb::CardObject& o : input.objects)
        if (o.kind == carddb::FieldType::Label && o.fieldNumber == fieldNumber)
            return o.content;
    return {};
}

} // namespace

QString MultiLinkData(const RenderInput& input, const QString& list)
{
    QString text;
    // "B:u1,l2,s3" is exactly 10 characters long, so it is the shortest list that is read.
    if (list.size() < 10 || input.objects.empty())
        return text;
    for (const LinkEntry& e : ReadEntries(list)) {
        const char16_t kind = e.kind.unicode();
        if (kind == u'u') {
            // An index beyond the slot tables names no field.
            if (e.number >= 0 && e.number < MaxFieldSlots)
                text += input.value(input.slotOf(int(e.number)));
        } else if (kind == u'l') {
            text += LabelText(input, e.number);
        } else if (kind == u's' || kind == u'S') {
            // A negative count pads nothing, and counts above kMaxPadding are capped. s6 with
            // serial 42 gives "000042".
            const int digits = int(std::clamp(e.number, 0LL, static_cast<long long>(kMaxPadding)));
            text += QString::asprintf("%0*lld", digits, input.serial);
        }
    }
    return text;
}

QString BarcodeData(const RenderInput& input, const carddb::CardObject& barcode,
                    const BarcodeSettings& settings, const platform::RegionalSettings& regional)
{
    // The first two branches require empty barcode data, so a non-empty list always reaches
    // MultiLinkData, whether or not a field is linked.
    if (barcode.barcodeField == -1 && barcode.barcodeData.isEmpty()) {
        return settings.prefix != -1 ? PrefixedSerialText(settings.prefix, input.serial)
                                     : SerialText(input.serial);
    }
    if (barcode.barcodeField != -1 && barcode.expiryLink && barcode.barcodeData.isEmpty()) {
        const QString value = input.value(barcode.barcodeField);
        const auto& inc = barcode.dateIncrement;
        // The date moves only when some part of the increment is positive. An increment with no
        // positive part returns the value unchanged.
        if (inc[0] > 0 || inc[1] > 0 || inc[2] > 0)
            return AddToDate(value, inc[0], inc[1], inc[2], regional.countryCode);
        return value;
    }
    if (!barcode.barcodeData.isEmpty())
        return MultiLinkData(input, barcode.barcodeData);

    const QString value = input.value(barcode.barcodeField);
    // With BarcodeNumDigits 6, the value "42" becomes "000042"; "4A" is returned as it is.
    if (settings.numDigits > 0 && IsDigits(value))
        return ZeroPadded(value, std::min(settings.numDigits, kMaxPadding));
    return value;
}

BarcodeSymbol BarcodeSymbolOf(const RenderInput& input, const carddb::CardObject& barcode,
                              const BarcodeSettings& settings, const platform::RegionalSettings& regional)
{
    BarcodeSymbol symbol;
    symbol.type = barcode.barcodeType;
    symbol.data = BarcodeData(input, barcode, settings, regional);
    symbol.checkDigit = barcode.checkDigit;
    symbol.start = barcode.startChar;
    symbol.stop = barcode.stopChar;
    return symbol;
}

} // namespace render
