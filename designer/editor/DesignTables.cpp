/*
 * Implements the designer's fixed tables and unit helpers: the surface scale and card edges, the
 * card-size names, the card and label sizes, the symbologies with their check-digit modes, and the
 * save formats filtered by driver availability. Each table is built once in a function-local
 * static and returned by reference. The offered save-format list is the exception: it is filtered
 * afresh on every call.
 */
#include "editor/DesignTables.h"

#include <cmath>

namespace editor {

// Fits the card height to 340 pixels unless the width would then reach 610. For example, 85 × 53
// gives 340/53 ≈ 6.415 and a 545-pixel width, which is kept. By contrast, 150 × 50 gives 6.8 and
// 1020 pixels, so the scale becomes 609/150 = 4.06.
double SurfaceScale(double widthMm, double heightMm)
{
    // A zero or negative dimension gives a scale of 1 instead of dividing by it.
    if (heightMm <= 0 || widthMm <= 0)
        return 1;
    double s = 340.0 / heightMm;
    if (std::lround(widthMm * s) >= 610)
        s = 609.0 / widthMm;
    return s;
}

// Rounds to the nearest pixel: scale 6.415 and 85 mm give 545.3 + 31, which rounds to 576.
int CardRightEdge(double scale, double widthMm) { return int(std::lround(scale * widthMm + CardOriginX)); }
int CardBottomEdge(double scale, double heightMm) { return int(std::lround(scale * heightMm + CardOriginX)); }

// User, and any value outside the enumerators, gives "user".
QString CardSizeKindString(CardSizeKind kind)
{
    switch (kind) {
    case CardSizeKind::Credit: return QStringLiteral("credit");
    case CardSizeKind::Business: return QStringLiteral("business");
    case CardSizeKind::Pvc: return QStringLiteral("pvc");
    case CardSizeKind::Avery: return QStringLiteral("avery");
    case CardSizeKind::User: break;
    }
    return QStringLiteral("user");
}

// Reuses CardSizeKindString so the two directions stay in step; matching is exact and
// case-sensitive.
std::optional<CardSizeKind> CardSizeKindFromString(const QString& text)
{
    for (auto k : {CardSizeKind::Credit, CardSizeKind::Business, CardSizeKind::Pvc, CardSizeKind::Avery,
                   CardSizeKind::User})
        if (CardSizeKindString(k) == text)
            return k;
    return std::nullopt;
}

const std::vector<CardSizeInfo>& FixedCardSizes()
{
    static const std::vector<CardSizeInfo> sizes{
        {CardSizeKind::Credit, QStringLiteral("Credit Card"), 85, 53},
        {CardSizeKind::Business, QStringLiteral("Business Card"), 67, 42},
        {CardSizeKind::Pvc, QStringLiteral("PVC Card"), 82, 50},
    };
    return sizes;
}

// Forty-eight entries in list order; several names share the same dimensions.
const std::vector<LabelSheet>& LabelSheets()
{
    static const std::vector<LabelSheet> sheets{
        {"5095-2.3x3.3-Badge", 86, 59}, {"5162-1.3x4-Address", 102, 34},
        {"5163-2x4-Shipping", 102, 51}, {"5164-3.3x4-Shipping", 102, 85},
        {"5198-1.6x3.5-Audio", 89, 42}, {"5262-1.3x4-Address", 102, 34},
        {"5293-1.625-Round", 41, 41}, {"5294-2.5-Round", 64, 64},
        {"5295-3.3-Round", 85, 85}, {"5371-2x3.5-Buscr", 89, 51},
        {"5383-2.17x3.5-Name", 89, 55}, {"5384-3x4-Name Tag", 102, 76},
        {"5385-2.17x4-Rot.Index", 102, 55}, {"5386-3x5-Rot.Index", 127, 76},
        {"5388-3x5-IndexCard", 127, 76}, {"5389-4x6-IndexPost", 153, 102},
        {"5390-2.17x3.5-Name", 89, 55}, {"5391-2.17x3.5-Name", 89, 55},
        {"5392-3x4-Name Tag", 102, 76}, {"5395-2.3x3.3-Badge", 86, 59},
        {"5662-1.3x4.25-Clear", 108, 33}, {"5663-2x4.25-Clear", 108, 51},
        {"5664-3.3x4.2-Address", 108, 85}, {"5883-2.17x3.5-Name", 89, 55},
        {"5895-2.3x3.3-Badge", 86, 59}, {"RI-213-5-Rdy Index", 76, 51},
        {"L7159 - Address", 64, 34}, {"L7160 - Address", 64, 38},
        {"L7161 - Address", 64, 47}, {"L7162 - Address", 99, 34},
        {"L7163 - Address", 99, 38}, {"L7164 - Address", 64, 72},
        {"L7165 - Address", 99, 68}, {"L7166 - Address/Shipping", 99, 93},
        {"L7169 - Address/Shipping", 139, 99}, {"L7173 - Address", 99, 57},
        {"L7651 - Mini Address", 38, 21}, {"L7562 - Address", 99, 34},
        {"L7563 - Address", 99, 38}, {"L7565 - Address", 99, 68},
        {"L7551 - Address", 38, 21}, {"L7363 - Fluorescent", 99, 38},
        {"L7263 - Fluorescent", 99, 38}, {"L7680 - Mini Address", 38, 21},
        {"L7690 - Mini Address", 38, 21}, {"L2160 - Address", 67, 25},
        {"L2162 - Address", 102, 34}, {"L2163 - Address/Shipping", 102, 51},
    };
    return sheets;
}

const std::vector<Symbology>& Symbologies()
{
    static const std::vector<Symbology> table = [] {
        // Fifty-one names for indexes 0 to 50; the seven empty names at 43 to 49 keep later
        // indexes aligned.
        const char* names[] = {
            "EAN13", "EAN-8", "EAN13+2", "EAN13+5", "UPC-A", "UPC-E", "ITF-14", "ITF-6", "Code 39",
            "Code 128", "EAN-128", "2 of 5", "I-2 of 5", "3 of 9", "Code B", "Code 11", "Codabar", "MSI",
            "Ext. Code 39", "UPCA+2", "UPCA+5", "EAN8+2", "EAN8+5", "UPCE+2", "UPCE+5", "Telepen numeric",
            "Telepen ASCII", "Telepen begin numeric end", "PostNet type A", "PostNet type C",
            "PostNet type C'", "FIM A", "FIM B", "FIM C", "RM4SCC", "4-State", "Code 93", "Ex Code 93",
            "Codabar Terrell", "Codabar HP", "Plessey UK", "MSI Plessey - mod 11", "MSI Plessey - mod 10",
            "", "", "", "", "", "", "", "PU-Telepen"};
        // Any index in neither list keeps CheckDigitMode::None; the two lists share no index, so
        // the order of the loops does not matter.
        const int always[] = {0, 1, 4, 5, 10, 50};
        const int choice[] = {8, 12, 16, 25, 28, 38, 39, 40, 41, 42};
        std::vector<Symbology> t;
        for (int i = 0; i <= 50; ++i)
            t.push_back({i, QString::fromLatin1(names[i]), CheckDigitMode::None});
        for (int i : always)
            t[i].mode = CheckDigitMode::Always;
        for (int i : choice)
            t[i].mode = CheckDigitMode::UserChoice;
        return t;
    }();
    return table;
}

// Fixed at compile time: exactly four families return true, so Access11, Access20 and Paradox are
// always false.
bool DriverAvailable(DriverFamily family)
{
    switch (family) {
    case DriverFamily::Access95:
    case DriverFamily::Access97:
    case DriverFamily::Dbase:
    case DriverFamily::FoxPro:
        return true;
    default:
        return false;
    }
}

namespace {
// Eleven entries, each pairing the text shown in the dialog with the stored kind.
const std::vector<SaveFormat>& AllFormats()
{
    static const std::vector<SaveFormat> formats{
        {"Access 1.1", "Access11"}, {"Access 2.0", "Access20"}, {"Access 95", "Access95"},
        {"Access 97", "Access97"}, {"dBase III", "Dbase"}, {"dBase IV", "DbaseIV"},
        {"dBase 5.0", "DbaseV"}, {"FoxPro 2", "Foxpro2"}, {"FoxPro 2.5", "Foxpro2.5"},
        {"FoxPro 2.6", "Foxpro2.6"}, {"Paradox", "Paradox"},
    };
    return formats;
}

// The first four kinds match exactly and the rest by prefix, so "DbaseIV" maps to Dbase and
// "Foxpro2.6" maps to FoxPro. Anything unmatched, "Paradox" included, falls to Paradox.
DriverFamily FamilyOf(const QString& kind)
{
    if (kind == QLatin1String("Access11")) return DriverFamily::Access11;
    if (kind == QLatin1String("Access20")) return DriverFamily::Access20;
    if (kind == QLatin1String("Access95")) return DriverFamily::Access95;
    if (kind == QLatin1String("Access97")) return DriverFamily::Access97;
    if (kind.startsWith(QLatin1String("Dbase"))) return DriverFamily::Dbase;
    if (kind.startsWith(QLatin1String("Foxpro"))) return DriverFamily::FoxPro;
    return DriverFamily::Paradox;
}
} // namespace

// Drops Paradox by name, plus any kind whose family is unavailable. With the table above, the
// first two entries fail the driver test, leaving eight formats in table order.
std::vector<SaveFormat> OfferedSaveFormats()
{
    std::vector<SaveFormat> offered;
    for (const auto& f : AllFormats())
        if (f.kind != QLatin1String("Paradox") && DriverAvailable(FamilyOf(f.kind)))
            offered.push_back(f);
    return offered;
}

// Searches the full table by exact shown text, including unavailable and Paradox entries.
QString KindForShownFormat(const QString& shown)
{
    for (const auto& f : AllFormats())
        if (f.shown == shown)
            return f.kind;
    return QStringLiteral("Access95");
}

} // namespace editor
