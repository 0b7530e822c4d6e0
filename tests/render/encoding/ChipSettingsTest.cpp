/*
 * Tests the parsing of chip settings text into four links, a directory and two code lists. Also
 * tests the helpers that use them: ParseChipList, TranslateThroughChipList, FitFourCharacters and
 * ChipEncoderKind. Read seeds a ChipState with stale values before each parse. ExpectNothingTaken
 * can then show that a malformed text resets links, directory and lists instead of leaving the old
 * ones.
 */
#include "render/encoding/ChipSettings.h"

#include <gtest/gtest.h>

using namespace render;
using cardstore::ChipListEntry;
using cardstore::ChipState;

namespace cardstore {

// EXPECT_EQ on vectors of ChipListEntry needs this equality, and PrintTo gives readable failures.
// Both sit in cardstore so argument-dependent lookup finds them.
bool operator==(const ChipListEntry& a, const ChipListEntry& b) { return a.code == b.code && a.name == b.name; }

void PrintTo(const ChipListEntry& e, std::ostream* os) { *os << e.code.toStdString() << "=" << e.name.toStdString(); }

} // namespace cardstore

namespace {

std::vector<ChipListEntry> List(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    std::vector<ChipListEntry> list;
    for (const auto& [code, name] : entries)
        list.push_back({QString::fromUtf8(code), QString::fromUtf8(name)});
    return list;
}

ChipState Read(const QString& text)
{
    ChipState chip;
    chip.links = {9, 9, 9, 9};   // proves a malformed text takes nothing
    // A stale directory and list A, which ExpectNothingTaken requires to be emptied.
    chip.directory = QStringLiteral("old");
    chip.listA = List({{"x", "y"}});
    chip.settingsText = text;
    ReadChipSettings(chip);
    return chip;
}

void ExpectNothingTaken(const ChipState& chip)
{
    EXPECT_EQ(chip.links, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(chip.directory.isEmpty());
    EXPECT_TRUE(chip.listA.empty());
    EXPECT_TRUE(chip.listB.empty());
}

} // namespace

TEST(ChipSettingsTest, DesignerTextGivesLinksDirectoryAndLists)
{
    const ChipState chip = Read(QStringLiteral("^NAME^2^TEMPLATE^3^ID^4^GROUP^5^DIRC:\\Chip data^ID_SIZE^21^GROUP_SIZE^"
                                               "10^ID_TEXT^07=Visitor;12=Staff^GROUP_TEXT^G12=Guests^"));
    // Name, Template, ID, Group → chip links 1, 3, 4, 2.
    EXPECT_EQ(chip.links, (std::array<int, 4>{2, 5, 3, 4}));
    // The directory is everything between DIR and the next caret, with no caret after DIR itself.
    EXPECT_EQ(chip.directory, QStringLiteral("C:\\Chip data"));
    EXPECT_EQ(chip.listA, List({{"07", "Visitor"}, {"12", "Staff"}}));
    EXPECT_EQ(chip.listB, List({{"G12", "Guests"}}));

    // Unset links, empty directory and texts.
    const ChipState bare = Read(QStringLiteral(
        "^NAME^0^TEMPLATE^^ID^0^GROUP^0^DIR^ID_SIZE^0^GROUP_SIZE^0^ID_TEXT^^GROUP_TEXT^^"));
    ExpectNothingTaken(bare);

    // A list text that cannot be read empties only its own list.
    const ChipState badList = Read(QStringLiteral(
        "^NAME^2^TEMPLATE^0^ID^0^GROUP^3^DIRd^ID_SIZE^7^GROUP_SIZE^6^ID_TEXT^Visitor^GROUP_TEXT^G5=Day^"));
    // Name 2 and Group 3 land in the first two slots. ID_TEXT "Visitor" has no '=', which empties
    // list A while GROUP_TEXT still parses.
    EXPECT_EQ(badList.links, (std::array<int, 4>{2, 3, 0, 0}));
    EXPECT_EQ(badList.directory, QStringLiteral("d"));
    EXPECT_TRUE(badList.listA.empty());
    EXPECT_EQ(badList.listB, List({{"G5", "Day"}}));
}

TEST(ChipSettingsTest, MalformedTextTakesNothing)
{
    // Each text must fail as a whole. The causes are: empty, truncated, no final caret, no GROUP
    // key, keys out of order, a link that is not a number, negative, 64, beyond int range, or text
    // before the first caret.
    const char* const texts[] = {
        "",
        "^NAME^settings",
        "^NAME^2^TEMPLATE^3^ID^4^GROUP^5^DIRd^ID_SIZE^0^GROUP_SIZE^0^ID_TEXT^^GROUP_TEXT^",   // no final "^"
        "^NAME^2^TEMPLATE^3^ID^4^DIRd^ID_SIZE^0^GROUP_SIZE^0^ID_TEXT^^GROUP_TEXT^^",          // no "^GROUP^"
        "^TEMPLATE^3^NAME^2^ID^4^GROUP^5^DIRd^ID_SIZE^0^GROUP_SIZE^0^ID_TEXT^^GROUP_TEXT^^",  // order
        "^NAME^x^TEMPLATE^3^ID^4^GROUP^5^DIRd^ID_SIZE^0^GROUP_SIZE^0^ID_TEXT^^GROUP_TEXT^^",
        "^NAME^-2^TEMPLATE^3^ID^4^GROUP^5^DIRd^ID_SIZE^0^GROUP_SIZE^0^ID_TEXT^^GROUP_TEXT^^",
        "^NAME^64^TEMPLATE^3^ID^4^GROUP^5^DIRd^ID_SIZE^0^GROUP_SIZE^0^ID_TEXT^^GROUP_TEXT^^",
        "^NAME^99999999999^TEMPLATE^3^ID^4^GROUP^5^DIRd^ID_SIZE^0^GROUP_SIZE^0^ID_TEXT^^GROUP_TEXT^^",
        "x^NAME^2^TEMPLATE^3^ID^4^GROUP^5^DIRd^ID_SIZE^0^GROUP_SIZE^0^ID_TEXT^^GROUP_TEXT^^",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ExpectNothingTaken(Read(QString::fromLatin1(text)));
    }
}

TEST(ChipSettingsTest, ListFormat)
{
    // Entries split on ';' and empty or blank entries are skipped. Spaces around code and name are
    // trimmed. The name runs from the first '=' to the end, so "a=b=c" keeps "b=c", and an empty
    // code is kept.
    EXPECT_EQ(ParseChipList(QStringLiteral(" 07 = Visitor ;;12=Staff; ;a=b=c;=Empty code;")),
              List({{"07", "Visitor"}, {"12", "Staff"}, {"a", "b=c"}, {"", "Empty code"}}));
    // Empty text gives an empty list, while one entry without '=' makes the whole list fail.
    EXPECT_EQ(ParseChipList(QString()), List({}));
    EXPECT_FALSE(ParseChipList(QStringLiteral("07=Visitor;Staff")).has_value());

    QStringList entries;
    for (int i = 0; i < 64; ++i)
        entries << QStringLiteral("%1=Name %1").arg(i);
    // 64 entries are accepted; a 65th makes the whole list fail.
    EXPECT_EQ(ParseChipList(entries.join(QLatin1Char(';'))).value().size(), 64u);
    entries << QStringLiteral("64=Name 64");
    EXPECT_FALSE(ParseChipList(entries.join(QLatin1Char(';'))).has_value());
}

TEST(ChipSettingsTest, TranslationTakesTheFirstNameMatchingWithoutCase)
{
    const auto list = List({{"07", "Visitor"}, {"08", "VISITOR"}, {"12", "Staff"}});
    // Matching ignores case and takes the first hit, so "visitor" gives "07" even though "VISITOR"
    // maps to "08".
    EXPECT_EQ(TranslateThroughChipList(QStringLiteral("visitor"), list), QStringLiteral("07"));
    EXPECT_EQ(TranslateThroughChipList(QStringLiteral("Staff"), list), QStringLiteral("12"));
    EXPECT_EQ(TranslateThroughChipList(QStringLiteral("Contractor"), list), QStringLiteral("Contractor"));
    // Nothing is trimmed, so a trailing space misses. The input comes back unchanged, as for any
    // name not in the list or an empty list.
    EXPECT_EQ(TranslateThroughChipList(QStringLiteral("Staff "), list), QStringLiteral("Staff "));
    EXPECT_EQ(TranslateThroughChipList(QStringLiteral("Staff"), {}), QStringLiteral("Staff"));
}

TEST(ChipSettingsTest, GroupCodesFitFourCharacters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"G12", "0012"}, {"G1234", "1234"}, {"G1", "0001"}, {"G5", "0005"},
        {"", "0000"},    {"G", "0000"},     {"G12345", "12345"},
    };
    for (const auto& [text, fitted] : cases)
        EXPECT_EQ(FitFourCharacters(QString::fromLatin1(text)), QString::fromLatin1(fitted)) << text;
}

TEST(ChipSettingsTest, EncoderKindFollowsTheChipSettings)
{
    // Kind 1 when the settings text parses, 2 when it is empty or malformed. The second check
    // shows 0 whenever present is false, whatever the text.
    const std::pair<const char*, int> cases[] = {
        {"^NAME^2^TEMPLATE^^ID^3^GROUP^^DIR^ID_SIZE^^GROUP_SIZE^^ID_TEXT^07=Visitor^GROUP_TEXT^^", 1},
        {"", 2},
        {"^NAME^x^TEMPLATE^", 2},
    };
    for (const auto& [text, kind] : cases) {
        cardstore::ChipState chip;
        chip.present = true;
        chip.settingsText = QString::fromLatin1(text);
        EXPECT_EQ(ChipEncoderKind(chip), kind) << text;
        chip.present = false;
        EXPECT_EQ(ChipEncoderKind(chip), 0) << text;
    }
}
