/*
 * Tests for the main window on a session fixture, with a printer selector that yields no device
 * and a reporter that records messages and returns a preset answer. start builds the window, loads
 * startup state and shows the simple screen. The tests cover window placement read from and
 * written to the program settings, toolbars, exit and close confirmation, function key routing, a
 * failing screen factory, status panes, the about box and the scroll lock pane. Two tests install
 * their own screen factory to supply their own views.
 */
#include "tests/workstation/SessionFixture.h"

#include "printing/CardPrinting.h"
#include "workstation/widgets/AboutDialog.h"
#include "workstation/widgets/CommandActions.h"
#include "workstation/widgets/FrameToolbars.h"
#include "workstation/widgets/MainWindow.h"
#include "workstation/widgets/PlaceholderScreen.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QWindow>

using namespace workstation;

namespace {

class NoPrinter : public printing::PrinterSelector {
public:
    std::unique_ptr<printing::PrintDevice> choosePrinter() override { return nullptr; }
};

// A data entry view that records the function keys it gets.
class KeyView : public QWidget, public FunctionKeyTarget {
public:
    using QWidget::QWidget;
    std::vector<std::pair<int, int>> keys;
    void functionKey(int key, int modifierCode) override { keys.emplace_back(key, modifierCode); }
};

class MainWindowTest : public testsupport::SessionFixture {
protected:
    NoPrinter printers;
    std::unique_ptr<MainWindow> window;

