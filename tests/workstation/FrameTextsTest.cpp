/*
 * Checks the text helpers behind the frame's clock panes and function-key codes, and the guard
 * that lets one running copy claim a program directory. The clock shows a 12-hour time with no
 * leading zero, two spaces before AM/PM and a trailing space. A refused second claim signals the
 * copy that holds the directory.
 */
#include "workstation/FrameTexts.h"
#include "workstation/SingleInstance.h"
#include "tests/support/TempHome.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace workstation;

namespace {

TEST(FrameTexts, StatusClockPanes)
{
    struct Case {
        int hour, minute;
        const char* time;
    };
    // Hour 0 shows as 12 AM and hour 12 as 12 PM, so both edges of the 12-hour wrap are covered.
    const Case cases[] = {{0, 5, "12:05  AM "}, {9, 30, "9:30  AM "}, {12, 0, "12:00  PM "}, {23, 59, "11:59  PM "}};
    for (const Case& c : cases)
        EXPECT_EQ(StatusTimeText(QDateTime(QDate(2026, 12, 13), QTime(c.hour, c.minute))), QString::fromLatin1(c.time));
    EXPECT_EQ(StatusDateText(QDateTime(QDate(2026, 1, 5), QTime(10, 0))), QStringLiteral("Mon, January 05, 2026 "));
}

TEST(FrameTexts, FunctionKeyModifierCodes)
{
    EXPECT_EQ(FunctionKeyModifierCode(false, false), 0);
    EXPECT_EQ(FunctionKeyModifierCode(true, false), 16);
    EXPECT_EQ(FunctionKeyModifierCode(false, true), 17);
    // Both flags give 33, which is not 16 + 17, so the code is chosen per case rather than summed.
    EXPECT_EQ(FunctionKeyModifierCode(true, true), 33);
}

TEST(SingleInstance, SecondCopyOfOneDirectoryEndsAndRaisesTheFirst)
{
    testsupport::TempHome home;
    testsupport::TempHome other;
    SingleInstance first(home.dir());
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);

    SingleInstance second(home.dir());
    EXPECT_FALSE(second.claim());
    // The activation reaches the first copy asynchronously, so the spy waits up to five seconds.
    EXPECT_TRUE(raised.wait(5000));

    SingleInstance elsewhere(other.dir());
    // A claim holds one directory only, so another home stays free.
    EXPECT_TRUE(elsewhere.claim());
}

TEST(SingleInstance, CopyThatEndedLeavesTheDirectoryFree)
{
    testsupport::TempHome home;
    {
        SingleInstance first(home.dir());
        ASSERT_TRUE(first.claim());
    }
    // The inner scope has already destroyed the first holder, which releases the claim without any
    // explicit call.
    SingleInstance next(home.dir());
    EXPECT_TRUE(next.claim());
}

} // namespace
