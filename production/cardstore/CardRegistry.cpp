/*
 * Reads and writes the per-card entries of the card registry ini, plus a few values of the program
 * and designer ini files. Every method opens a fresh ProfileFile from the program home, and
 * per-card keys live in the section named after the card plus ".info". Path values beginning with
 * "." are resolved against the program directory and then looked up on disk without regard to
 * case. Serial numbers are parsed with an atol-like reader, so malformed text gives a partial
 * number or 0. Writes run inside one ProfileFile::edit callback, and failures carry the fixed
 * texts built by the helper functions below.
 */
#include "cardstore/CardRegistry.h"

#include "carddb/Schema.h"

#include "platform/core/FilePaths.h"
#include "platform/core/ProfileFile.h"
#include "settings/ProgramSettings.h"

#include <QRegularExpression>

#include <algorithm>

namespace cardstore {

namespace {

// Section that lists the registered cards under keys card1, card2, … together with their count
// NumCards.
const QString kCards = QStringLiteral("Cards");

// atol: leading blanks, an optional sign, then decimal digits up to the first
// other character; no digits give 0.
long long LeadingInteger(const QString& text)
{
    // Only spaces and tabs are skipped; any other leading character ends the number at once,
    // giving 0.
    int i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    // isDigit also accepts non-ASCII digits, whose code minus '0' would not be their value, so
    // only codes below 128 count.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        // A value is multiplied only while it is at most 1e14, so the result never exceeds 1e15 +
        // 9 in size; "-12ab" gives -12 and "x5" gives 0.
        if (value > 100000000000000LL)
            break;   // far beyond any serial; stop before overflow
        value = value * 10 + (text[i].unicode() - '0');
    }
    return negative ? -value : value;
}

} // namespace

// Used when the card's section has no usable DBQ; the section name and registry path appear as
// given.
QString MissingCardEntryText(const QString& section, const QString& registryPath)
{
    return QStringLiteral("Cannot find card.\n\nMissing card entry ") + section + QStringLiteral(" in ") + registryPath;
}

QString UnknownFormatText(const QString& cardName)
{
    return QStringLiteral("Cannot open card.\n\nCard unknown format ") + cardName + QStringLiteral(".");
}

// After the unknown-format text, for a card the designer saved in one of its
// file kinds: which kind, and how to make it a card this program opens.
QString FileKindAdvice(const QString& driver)
{
    // No advice for a driver name that names no known kind or names an Access kind, so the
    // unknown-format text then stands alone.
    const auto kind = carddb::KindFromName(driver);
    if (!kind || carddb::KindInfo(*kind).access)
        return QString();
    return QStringLiteral("\n\nThe card is kept as a %1 database (%2). Open it in the card design program and save it "
                          "as Access 95 or Access 97.")
        .arg(carddb::KindCaption(*kind), carddb::KindInfo(*kind).name);
}

QString MissingDetailsText(const QString& cardName, const QString& registryPath)
{
    return QStringLiteral("Cannot find %1 details within %2").arg(cardName, registryPath);
}

CardRegistry::CardRegistry(platform::ProgramHome home)
    : m_home(std::move(home))
{
}

// For example "Badge" gives "Badge.info"; every per-card key of both ini files is read from that
// section.
QString CardRegistry::CardSection(const QString& cardName)
{
    return cardName + QStringLiteral(".info");
}

QString CardRegistry::ResolveRegistryPath(const QString& value) const
{
    // Only the first character is dropped before joining, and the joined path is matched on disk
    // ignoring case; other values only get native separators, with no lookup.
    if (value.startsWith(QLatin1Char('.')))
        return platform::FindPathIgnoringCase(platform::JoinPath(m_home.directory(), value.mid(1)));
    return platform::ToNativePath(value);
}

platform::Result<CardDatabaseEntry> CardRegistry::ReadCardDatabaseEntry(const QString& cardName) const
{
    const platform::ProfileFile registry(m_home.cardInfoIni());
    const QString section = CardSection(cardName);
    const QString path = ReadDatabasePath(cardName);
    // An absent or empty DBQ fails here, before the Driver key is read.
    if (path.isEmpty())
        return platform::Fail(MissingCardEntryText(section, registry.path()));

    const QString driver = registry.readString(section, QStringLiteral("Driver"), QString(), 255);
    // Only the first six characters are compared, case-blind, so "Access97" and "ACCESS 95" pass,
    // while an empty or other driver fails with any advice appended.
    if (driver.left(6).compare(QLatin1String("Access"), Qt::CaseInsensitive) != 0)
        return platform::Fail(UnknownFormatText(cardName) + FileKindAdvice(driver));
    return CardDatabaseEntry{path, driver};
}

