#include "render/barcodes/ZintMapping.h"

#include "render/barcodes/Symbology.h"

#include <zint.h>

#include <algorithm>

namespace render {

namespace {

// Stated maximum of the symbologies whose designer note gives one; Codabar
// counts its data without the start and stop characters.
constexpr int kNoteMaximum = 47;

bool IsDigits(const QString& v)
{
    return std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

platform::Error Refuse(int type, const QString& reason)
{
    return platform::Fail(QStringLiteral("'%1' barcode %2").arg(SymbologyName(type), reason));
}

platform::Error TooLong(int type, int maximum)
{
    return Refuse(type, QStringLiteral("data is too long (%1 characters at most).").arg(maximum));
}

// The GS1 check digit of digits (weights 3, 1, 3 … from the right).
QChar Gs1CheckDigit(const QString& digits)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - u'0') * weight;
        weight = 4 - weight;
    }
    return QChar(u'0' + (10 - sum % 10) % 10);
}

ZintRequest Plain(int symbology, const QString& text, int option2 = 0)
{
    ZintRequest r;
    r.symbology = symbology;
    r.data = text.toUtf8();
    r.inputMode = UNICODE_MODE;
    r.option2 = option2;
    return r;
}

// EAN and UPC with an optional add-on of addOnDigits digits, written after a
// "+" or straight after the main digits. The main part has `digits` digits
// (zint adds the check digit) or one more (the check digit, which zint
// verifies). UPC-E also takes a number-system digit in front (7 digits, 8
// with the check digit).
platform::Result<ZintRequest> Gtin(int type, const QString& text, int digits, int addOnDigits)
{
    QString main = text;
    QString addOn;
    const qsizetype plus = text.indexOf(u'+');
    if (plus >= 0) {
        main = text.left(plus);
        addOn = text.mid(plus + 1);
    } else if (addOnDigits > 0) {
        main = text.left(std::max<qsizetype>(0, text.size() - addOnDigits));
        addOn = text.right(addOnDigits);
    }
    const bool upcE = digits == 6;
    const int withCheck = upcE ? 8 : digits + 1;
    const bool mainOk = IsDigits(main) && main.size() >= digits && main.size() <= withCheck;
    const bool addOnOk = IsDigits(addOn) && addOn.size() == addOnDigits;
    if (!mainOk || !addOnOk) {
        const QString addOnText = addOnDigits > 0 ? QStringLiteral(" and a %1-digit add-on").arg(addOnDigits) : QString();
        return Refuse(type, QStringLiteral("data needs %1 digits%2.").arg(digits).arg(addOnText));
    }
    int symbology = 0;
    const bool checkGiven = main.size() == withCheck;
    switch (digits) {
    case 12:
    case 7:
        symbology = checkGiven ? BARCODE_EANX_CHK : BARCODE_EANX;
        break;
    case 11:
        symbology = checkGiven ? BARCODE_UPCA_CHK : BARCODE_UPCA;
        break;
    default:
        symbology = checkGiven ? BARCODE_UPCE_CHK : BARCODE_UPCE;
        break;
    }
    return Plain(symbology, addOn.isEmpty() ? main : main + u'+' + addOn);
}

// ITF-14 and ITF-6: `digits` digits get their GS1 check digit; one more
// digit is taken as that check digit and verified.
platform::Result<ZintRequest> Itf(int type, const QString& text, int digits)
{
    if (!IsDigits(text) || text.size() < digits || text.size() > digits + 1)
        return Refuse(type, QStringLiteral("data needs %1 digits.").arg(digits));
    const QString body = text.left(digits);
    if (text.size() == digits + 1 && text.back() != Gs1CheckDigit(body))
        return Refuse(type, QStringLiteral("check digit is wrong."));
    if (type == 6) {
        ZintRequest r = Plain(BARCODE_ITF14, body);
        r.takesBearers = false;   // zint draws ITF-14's bearer box itself
        return r;
    }
    return Plain(BARCODE_C25INTER, body + Gs1CheckDigit(body));
}

