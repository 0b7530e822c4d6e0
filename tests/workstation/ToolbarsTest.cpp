/*
 * Checks how settings map to toolbars. Table-driven cases fix the simple screen's choice on print
 * mode, shutter and bureau, and the advanced screen's choice on last-photo, bureau and chip. Each
 * screen's toolbar list and the button layout of several toolbar specs are then compared with
 * fixed expectations.
 */
#include "workstation/Toolbars.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace workstation;

namespace {

TEST(ToolbarChoice, SimpleScreenToolbarFollowsSaveModeShutterAndBureau)
{
    struct Case {
        int basicPrintMode, shutter, bureau;
        Toolbar want;
    };
    const Case cases[] = {
        {0, 0, 0, Toolbar::SimpleS1}, {0, 1, 0, Toolbar::SimpleS2}, {1, 0, 0, Toolbar::SimpleS3},
        {1, 1, 0, Toolbar::SimpleS4}, {0, 0, 1, Toolbar::SimpleS5}, {0, 1, 1, Toolbar::SimpleS6},
        // Save only never takes the bureau pictures; any non-zero value counts.
        {1, 1, 1, Toolbar::SimpleS4}, {2, 5, 0, Toolbar::SimpleS4}, {0, 1, 2, Toolbar::SimpleS2},
    };
    for (const Case& c : cases) {
        // Last-photo and chip stay false, so only the three simple-screen inputs vary; the
        // streamed values identify a failing case.
        const ToolbarSettings s{c.basicPrintMode, c.shutter, c.bureau, false, false};
        EXPECT_EQ(ChooseSimpleToolbar(s), c.want) << c.basicPrintMode << c.shutter << c.bureau;
    }
}

TEST(ToolbarChoice, AdvancedScreenToolbarFollowsLastPhotoBureauAndChip)
{
    struct Case {
        bool lastPhoto;
        int bureau;
        bool chip;
        Toolbar want;
    };
    const Case cases[] = {
        {false, 0, false, Toolbar::AdvancedA1}, {false, 0, true, Toolbar::AdvancedA2},
        {false, 1, true, Toolbar::AdvancedA3},  {true, 0, false, Toolbar::AdvancedA4},
        {true, 0, true, Toolbar::AdvancedA5},   {true, 1, false, Toolbar::AdvancedA6},
    };
    for (const Case& c : cases) {
        // Print mode and shutter are held at 0 and 1, so only last-photo, bureau and chip vary
        // across cases.
        const ToolbarSettings s{0, 1, c.bureau, c.lastPhoto, c.chip};
        EXPECT_EQ(ChooseAdvancedToolbar(s), c.want) << c.lastPhoto << c.bureau << c.chip;
    }
}

TEST(ToolbarChoice, ScreensShowTheirOwnToolbars)
{
    // Default-constructed settings; the expected SimpleS2 and AdvancedA1 are the table results for
    // print mode 0, shutter 1, bureau 0, last-photo false and chip false, so the defaults must
    // produce those values.
    const ToolbarSettings s;
    EXPECT_EQ(ToolbarsOf(Screen::Simple, s), (std::vector<Toolbar>{Toolbar::SimpleS2, Toolbar::SideBarA}));
    EXPECT_EQ(ToolbarsOf(Screen::Advanced, s), (std::vector<Toolbar>{Toolbar::AdvancedA1, Toolbar::SideBarB}));
    EXPECT_EQ(ToolbarsOf(Screen::Database, s), std::vector<Toolbar>{Toolbar::Database});
    EXPECT_EQ(ToolbarsOf(Screen::CardPreview, s), std::vector<Toolbar>{Toolbar::RecordNavigation});
    EXPECT_EQ(ToolbarsOf(Screen::Interface, s), std::vector<Toolbar>{Toolbar::Interface});
    EXPECT_TRUE(ToolbarsOf(Screen::PhotoPreview, s).empty());
    EXPECT_TRUE(ToolbarsOf(Screen::Outbox, s).empty());
}

TEST(ToolbarTable, ButtonsAndSeparatorsAsLaidOut)
{
    // Keeps only entries that are not Command::None, so comparisons see real buttons and ignore
    // the placeholder slots.
    const auto buttons = [](Toolbar t) {
        std::vector<Command> b;
        for (Command c : SpecOf(t).buttons)
            if (c != Command::None)
                b.push_back(c);
        return b;
    };
    const auto& s1 = SpecOf(Toolbar::SimpleS1).buttons;
    // SimpleS1 has 29 slots, 26 of them None, which leaves 3 buttons; slot 14 holds Text.
    EXPECT_EQ(s1.size(), 29u);
    EXPECT_EQ(std::count(s1.begin(), s1.end(), Command::None), 26);
    EXPECT_EQ(s1[14], Command::Text);
    EXPECT_EQ(buttons(Toolbar::SimpleS4), (std::vector<Command>{Command::TakePicture, Command::Text, Command::Save}));
    const auto a2 = buttons(Toolbar::AdvancedA2);
    ASSERT_EQ(a2.size(), 8u);
    EXPECT_EQ(a2[6], Command::EncodeSmartCard);
    EXPECT_EQ(a2[7], Command::NewCard);
    EXPECT_EQ(buttons(Toolbar::SideBarB),
              (std::vector<Command>{Command::Session, Command::Simple, Command::DataInterface, Command::Exit}));
    EXPECT_EQ(SpecOf(Toolbar::RecordNavigation).edge, DockEdge::Right);
    EXPECT_EQ(SpecOf(Toolbar::SideBarA).size, ButtonSize::Side);
    EXPECT_EQ(SpecOf(Toolbar::AdvancedA6).pictures, PictureSet::LastPhoto);
    EXPECT_EQ(buttons(Toolbar::Inbox).size(), 8u);
}

} // namespace
