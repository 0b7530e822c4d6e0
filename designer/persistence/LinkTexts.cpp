/*
 * Turns design properties into the text and flag values kept in OBJECTS rows, and parses them
 * back. Writers turn object names into row indexes through a RowLookup, and parsers take a
 * callback that maps a letter and an index back to a name. Stripe, chip, multi-link and colour
 * texts each have a writer and a matching parser, so a stored value can be read back into the same
 * settings.
 */
#include "persistence/LinkTexts.h"

#include <QStringList>

namespace persistence {

using namespace editor;

// Any angle other than 90, 180 or 270 gives no rotation flag.
carddb::ObjectFlags RotationCode(int degrees)
{
    switch (degrees) {
    case 90: return carddb::ObjectFlag::Rotate90;
    case 180: return carddb::ObjectFlag::Rotate180;
    case 270: return carddb::ObjectFlag::Rotate270;
    default: return {};
    }
}

// The highest band is checked first. For example, 66 gives 180 degrees with remainder 2, and 20
// gives 270 with remainder 4. Flags of 7 or less mean no rotation.
int RotationFromFlag(int flag, int* remainder)
{
    int degrees = 0;
    if (flag > 63) {
        degrees = 180;
        flag -= 64;
    } else if (flag > 15) {
        degrees = 270;
        flag -= 16;
    } else if (flag > 7) {
        degrees = 90;
        flag -= 8;
    }
    if (remainder)
        *remainder = flag;
    return degrees;
}

QString StripeText(const StripeProps& stripe, const RowLookup& lookup)
{
    QStringList items;
    // Each of the three tracks starts with its own T marker, even when it has no parts. For
    // example, coercivity 1 with track 1 holding S and U gives "H:T1,S1,U3,T2,T3".
    for (int t = 0; t < 3; ++t) {
        items << QStringLiteral("T%1").arg(t + 1);
        for (const auto& part : stripe.tracks[size_t(t)]) {
            const QString& code = part.code;
            if (code == QLatin1String("S"))
                items << QStringLiteral("S1");
            else if (code.size() == 2 && code[0] == QLatin1Char('s'))
                items << code;
            else if (code == QLatin1String("U") || code == QLatin1String("E") || code == QLatin1String("L")) {
                const auto index = lookup(code[0], part.text);
                // A U, E or L part whose name the lookup cannot find is written as the bare
                // letter. An unknown code becomes "X0".
                items << (index ? code + QString::number(*index) : code);
            } else
                items << QStringLiteral("X0");
        }
    }
    return (stripe.coercivity == 1 ? QStringLiteral("H:") : QStringLiteral("L:")) + items.join(QLatin1Char(','));
}

namespace {
ObjectKind KindOfLetter(QChar letter)
{
    return letter == QLatin1Char('E') ? ObjectKind::Date
        : letter == QLatin1Char('L')  ? ObjectKind::Label
                                      : ObjectKind::User;
}
} // namespace

StripeProps ParseStripeText(const QString& text, const std::function<QString(QChar, int)>& textForIndex,
                            const DesignModel& model)
{
    StripeProps s;
    s.coercivity = text.startsWith(QLatin1Char('H')) ? 1 : 0;
    int track = 0, part = 0;
    bool started = false;
    // The first two characters, the coercivity prefix, are skipped. SkipEmptyParts guarantees that
    // entry[0] exists.
    for (const QString& entry : text.mid(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QChar c = entry[0];
        if (c == QLatin1Char('T')) {
            // The first T selects track 0, and each later T moves on to the next track with the
            // part count reset.
            track = started ? track + 1 : 0;
            started = true;
            part = 0;
            continue;
        }
        // Parts past the third in a track, or tracks past the third, are counted but not stored.
        if (track > 2 || part > 2) {
            ++part;
            continue;
        }
        StripePart& p = s.tracks[size_t(track)][size_t(part)];
        if (c == QLatin1Char('S')) {
            p = {QStringLiteral("S"), QStringLiteral("Serial No.(8)"), 1};
        } else if (c == QLatin1Char('s')) {
            const QChar digit = entry.back();
            p = {QStringLiteral("s") + digit, QStringLiteral("Serial No.(%1)").arg(digit), 1};
        } else if (c == QLatin1Char('U') || c == QLatin1Char('E') || c == QLatin1Char('L')) {
            p.code = QString(c);
            p.text = textForIndex(c, entry.mid(1).toInt());
            // findByName returning 0 means no object was found, and the part keeps its default
            // index.
            if (int index = model.findByName(KindOfLetter(c), p.text))
                p.index = index;
        }
        // An unrecognised letter still takes a part slot, which is left at its defaults.
        ++part;
    }
    return s;
}

QString ChipText(const ChipSettings& chip)
{
    // The name, template, ID and group links fill %1–%4, the directory %5 and the two text lengths
    // %6 and %7. The final two-argument arg fills %8 and %9 with the ID and group texts.
    return QStringLiteral("^NAME^%1^TEMPLATE^%2^ID^%3^GROUP^%4^DIR%5^ID_SIZE^%6^GROUP_SIZE^%7^ID_TEXT^%8^GROUP_TEXT^%9^")
        .arg(chip.nameLink)
        .arg(chip.templateLink)
        .arg(chip.idLink)
        .arg(chip.groupLink)
        .arg(chip.directory)
        .arg(chip.idText.size())
        .arg(chip.groupText.size())
        .arg(chip.idText, chip.groupText);
}

namespace {
QString Between(const QString& text, const QString& from, const QString& to)
{
    const int start = text.indexOf(from);
    if (start < 0)
        return {};
    const int begin = start + int(from.size());
    const int end = text.indexOf(to, begin);
    return end < 0 ? QString() : text.mid(begin, end - begin);
}
} // namespace

ChipSettings ParseChipText(const QString& text)
{
    ChipSettings c;
    // Between returns an empty string when a marker is missing, so a missing link parses as 0.
    c.nameLink = Between(text, QStringLiteral("^NAME^"), QStringLiteral("^TEMPLATE^")).toInt();
    c.templateLink = Between(text, QStringLiteral("^TEMPLATE^"), QStringLiteral("^ID^")).toInt();
    c.idLink = Between(text, QStringLiteral("^ID^"), QStringLiteral("^GROUP^")).toInt();
    c.groupLink = Between(text, QStringLiteral("^GROUP^"), QStringLiteral("^DIR")).toInt();
    c.directory = Between(text, QStringLiteral("^DIR"), QStringLiteral("^ID_SIZE^"));
    c.idText = Between(text, QStringLiteral("^ID_TEXT^"), QStringLiteral("^GROUP_TEXT^"));
    const int group = text.indexOf(QStringLiteral("^GROUP_TEXT^"));
    if (group >= 0)
        c.groupText = text.mid(group + 12).chopped(text.endsWith(QLatin1Char('^')) ? 1 : 0);
    return c;
}

QString MultiLinkList(const std::array<QString, 3>& elements, const RowLookup& lookup)
{
    QStringList entries;
    for (const QString& e : elements) {
        // An element that is empty, unknown or not found by the lookup is written as "x0". For
        // example, {"u:Name","s:3",""} with Name at row 2 gives "B:u2,s3,x0".
        QString entry = QStringLiteral("x0");
        if (e.startsWith(QLatin1String("l:")) || e.startsWith(QLatin1String("u:"))) {
            const QChar letter = e.startsWith(QLatin1Char('l')) ? QLatin1Char('L') : QLatin1Char('U');
            if (const auto index = lookup(letter, e.mid(2)))
                entry = e.left(1) + QString::number(*index);
        } else if (e.startsWith(QLatin1String("s:")) && e.size() > 2) {
            entry = QStringLiteral("s") + e.back();
        }
        entries << entry;
    }
    return QStringLiteral("B:") + entries.join(QLatin1Char(','));
}

std::array<QString, 3> ParseMultiLinkList(const QString& list, const std::function<QString(QChar, int)>& nameForIndex)
{
    std::array<QString, 3> elements{};
    const QStringList entries = list.mid(2).split(QLatin1Char(','));
    // Only the first three entries are read. Letters are compared in lower case, and x or any
    // other letter leaves the element empty.
    for (int i = 0; i < 3 && i < entries.size(); ++i) {
        const QString& e = entries[i];
        if (e.isEmpty())
            continue;
        const QChar c = e[0].toLower();
        if (c == QLatin1Char('u'))
            elements[size_t(i)] = QStringLiteral("u:") + nameForIndex(QLatin1Char('U'), e.mid(1).toInt());
        else if (c == QLatin1Char('l'))
            elements[size_t(i)] = QStringLiteral("l:") + nameForIndex(QLatin1Char('L'), e.mid(1).toInt());
        else if (c == QLatin1Char('s'))
            elements[size_t(i)] = QStringLiteral("s:") + e.back();
    }
    return elements;
}

QString ColourPairsText(const std::array<ColourPair, 10>& pairs)
{
    QString text;
    for (const auto& p : pairs)
        text += QStringLiteral("\"%1\",\"%2\",").arg(p.colour).arg(p.text);
    return text;
}

std::array<ColourPair, 10> ParseColourPairs(const QString& text)
{
    QStringList quoted;
    for (int i = text.indexOf(QLatin1Char('"')); i >= 0;) {
        const int end = text.indexOf(QLatin1Char('"'), i + 1);
        if (end < 0)
            break;
        quoted << text.mid(i + 1, end - i - 1);
        i = text.indexOf(QLatin1Char('"'), end + 1);
    }
    std::array<ColourPair, 10> pairs{};
    // Quoted strings are taken two at a time. Pairs with no matching strings keep their default
    // values, and a colour that is not a number becomes 0.
    for (int k = 0; k < 10 && 2 * k + 1 < quoted.size(); ++k)
        pairs[size_t(k)] = {quoted[2 * k].toInt(), quoted[2 * k + 1]};
    return pairs;
}

} // namespace persistence
