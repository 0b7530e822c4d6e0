/*
 * Checks how layout text becomes a PageLayout of nine integers, how millimetre lengths convert to
 * thousandths of an inch, the fixed list of paper type keys, and how applying a paper type writes
 * the layout in force to the program ini file, where it is read back. Fields flattens a layout
 * into an array, so a whole layout compares in one EXPECT_EQ and prints on failure.
 */
#include "printing/LayoutSettings.h"

#include "cardstore/CardRegistry.h"
#include "platform/core/ProfileFile.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using render::PageLayout;

std::array<int, 9> Fields(const PageLayout& l)
{
    // The last field is rows times columns, as the cases show: 4 rows by 2 columns gives 8.
    return {l.left, l.top, l.horizontalGap, l.verticalGap, l.cardWidth, l.cardHeight, l.rows, l.columns, l.cardsPerPage};
}

TEST(LayoutSettings, ParsesLayoutTexts)
{
    using F = std::array<int, 9>;
    // What an invalid text parses to: every length 0 and every count 1, which is also what the
    // all-zero valid text gives.
    const F zeros{0, 0, 0, 0, 0, 0, 1, 1, 1};
    const struct {
        const char* text;
        bool valid;
        F fields;
    } cases[] = {
        {"10,15,5,5,54,86,4,2", true, {10, 15, 5, 5, 54, 86, 4, 2, 8}},
        {" 10, 15,+5,5,54,86,4,2 trailing", true, {10, 15, 5, 5, 54, 86, 4, 2, 8}},   // blanks before numbers, junk after
        {"-3,0,0,0,54,86,1,1", true, {-3, 0, 0, 0, 54, 86, 1, 1, 1}},
        {"1,2,3,4,5,6,0,3", true, {1, 2, 3, 4, 5, 6, 1, 3, 3}},                       // rows 0 → 1
        {"1,2,3,4,5,6,-2,-1", true, {1, 2, 3, 4, 5, 6, 1, 1, 1}},                     // negative counts → 1
        {"0,0,0,0,0,0,0,0", true, zeros},
        {"10 ,15,5,5,54,86,4,2", false, zeros},   // a blank before a comma ends the scan
        {"10,15,5,5,54,86,4", false, zeros},      // seven numbers
        {"10;15;5;5;54;86;4;2", false, zeros},
        {"", false, zeros},
    };
    // ParsePageLayout always returns a layout, even for invalid text, so validity is checked
    // separately with IsLayoutText.
    for (const auto& c : cases) {
        EXPECT_EQ(Fields(printing::ParsePageLayout(QString::fromLatin1(c.text))), c.fields) << c.text;
        EXPECT_EQ(printing::IsLayoutText(QString::fromLatin1(c.text)), c.valid) << c.text;
    }
}

TEST(LayoutSettings, LengthsTakeThousandthsOfAnInchWithTheFractionDropped)
{
    // Lengths are multiplied by 39.37 per millimetre, while rows, columns and cards per page pass
    // through unchanged.
    const PageLayout thou = printing::LayoutInThousandths(printing::ParsePageLayout(QStringLiteral("10,15,5,5,54,86,4,2")));
    // 10 × 39.37 = 393.7, 15 → 590.55, 5 → 196.85, 54 → 2125.98, 86 → 3385.82
    EXPECT_EQ(Fields(thou), (std::array<int, 9>{393, 590, 196, 196, 2125, 3385, 4, 2, 8}));
}

TEST(LayoutSettings, PaperTypeKeysEndAtTheFirstBlank)
{
    const QStringList keys = printing::PaperTypeKeys();
    ASSERT_EQ(keys.size(), 32);
    EXPECT_EQ(keys.first(), QStringLiteral("Seiko-Label"));
    EXPECT_EQ(keys[5], QStringLiteral("5095"));
    EXPECT_EQ(keys[30], QStringLiteral("RI"));
    EXPECT_EQ(keys.last(), QStringLiteral("Custom"));
}

TEST(LayoutSettings, ApplyingAPaperTypeMakesItTheLayoutInForce)
{
    testsupport::TempHome tmp;
    const cardstore::CardRegistry registry(tmp.home());
    platform::ProfileFile ini(tmp.home().programIni());
    ASSERT_TRUE(ini.writeString(QStringLiteral("PageLayout"), QStringLiteral("Lumo-8"), QStringLiteral("10,15,5,5,54,86,4,2")).ok());
    // Before any paper type is applied, the layout read back is the default one, with one card per
    // page.
    EXPECT_EQ(printing::ReadCurrentLayout(registry).cardsPerPage, 1);   // nothing in force yet

    const printing::AppliedLayout applied = printing::ApplyPaperType(registry, QStringLiteral("Lumo-8"));
    EXPECT_TRUE(applied.written.ok());
    EXPECT_EQ(applied.layout.cardsPerPage, 8);
    // Applying copies the paper type's layout text into the CurrentLayout key, which
    // ReadCurrentLayout then reads.
    EXPECT_EQ(ini.readString(QStringLiteral("PageLayout"), QStringLiteral("CurrentLayout")), QStringLiteral("10,15,5,5,54,86,4,2"));
    EXPECT_EQ(Fields(printing::ReadCurrentLayout(registry)), Fields(applied.layout));

    // A paper type without a layout: all zeros, one card per page.
    const printing::AppliedLayout missing = printing::ApplyPaperType(registry, QStringLiteral("5095"));
    // 5095 has no PageLayout entry in the ini, so the zero layout applies, and its zero text is
    // still written as current.
    EXPECT_EQ(Fields(missing.layout), (std::array<int, 9>{0, 0, 0, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(ini.readString(QStringLiteral("PageLayout"), QStringLiteral("CurrentLayout")), QStringLiteral("0,0,0,0,0,0,0,0"));
}

} // namespace