// "^" + start + stop + data → start + data + stop as zint takes Codabar, the
// alternative start and stop letters T N * E standing for A B C D.
platform::Result<ZintRequest> Codabar(int type, const PreparedBarcode& p)
{
    const QString& t = p.text;
    if (t.size() < 3 || t[0] != u'^')
        return Refuse(type, QStringLiteral("has no start and stop characters."));
    auto letter = [](QChar c) -> QChar {
        static const QString plain = QStringLiteral("ABCD");
        static const QString alternative = QStringLiteral("TN*E");
        const QChar u = c.toUpper();
        if (plain.contains(u))
            return u;
        const qsizetype i = alternative.indexOf(u);
        return i >= 0 ? plain[i] : QChar();
    };
    const QChar start = letter(t[1]);
    const QChar stop = letter(t[2]);
    if (start.isNull() || stop.isNull())
        return Refuse(type, QStringLiteral("start and stop characters must be A, B, C, D, T, N, * or E."));
    const QString data = t.mid(3);
    if (data.size() > kNoteMaximum)
        return TooLong(type, kNoteMaximum);
    return Plain(BARCODE_CODABAR, start + data + stop, p.checkDigit ? 1 : 0);
}

ZintRequest Postal(int symbology, const QString& text)
{
    ZintRequest r = Plain(symbology, text);
    r.takesBearers = false;
    r.fixedProportions = true;
    return r;
}

} // namespace

platform::Result<ZintRequest> ZintRequestFor(int type, const PreparedBarcode& p)
{
    const QString& text = p.text;
    const int check = p.checkDigit ? 1 : 0;
    switch (type) {
    case 0: return Gtin(type, text, 12, 0);
    case 1: return Gtin(type, text, 7, 0);
    case 2: return Gtin(type, text, 12, 2);
    case 3: return Gtin(type, text, 12, 5);
    case 4: return Gtin(type, text, 11, 0);
    case 5: return Gtin(type, text, 6, 0);
    case 6: return Itf(type, text, 13);
    case 7: return Itf(type, text, 5);
    case 8: return Plain(BARCODE_CODE39, text, check);
    case 9: return Plain(BARCODE_CODE128, text);
    case 10: {
        // Data in GS1 form ("[01]…" or "(01)…") becomes GS1-128 with its
        // application identifiers; anything else is drawn as Code 128.
        if (text.startsWith(u'[') || text.startsWith(u'(')) {
            ZintRequest r = Plain(BARCODE_GS1_128, text);
            r.inputMode = GS1_MODE | (text.startsWith(u'(') ? GS1PARENS_MODE : 0);
            return r;
        }
        return Plain(BARCODE_CODE128, text);
    }
    case 11: return Plain(BARCODE_C25IND, text, check);
    case 12:
        if (text.size() > kNoteMaximum)
            return TooLong(type, kNoteMaximum);
        return Plain(BARCODE_C25INTER, text, check);
    case 13:
        if (text.size() > kNoteMaximum)
            return TooLong(type, kNoteMaximum);
        return Plain(BARCODE_CODE39, text, check);
    case 14: return Plain(BARCODE_CODE128B, text);
    case 15: return Plain(BARCODE_CODE11, text, p.checkDigit ? 0 : 2);   // 0: zint's C and K digits, 2: none
    case 16:
    case 38:
    case 39: return Codabar(type, p);
    case 17: return Plain(BARCODE_MSI_PLESSEY, text, check);             // 1: mod 10
    case 18: return Plain(BARCODE_EXCODE39, text, check);
    case 19: return Gtin(type, text, 11, 2);
    case 20: return Gtin(type, text, 11, 5);
    case 21: return Gtin(type, text, 7, 2);
    case 22: return Gtin(type, text, 7, 5);
    case 23: return Gtin(type, text, 6, 2);
    case 24: return Gtin(type, text, 6, 5);
    case 25:
    case 50: return Plain(BARCODE_TELEPEN_NUM, text);
    case 26: return Plain(BARCODE_TELEPEN, text);
    case 28:
    case 29:
    case 30: return Postal(BARCODE_POSTNET, text);
    case 31:
    case 32:
    case 33: return Postal(BARCODE_FIM, QString(QChar(u'A' + (type - 31))));   // the type is the data
    case 34: return Postal(BARCODE_RM4SCC, text);
    case 36:
    case 37: return Plain(BARCODE_CODE93, text);
    case 40: return Plain(BARCODE_PLESSEY, text);
    case 41: return Plain(BARCODE_MSI_PLESSEY, text, p.checkDigit ? 3 : 0);   // 3: mod 11
    case 42: return Plain(BARCODE_MSI_PLESSEY, text, check);
    default: return Refuse(type, QStringLiteral("cannot be drawn."));
    }
}

} // namespace render