    void start()
    {
        window = std::make_unique<MainWindow>(*session, reporter, printers);
        // Startup state is loaded after the window exists and before the first screen switch.
        ASSERT_TRUE(session->loadStartupState());
        window->navigator().switchScreen(Screen::Simple);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    bool asked() const
    {
        // Returns true once the reporter has seen the finish confirmation, which shows that exit
        // or close reached the question.
        for (const auto& m : reporter.messages)
            if (m.text == QStringLiteral("Are you sure you want to finish?"))
                return true;
        return false;
    }
};

TEST_F(MainWindowTest, OpensAtTheDefaultPlacementWithoutWndStatus)
{
    start();
    // With no WNDSTATUS section, the window is expected at 0,0 with a size of 640 by 480.
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(window->size(), QSize(640, 480));
    EXPECT_TRUE(window->windowTitle().startsWith(cardstore::DefaultCardName()));
}

TEST_F(MainWindowTest, OpensAtTheStoredPlacement)
{
    // The section stores edges, so left 40, top 30, right 940 and bottom 730 give a 900 by 700
    // window at 40,30.
    writeProgramIni("[WNDSTATUS]\nLEFT=40\nTOP=30\nRIGHT=940\nBOTTOM=730\n");
    start();
    EXPECT_EQ(window->pos(), QPoint(40, 30));
    EXPECT_EQ(window->size(), QSize(900, 700));
}

TEST_F(MainWindowTest, SimpleScreenShowsItsToolbarAndSideBar)
{
    start();
    const auto shown = window->toolbars().visible();
    EXPECT_EQ(shown, (std::vector<Toolbar>{Toolbar::SimpleS2, Toolbar::SideBarA}));
    QToolBar* main = window->toolbars().toolbar(Toolbar::SimpleS2);
    QToolBar* side = window->toolbars().toolbar(Toolbar::SideBarA);
    EXPECT_EQ(window->toolBarArea(main), Qt::BottomToolBarArea);
    // The two bars share a top edge, so they sit on one row, with the main bar on the left.
    EXPECT_EQ(main->geometry().top(), side->geometry().top());   // one row
    EXPECT_LT(main->geometry().left(), side->geometry().left());
    EXPECT_EQ(main->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_FALSE(window->actions().action(Command::ExportExcel)->isEnabled());
    EXPECT_TRUE(window->actions().action(Command::Session)->isEnabled());
}

TEST_F(MainWindowTest, ExitDoesNothingUntilTheStartUpDelayEnds)
{
    start();
    reporter.answer = platform::Message::Answer::Yes;
    window->runCommand(Command::Exit);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(asked());
    // Exit is ignored while startup is busy; after the delay plus a 200 ms margin, the question is
    // asked and, with a Yes answer, the window hides.
    QTest::qWait(PlaceholderScreen::StartupDelayMs + 200);
    EXPECT_FALSE(session->startupBusy());
    window->runCommand(Command::Exit);
    EXPECT_TRUE(asked());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ClosingWhileAPreviewIsShownDoesNothing)
{
    start();
    reporter.answer = platform::Message::Answer::Yes;
    for (Command preview : {Command::PreviewCard, Command::PhotoPreview}) {
        window->runCommand(Command::Simple);
        window->runCommand(preview);
        // close returns false while a preview is shown and does not ask the finish question.
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(asked());
    }
}

TEST_F(MainWindowTest, CloseAsksThenSavesStateAndPlacement)
{
    start();
    window->move(20, 25);
    window->resize(700, 500);
    reporter.answer = platform::Message::Answer::No;
    // Answering No keeps the card open and writes no placement.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(session->card().open);
    EXPECT_FALSE(programIni().contains("WNDSTATUS"));

    reporter.answer = platform::Message::Answer::Yes;
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(session->card().open);
    const settings::ProgramSettings ini(tmp.home().programIni());
    EXPECT_EQ(ini.lastCard(), cardstore::DefaultCardName());
    // The window at 20,25 sized 700 by 500 is saved with right edge 720 and bottom edge 525.
    EXPECT_EQ(ini.windowPlacement(), (settings::WindowPlacement{20, 25, 720, 525, 0, 5}));
    const auto& question = reporter.messages.front();
    EXPECT_EQ(question.caption, QStringLiteral("Velkarion Lite v2.0"));
    EXPECT_EQ(question.buttons, platform::Message::Buttons::YesNo);
}

TEST_F(MainWindowTest, FunctionKeysReachTheDataEntryViewWithTheirModifierCode)
{
    KeyView* view = nullptr;
    window = std::make_unique<MainWindow>(*session, reporter, printers);
    // The factory makes a KeyView only for the simple screen and plain widgets for the others,
    // keeping a pointer so the test can check which keys arrive.
    window->setScreenFactory([&](Screen screen, QWidget* parent) -> QWidget* {
        if (screen != Screen::Simple)
            return new QWidget(parent);
        view = new KeyView(parent);
        return view;
    });
    ASSERT_TRUE(session->loadStartupState());
    window->navigator().switchScreen(Screen::Simple);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_NE(view, nullptr);

    QTest::keyClick(window.get(), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_F1);
    QTest::keyClick(window.get(), Qt::Key_F12, Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_A);
    // The expected modifier codes are 33 for Ctrl+Shift, 0 for none and 16 for Shift; the letter A
    // is not delivered as a function key.
    EXPECT_EQ(view->keys, (std::vector<std::pair<int, int>>{{5, 33}, {1, 0}, {12, 16}}));

    window->navigator().switchScreen(Screen::Database);   // no data entry view: keys pass
    // The database view here is a plain widget with no function key target, so F5 has nothing to
    // reach; the test only requires that this does not fail.
    QTest::keyClick(window.get(), Qt::Key_F5);
}

TEST_F(MainWindowTest, ViewThatCannotBeMadeLeavesTheShownOne)
{
    window = std::make_unique<MainWindow>(*session, reporter, printers);
    window->setScreenFactory([](Screen screen, QWidget* parent) -> QWidget* {
        // Returning null for Database makes that switch fail; the earlier view and the Simple
        // command stay current, and switching back reuses the same widget.
        return screen == Screen::Database ? nullptr : new QWidget(parent);
    });
    ASSERT_TRUE(session->loadStartupState());
    window->navigator().switchScreen(Screen::Simple);
    QWidget* simple = window->view();
    window->runCommand(Command::Database);
    EXPECT_EQ(window->view(), simple);
    EXPECT_EQ(window->navigator().currentCommand(), Command::Simple);
    window->runCommand(Command::Simple);
    EXPECT_EQ(window->view(), simple);   // not made again
}

TEST_F(MainWindowTest, StatusRequestsAndClockFillTheirPanes)
{
    start();
    window->setStatusText(QStringLiteral("Card saved"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("messagePane"))->text(), QStringLiteral("Card saved"));
    // The time pane is expected to end in M followed by a space, as in an AM or PM time with
    // trailing padding.
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("timePane"))->text().endsWith(QStringLiteral("M ")));
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("datePane"))->text().isEmpty());
}

TEST_F(MainWindowTest, AboutBoxShowsTheDealerLinesOfTheProgramIni)
{
    writeProgramIni("[Custom]\nCompanyName=Badge Office Ltd\nWebPage=www.badges.example\n");
    // Dealer lines that are not set in the ini fall back to the default dealer, as the second line
    // shows.
    AboutDialog about(session->settings().dealer());
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("dealerLine1"))->text(), QStringLiteral("Badge Office Ltd"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("dealerLine2"))->text(), settings::DefaultDealer().address1);
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("dealerLine6"))->text(), QStringLiteral("www.badges.example"));
}

TEST_F(MainWindowTest, ScrollLockLightsTheScrlPane)
{
    start();
    auto* scroll = window->findChild<QLabel*>(QStringLiteral("scrollPane"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->isEnabled());
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    // Keys go to the window handle; scroll lock toggles the pane's enabled state, and other keys
    // leave it unchanged.
    QTest::keyClick(handle, Qt::Key_ScrollLock);
    EXPECT_TRUE(scroll->isEnabled());
    QTest::keyClick(handle, Qt::Key_A);
    EXPECT_TRUE(scroll->isEnabled());
    QTest::keyClick(handle, Qt::Key_ScrollLock);
    EXPECT_FALSE(scroll->isEnabled());
}

} // namespace