QString CardRegistry::ReadDatabasePath(const QString& cardName) const
{
    const platform::ProfileFile registry(m_home.cardInfoIni());
    QString dbq = registry.readString(CardSection(cardName), QStringLiteral("DBQ"), QString(), 255);
    // A "." value is resolved, which already looks it up ignoring case; the lookup below runs
    // again on the result, and an empty DBQ stays empty.
    if (dbq.startsWith(QLatin1Char('.')))
        dbq = ResolveRegistryPath(dbq);
    return dbq.isEmpty() ? QString() : platform::FindPathIgnoringCase(dbq);
}

platform::Result<QString> CardRegistry::ReadPhotoDirectory(const QString& cardName) const
{
    const platform::ProfileFile registry(m_home.cardInfoIni());
    QString dir = registry.readString(CardSection(cardName), QStringLiteral("PhotoDirectory"), QString(), 1023);
    if (dir.isEmpty())
        return platform::Fail(MissingDetailsText(cardName, registry.path()));
    if (dir.startsWith(QLatin1Char('.')))
        dir = ResolveRegistryPath(dir);
    // Only one trailing separator is removed: "Photos\\" becomes "Photos", but "Photos\\\\" keeps
    // one.
    if (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return platform::FindPathIgnoringCase(dir);
}

SerialCounter CardRegistry::ReadSerialCounter(const QString& cardName) const
{
    const platform::ProfileFile registry(m_home.cardInfoIni());
    const QString section = CardSection(cardName);
    SerialCounter counter;
    // A missing key reads as 1 and text without leading digits as 0; values of 0 or below are kept
    // as read.
    counter.start = LeadingInteger(registry.readString(section, QStringLiteral("Start"), QStringLiteral("1"), 19));
    counter.inc = LeadingInteger(registry.readString(section, QStringLiteral("Inc"), QStringLiteral("1"), 19));
    return counter;
}

platform::Status CardRegistry::WriteSerialCounter(const QString& cardName, const SerialCounter& counter) const
{
    platform::ProfileFile registry(m_home.cardInfoIni());
    const QString section = CardSection(cardName);
    // Both keys are written in the same edit, and the edit's status is the result.
    return registry.edit([&](platform::ProfileEdit& edit) {
        edit.writeString(section, QStringLiteral("Start"), QString::number(counter.start));
        edit.writeString(section, QStringLiteral("Inc"), QString::number(counter.inc));
    });
}

QString CardRegistry::ReadContentsCard(const QString& cardName) const
{
    const platform::ProfileFile registry(m_home.cardInfoIni());
    const QString other = registry.readString(CardSection(cardName), QStringLiteral("ContentsDB"), QString(), 255);
    // A ContentsDB value names another card whose CONTENTS records this card uses.
    return other.isEmpty() ? cardName : other;
}

QStringList CardRegistry::ListCards() const
{
    const platform::ProfileFile registry(m_home.cardInfoIni());
    // A registry without NumCards is read as having one card.
    const int count = registry.readInt(kCards, QStringLiteral("NumCards"), 1);
    // A NumCards far above the keys there are stops at the last "cardN" key.
    int last = 0;
    // Keys card1 to card999999999 in any case count; "card0" and "card01" do not, and nine digits
    // keep toInt within int range.
    static const QRegularExpression cardKey(QStringLiteral("^card([1-9][0-9]{0,8})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString& key : registry.keys(kCards))
        if (const auto m = cardKey.match(key); m.hasMatch())
            last = std::max(last, m.captured(1).toInt());
    QStringList names;
    // With NumCards 50 and keys card1 to card3, only three keys are read; with NumCards 2 and keys
    // up to card5, only two.
    for (int i = 1; i <= std::min(count, last); ++i) {
        const QString name = registry.readString(kCards, QStringLiteral("card%1").arg(i), QString(), 127);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool CardRegistry::IsRegistered(const QString& cardName) const
{
    const platform::ProfileFile registry(m_home.cardInfoIni());
    // The raw DBQ is tested without resolving it, so a DBQ naming a file that does not exist still
    // counts as registered.
    return !registry.readString(CardSection(cardName), QStringLiteral("DBQ")).isEmpty();
}

platform::Status CardRegistry::RegisterCard(const QString& cardName, const CardRegistration& reg) const
{
    // An empty name fails before the registry file is touched.
    if (cardName.isEmpty())
        return platform::Fail(QStringLiteral("A card needs a name."));
    platform::ProfileFile registry(m_home.cardInfoIni());
    return registry.edit([&](platform::ProfileEdit& edit) {
        // A registry without NumCards has no cards yet: its first card makes it 1.
        const long long numCards = LeadingInteger(edit.readString(kCards, QStringLiteral("NumCards"), QStringLiteral("0")));
        int key = 1;
        // The first empty key wins even with later keys in use: with card1, card2 and card4 set,
        // the name goes to card3. A name already listed is not searched for and takes another key.
        while (!edit.readString(kCards, QStringLiteral("card%1").arg(key)).isEmpty())
            ++key;
        edit.writeString(kCards, QStringLiteral("card%1").arg(key), cardName);
        // A hand-edited NumCards below the key just taken would hide the new card.
        edit.writeString(kCards, QStringLiteral("NumCards"), QString::number(std::max<long long>(numCards + 1, key)));

        const QString section = CardSection(cardName);
        // DBQ and PhotoDirectory are stored in their given form, without "." resolution.
        edit.writeString(section, QStringLiteral("DBQ"), reg.dbq);
        edit.writeString(section, QStringLiteral("Driver"), reg.driver);
        edit.writeString(section, QStringLiteral("PhotoDirectory"), reg.photoDirectory);
        // An empty information text writes nothing, so any earlier Information value of the
        // section stays.
        if (!reg.information.isEmpty())
            edit.writeString(section, QStringLiteral("Information"), reg.information);
        edit.writeString(section, QStringLiteral("Import"), reg.imported ? QStringLiteral("True") : QStringLiteral("False"));
    });
}

SerialRange CardRegistry::ReadSerialRange(const QString& cardName, int range) const
{
    const platform::ProfileFile registry(m_home.cardInfoIni());
    const QString section = CardSection(cardName);
    SerialRange r;
    // The range number is appended as given, so range 2 reads SnStart2; the number is not checked
    // here.
    r.start = LeadingInteger(registry.readString(section, QStringLiteral("SnStart%1").arg(range), QStringLiteral("0"), 255));
    r.stop = LeadingInteger(registry.readString(section, QStringLiteral("SnStop%1").arg(range), QStringLiteral("0"), 255));
    r.path = registry.readString(section, QStringLiteral("SnPath%1").arg(range), QString(), 255);
    return r;
}

InterfaceSettings CardRegistry::ReadInterfaceSettings(const QString& cardName) const
{
    const platform::ProfileFile registry(m_home.cardInfoIni());
    const QString section = CardSection(cardName);
    InterfaceSettings s;
    // Without a Path key, the UNIDATA folder under the program directory is used.
    s.path = registry.readString(section, QStringLiteral("Path"), platform::JoinPath(m_home.directory(), QStringLiteral("UNIDATA")));
    s.keyId = registry.readString(section, QStringLiteral("KeyID"));
    s.copy = registry.readInt(section, QStringLiteral("Copy"), 0);
    s.active = registry.readInt(section, QStringLiteral("Active"), 0);
    s.secs = registry.readInt(section, QStringLiteral("Secs"), -1);
    s.photoImport = registry.readInt(section, QStringLiteral("PhotoImport"), 0);
    return s;
}

QString CardRegistry::ReadInformation(const QString& cardName) const
{
    return platform::ProfileFile(m_home.cardInfoIni()).readString(CardSection(cardName), QStringLiteral("Information"));
}

bool CardRegistry::ReadSpecialSectionActive(const QString& cardName) const
{
    // Reads the program ini, not the card registry, but under the same section name.
    return settings::ProgramSettings(m_home.programIni()).cardSection(CardSection(cardName)).specialSectionActive;
}

QString CardRegistry::ReadSpecialPhotoDirectory(const QString& cardName) const
{
    return settings::ProgramSettings(m_home.programIni()).cardSection(CardSection(cardName)).photoDirectory;
}

QString CardRegistry::ReadBureauUserNumber() const
{
    // Read from the designer's ini file.
    return platform::ProfileFile(m_home.designerIni())
        .readString(QStringLiteral("Bureau"), QStringLiteral("UserNum"), QStringLiteral("000"), 3);
}

QString CardRegistry::ReadTempCardText(const QString& cardName) const
{
    return platform::ProfileFile(m_home.cardInfoIni())
        .readString(CardSection(cardName), QStringLiteral("TempCardText"), QStringLiteral("temporary card"), 63);
}

int CardRegistry::ReadTempCardFontSize(const QString& cardName) const
{
    return platform::ProfileFile(m_home.cardInfoIni()).readInt(CardSection(cardName), QStringLiteral("TempCardFontSize"), 5);
}

int CardRegistry::ReadTempCardTextColor(const QString& cardName) const
{
    return platform::ProfileFile(m_home.cardInfoIni())
        .readInt(CardSection(cardName), QStringLiteral("TempCardTextColor"), 16750383);
}

} // namespace cardstore
