/*
 * Exercises the lite options page against a session loaded from an ini with three paper types of
 * one, four and eight cards per page, and three F3 macros. The page keeps edits in its own fields
 * until apply(). apply() writes them to the settings, print placement, serial counter and function
 * keys. The tests check macro switching by key and modifier, clamping of the card position, what
 * OK stores, and the values the page opens with.
 */
#include "tests/workstation/SessionFixture.h"

#include "printing/LayoutSettings.h"
#include "workstation/LiteOptions.h"

using settings::KeyModifier;
using testsupport::SessionFixture;
using workstation::LiteOptions;

namespace {

// Paper types: Seiko-Label (index 0) holds one card, Lumo-4 (1) four, Lumo-8 (2) eight.
class LiteOptionsTest : public SessionFixture {
protected:
    void SetUp() override
    {
        writeProgramIni("[PageLayout]\nIndex=2\nCurrentLayout=10,15,5,5,54,86,4,2\n"
                        "Seiko-Label=0,0,0,0,54,86,1,1\nLumo-4=10,15,5,5,54,86,2,2\nLumo-8=10,15,5,5,54,86,4,2\n"
                        "[FunctionKey]\nF3=plain three\nShiftF3=shift three\nCtrlF3=ctrl three\n");
        ASSERT_TRUE(session->loadStartupState());
    }
};

TEST_F(LiteOptionsTest, MacroShownFollowsKeyAndModifierAndEditsGoToIt)
{
    LiteOptions page(*session);
    // Before any showMacro call the page shows key 1.
    EXPECT_EQ(page.shownKey(), 1);
    page.showMacro(3, KeyModifier::Ctrl);
    EXPECT_EQ(page.macroText(), QStringLiteral("ctrl three"));
    page.setMacroText(QStringLiteral("Escort"));
    // Text set while Ctrl+F3 is shown stays with that slot when the view moves to Shift+F3.
    page.showMacro(3, KeyModifier::Shift);
    EXPECT_EQ(page.macroText(), QStringLiteral("shift three"));
    page.showMacro(3, KeyModifier::None);
    EXPECT_EQ(page.macroText(), QStringLiteral("plain three"));
    // Nothing reaches the program before OK.
    EXPECT_EQ(session->functionKeys().text(KeyModifier::Ctrl, 3), QStringLiteral("ctrl three"));
    ASSERT_TRUE(page.apply().ok());
    EXPECT_EQ(session->functionKeys().text(KeyModifier::Ctrl, 3), QStringLiteral("Escort"));
    EXPECT_EQ(session->functionKeys().text(KeyModifier::Shift, 3), QStringLiteral("shift three"));
}

TEST_F(LiteOptionsTest, PositionIsKeptWithinTheCardsPerPage)
{
    LiteOptions page(*session);
    EXPECT_EQ(page.position(), 1);   // no card printed yet
    page.setPosition(6);
    EXPECT_EQ(page.position(), 6);
    // Position 6 fits eight per page; the four-card type clamps it to 4, and 0 is raised to 1.
    page.choosePaperType(1);
    EXPECT_EQ(page.position(), 4);
    EXPECT_TRUE(page.positionEditable());
    page.setPosition(0);
    EXPECT_EQ(page.position(), 1);
    page.choosePaperType(0);
    EXPECT_EQ(page.maxPosition(), 1);
    // A one-card type leaves only position 1, so the position cannot be edited.
    EXPECT_FALSE(page.positionEditable());
    page.choosePaperType(printing::PaperTypes().size() - 1);   // "Custom" has no layout key
    // With no layout key the type falls back to one card per page.
    EXPECT_EQ(page.layout().cardsPerPage, 1);
}

TEST_F(LiteOptionsTest, OkStoresTheSettingsAndTheChosenLayout)
{
    LiteOptions page(*session);
    page.singleCard = true;
    page.preview = true;
    page.saveOnly = true;
    page.choosePaperType(1);
    page.setPosition(3);
    page.increment = QStringLiteral("0");
    ASSERT_TRUE(page.apply().ok());

    const auto& ini = session->settings();
    // singleCard gives print mode 1 and OneCardPerPage, saveOnly gives basic print mode 1, and an
    // increment of "0" is raised to 1.
    EXPECT_EQ(ini.printMode(), 1);
    EXPECT_TRUE(ini.preview());
    EXPECT_EQ(ini.basicPrintMode(), 1);
    EXPECT_EQ(ini.paperTypeIndex(), 1);
    EXPECT_EQ(ini.currentLayout(), QStringLiteral("10,15,5,5,54,86,2,2"));
    const auto& print = session->print();
    EXPECT_EQ(print.placement.printMode, render::PrintMode::OneCardPerPage);
    EXPECT_EQ(print.cardsPerPage(), 4);
    // The chosen type's left margin, 10 in the ini, is stored as 393.
    EXPECT_EQ(print.placement.layout.left, 393);
    EXPECT_EQ(print.cardPosition(), 3);
    EXPECT_EQ(print.startPosition, 3);
    EXPECT_EQ(session->card().serial.inc, 1);
}

TEST_F(LiteOptionsTest, UnchangedLayoutLeavesIndexAndCurrentLayoutAlone)
{
    // Index 2 now holds different numbers. apply still keeps the old CurrentLayout because the
    // paper type was not changed on the page.
    writeProgramIni("[PageLayout]\nIndex=2\nCurrentLayout=10,15,5,5,54,86,4,2\nLumo-8=1,1,1,1,1,1,1,1\n");
    LiteOptions page(*session);
    EXPECT_EQ(page.paperType(), 2);
    ASSERT_TRUE(page.apply().ok());
    EXPECT_EQ(session->settings().currentLayout(), QStringLiteral("10,15,5,5,54,86,4,2"));
}

TEST_F(LiteOptionsTest, PageShowsTheValuesInForce)
{
    session->applySerialTexts(QStringLiteral("123456789"), QStringLiteral("3"));
    LiteOptions page(*session);
    EXPECT_EQ(page.serialStart, QStringLiteral("12345678"));   // the edit's 8 characters
    EXPECT_EQ(page.increment, QStringLiteral("3"));
    EXPECT_FALSE(page.singleCard);
    EXPECT_FALSE(page.saveOnly);
    EXPECT_EQ(page.layout().cardsPerPage, 8);
}

TEST_F(LiteOptionsTest, BadgeSelectionListsTheCardsSortedWithTheLoadedOneSelected)
{
    addCard(QStringLiteral("Zoo Pass"));
    addCard(QStringLiteral("Alpha Pass"));
    const auto choices = workstation::ListCardChoices(*session);
    EXPECT_EQ(choices.names, (QStringList{QStringLiteral("Alpha Pass"), cardstore::DefaultCardName(),
                                          QStringLiteral("Zoo Pass")}));
    // Names sort alphabetically with the default card in the middle; selected is its index, 1,
    // because it is the loaded card.
    EXPECT_EQ(choices.selected, 1);
}

} // namespace
