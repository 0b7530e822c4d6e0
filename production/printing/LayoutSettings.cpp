/*
 * Parses the program ini's eight-number layout text into a PageLayout, accepting what a "%d,%d,…"
 * scan would. ScanInt reads one number, ScanLayout requires the eight numbers with a comma between
 * each pair, and ParsePageLayout clamps the result and derives cardsPerPage. LayoutInThousandths
 * then converts the lengths for drawing. The remaining functions list the paper types and their
 * keys, and read or apply layouts through ProgramSettings.
 */
#include "printing/LayoutSettings.h"

#include "carddb/Schema.h"
#include "cardstore/CardRegistry.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace printing {

namespace {

// Matches the characters C's isspace accepts in the C locale.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// One "%d" at pos: leading blanks, an optional sign, at least one digit.
// Values beyond the int range are held at its ends.
std::optional<int> ScanInt(const QString& text, qsizetype& pos)
{
    // The blanks skipped here are consumed even when no number follows; callers drop the whole
    // scan then.
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+')))
        negative = text[pos++] == QLatin1Char('-');
    const qsizetype digitsStart = pos;
    long long value = 0;
    while (pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
        // Capping at 2^40 keeps the accumulation from overflowing long long on long digit runs,
        // while staying beyond the int range. For example "99999999999" clamps to 2147483647.
        value = std::min<long long>(value * 10 + (text[pos].unicode() - '0'), 1LL << 40);
        ++pos;
    }
    // A lone sign or blank gives no value.
    if (pos == digitsStart)
        return std::nullopt;
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<std::array<int, 8>> ScanLayout(const QString& text)
{
    std::array<int, 8> v{};
    qsizetype pos = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) {
            // The comma must follow the previous number directly: "1, 2,…" parses but "1 ,2,…"
            // fails. Anything after the eighth number is ignored.
            if (pos >= text.size() || text[pos] != QLatin1Char(','))
                return std::nullopt;
            ++pos;
        }
        const std::optional<int> n = ScanInt(text, pos);
        if (!n)
            return std::nullopt;
        v[i] = *n;
    }
    return v;
}

} // namespace

QString EmptyLayoutText() { return QStringLiteral("0,0,0,0,0,0,0,0"); }

render::PageLayout ParsePageLayout(const QString& text)
{
    // Any failed scan gives all zeros, which makes one card per page at the origin.
    const std::array<int, 8> v = ScanLayout(text).value_or(std::array<int, 8>{});
    // Lengths beyond a 100-metre sheet are held there, so that page
    // arithmetic in thousandths of an inch stays within range.
    const auto length = [](int mm) { return std::clamp(mm, -100000, 100000); };
    render::PageLayout l;
    l.left = length(v[0]);
    l.top = length(v[1]);
    l.horizontalGap = length(v[2]);
    l.verticalGap = length(v[3]);
    l.cardWidth = length(v[4]);
    l.cardHeight = length(v[5]);
    // Negative counts would put cards before the first position; they count
    // as one, as 0 does.
    l.rows = std::max(v[6], 1);
    l.columns = std::max(v[7], 1);
    // At most one card per thousandth of an inch of a very large sheet is
    // still far below the int range; hold absurd counts there.
    l.cardsPerPage = static_cast<int>(std::min<long long>(static_cast<long long>(l.rows) * l.columns,
                                                          std::numeric_limits<int>::max()));
    return l;
}

bool IsLayoutText(const QString& text) { return ScanLayout(text).has_value(); }

render::PageLayout LayoutInThousandths(const render::PageLayout& mm)
{
    // Counts and cardsPerPage are copied unchanged; only the six lengths are converted. For
    // example 10 mm becomes 393.
    render::PageLayout l = mm;
    l.left = carddb::MmToThou(mm.left);
    l.top = carddb::MmToThou(mm.top);
    l.horizontalGap = carddb::MmToThou(mm.horizontalGap);
    l.verticalGap = carddb::MmToThou(mm.verticalGap);
    l.cardWidth = carddb::MmToThou(mm.cardWidth);
    l.cardHeight = carddb::MmToThou(mm.cardHeight);
    return l;
}

const QStringList& PaperTypes()
{
    // Built once on first use; every caller shares the same list and its order.
    static const QStringList types{
        QStringLiteral("Seiko-Label"),         QStringLiteral("Lumo-4"),
        QStringLiteral("Lumo-8"),              QStringLiteral("Snapvale"),
        QStringLiteral("Postcard"),            QStringLiteral("5095 2.3x3.3 Badge"),
        QStringLiteral("5162 1.3x4 Address"),  QStringLiteral("5163 2x4 Shipping"),
        QStringLiteral("5164 3.3x4 Shipping"), QStringLiteral("5198 1.6x3.5 Audio"),
        QStringLiteral("5262 1.3x4 Address"),  QStringLiteral("5293 1.625 Round"),
        QStringLiteral("5294 2.5 Round"),      QStringLiteral("5295 3.3 Round"),
        QStringLiteral("5371 2x3.5 Buscr"),    QStringLiteral("5383 2.17x3.5 Name"),
        QStringLiteral("5384 3x4 Name Tag"),   QStringLiteral("5385 2.17x4 Rot.Ind"),
        QStringLiteral("5386 3x5 Rot.Index"),  QStringLiteral("5388 3x5 IndexCard"),
        QStringLiteral("5389 4x6 IndexPost"),  QStringLiteral("5390 2.17x3.5 Name"),
        QStringLiteral("5391 2.17x3.5 Name"),  QStringLiteral("5392 3x4 Name Tag"),
        QStringLiteral("5395 2.3x3.3 Badge"),  QStringLiteral("5662 1.3x4.25 Clear"),
        QStringLiteral("5663 2x4.25 Clear"),   QStringLiteral("5664 3.3x4.2 Address"),
        QStringLiteral("5883 2.17x3.5 Name"),  QStringLiteral("5895 2.3x3.3 Badge"),
        QStringLiteral("RI 213 5 Rdy Indx"),   QStringLiteral("Custom"),
    };
    return types;
}

QString PaperTypeKey(const QString& paperType)
{
    // "5095 2.3x3.3 Badge" gives "5095"; "Custom", which has no blank, stays whole.
    const qsizetype blank = paperType.indexOf(QLatin1Char(' '));
    return blank < 0 ? paperType : paperType.left(blank);
}

QStringList PaperTypeKeys()
{
    QStringList keys;
    for (const QString& type : PaperTypes())
        keys << PaperTypeKey(type);
    return keys;
}

render::PageLayout ReadCurrentLayout(const cardstore::CardRegistry& registry)
{
    // The ini is read afresh on every call, so a just-applied paper type is seen.
    return ParsePageLayout(settings::ProgramSettings(registry.home().programIni()).currentLayout());
}

QString ReadPaperTypeText(const cardstore::CardRegistry& registry, const QString& key)
{
    return settings::ProgramSettings(registry.home().programIni()).paperTypeLayout(key);
}

AppliedLayout ApplyPaperType(const cardstore::CardRegistry& registry, const QString& key)
{
    const QString text = ReadPaperTypeText(registry, key);
    settings::ProgramSettings ini(registry.home().programIni());
    // The text is parsed from what was read, so the layout comes back even when writeCurrentLayout
    // fails.
    return AppliedLayout{ParsePageLayout(text), ini.writeCurrentLayout(text)};
}

} // namespace printing
