/*
 * Tests the screen navigator against a fake host that records each view made and each toolbar set,
 * and can refuse the next view. The navigator keeps the screen asked for apart from the command
 * whose view exists. A refused view keeps the old command, and bureau boxes change only the
 * screen. Previews remember where they came from and block closing. Toolbars are chosen again from
 * the host settings on each switch or options refresh.
 */
#include "workstation/ScreenNavigator.h"

#include <gtest/gtest.h>

using namespace workstation;

namespace {

// Records the views made and the toolbars shown.
class FakeHost : public ScreenHost {
public:
    std::vector<Screen> made;
    std::vector<Toolbar> toolbars;
    bool failNext = false;
    ToolbarSettings settings;

    bool replaceView(Screen screen) override
    {
        // Refuses exactly one view, then resets so the next try succeeds.
        if (failNext) {
            failNext = false;
            return false;
        }
        made.push_back(screen);
        return true;
    }
    void showToolbars(const std::vector<Toolbar>& shown) override { toolbars = shown; }
    ToolbarSettings toolbarSettings() const override { return settings; }
};

class ScreenNavigatorTest : public ::testing::Test {
protected:
    FakeHost host;
    ScreenNavigator nav{host};
};

TEST_F(ScreenNavigatorTest, ShownScreenIsNotMadeAgain)
{
    nav.switchScreen(Screen::Simple);
    nav.switchScreen(Screen::Simple);
    EXPECT_EQ(host.made, std::vector<Screen>{Screen::Simple});
    EXPECT_EQ(nav.currentCommand(), Command::Simple);
    // The toolbar choice is read again all the same.
    host.settings.basicPrintMode = 1;
    nav.switchScreen(Screen::Simple);
    // With basicPrintMode 1 alone the first toolbar is SimpleS4; the options test gets SimpleS3
    // once shutterMode is also 0.
    EXPECT_EQ(host.toolbars.front(), Toolbar::SimpleS4);
}

TEST_F(ScreenNavigatorTest, ViewThatCannotBeMadeKeepsTheOldOne)
{
    nav.switchScreen(Screen::Simple);
    host.failNext = true;
    nav.switchScreen(Screen::Database);
    EXPECT_EQ(nav.currentCommand(), Command::Simple);
    // The screen moves to Database although no view was made, so screen and command disagree until
    // the retry.
    EXPECT_EQ(nav.screen(), Screen::Database);
    EXPECT_EQ(host.made, std::vector<Screen>{Screen::Simple});
    nav.switchScreen(Screen::Database);   // a second try makes it
    EXPECT_EQ(nav.currentCommand(), Command::Database);
}

TEST_F(ScreenNavigatorTest, BureauBoxesAreRecordedOnly)
{
    nav.switchScreen(Screen::Advanced);
    nav.switchScreen(Screen::Outbox);
    EXPECT_EQ(nav.screen(), Screen::Outbox);
    EXPECT_EQ(nav.currentCommand(), Command::Advanced);
    EXPECT_TRUE(host.toolbars.empty());
    // Outbox makes no view and sets no toolbars; the command stays Advanced.
    EXPECT_EQ(host.made.size(), 1u);
}

TEST_F(ScreenNavigatorTest, PreviewsReturnWhereTheyCameFrom)
{
    struct Case {
        Screen from;
        Screen back;
    };
    // A preview from Database returns to Advanced; the other two return to their own screen.
    for (const Case& c : {Case{Screen::Simple, Screen::Simple}, Case{Screen::Advanced, Screen::Advanced},
                          Case{Screen::Database, Screen::Advanced}}) {
        FakeHost h;
        ScreenNavigator n(h);
        n.switchScreen(c.from);
        n.switchScreen(Screen::PhotoPreview);
        EXPECT_EQ(n.previousCommand(), CommandOf(c.from));
        EXPECT_FALSE(n.closeAllowed());
        n.backFromPreview();
        EXPECT_EQ(n.screen(), c.back);
        EXPECT_TRUE(n.closeAllowed());
    }
}

TEST_F(ScreenNavigatorTest, ScreenCommandsAndTheirAliases)
{
    // AdvancedScreen maps to the Advanced command, PreviewCard opens a preview that blocks
    // closing, and Save is not a screen command, so it returns false.
    EXPECT_TRUE(nav.runScreenCommand(Command::AdvancedScreen));
    EXPECT_EQ(nav.currentCommand(), Command::Advanced);
    EXPECT_TRUE(nav.runScreenCommand(Command::PreviewCard));
    EXPECT_FALSE(nav.closeAllowed());
    EXPECT_FALSE(nav.runScreenCommand(Command::Save));
}

TEST_F(ScreenNavigatorTest, OptionsRefreshRechoosesToolbarsOfTheDataEntryScreen)
{
    nav.switchScreen(Screen::Simple);
    host.settings.basicPrintMode = 1;
    host.settings.shutterMode = 0;
    nav.refreshAfterOptions();
    EXPECT_EQ(host.toolbars, (std::vector<Toolbar>{Toolbar::SimpleS3, Toolbar::SideBarA}));
    nav.switchScreen(Screen::Database);
    nav.refreshAfterOptions();
    EXPECT_EQ(nav.currentCommand(), Command::Advanced);
    // From Database, an options refresh makes a new Advanced view and moves the command to
    // Advanced.
    EXPECT_EQ(host.made.back(), Screen::Advanced);
}

} // namespace
