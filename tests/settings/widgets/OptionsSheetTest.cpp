/*
 * Drives the options sheet and the current-settings dialog through their real Qt widgets, each
 * found by object name, against a session loaded from a program ini that the fixture writes. SetUp
 * writes the page layouts and the F3 macros, adds a second card, and loads the startup state. Each
 * test then builds its own sheet over that session, with a printer selector that never yields a
 * device. The tests click or type into widgets, call apply, and check what reached the session's
 * settings, function keys and card.
 */
#include "tests/workstation/SessionFixture.h"

#include "printing/CardPrinting.h"
#include "settings/widgets/CurrentSettingsDialog.h"
#include "settings/widgets/LiteOptionsPage.h"
#include "settings/widgets/OptionsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

// choosePrinter always returns null, so nothing the sheet does can open a print device.
class NoPrinter : public printing::PrinterSelector {
public:
    std::unique_ptr<printing::PrintDevice> choosePrinter() override { return nullptr; }
};

class OptionsSheetTest : public testsupport::SessionFixture {
protected:
    NoPrinter printers;

    void SetUp() override
    {
        // CurrentLayout repeats the Lumo-8 entry; the tests below rely on it giving eight
        // positions, and on paper type 0 giving one card per page.
        writeProgramIni("[PageLayout]\nIndex=2\nCurrentLayout=10,15,5,5,54,86,4,2\n"
                        "Seiko-Label=0,0,0,0,54,86,1,1\nLumo-8=10,15,5,5,54,86,4,2\n"
                        "[FunctionKey]\nShiftF3=shift three\nCtrlF3=ctrl three\n");
        // A second card, so the cards list has a row 1 besides the default card.
        addCard(QStringLiteral("Visitor"));
        ASSERT_TRUE(session->loadStartupState());
    }

    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void; the streamed name says which widget was missing.
    template <class W>
    static W* child(QWidget& parent, const char* name)
    {
        W* w = parent.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST_F(OptionsSheetTest, OpensOnLiteOptionsWithBothPagesInOrder)
{
    settings::OptionsSheet sheet(*session, printers);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Configuration settings"));
    EXPECT_EQ(sheet.pages().tabText(0), QStringLiteral("Badge selection"));
    EXPECT_EQ(sheet.pages().tabText(1), QStringLiteral("Lite options"));
    // The sheet opens on tab 1, not on the first tab.
    EXPECT_EQ(sheet.pages().currentIndex(), 1);
}

TEST_F(OptionsSheetTest, CtrlAndShiftExcludeEachOtherAndChooseTheMacroShown)
{
    settings::OptionsSheet sheet(*session, printers);
    sheet.show();
    auto* ctrl = child<QCheckBox>(sheet, "ctrl");
    auto* shift = child<QCheckBox>(sheet, "shift");
    auto* macro = child<QLineEdit>(sheet, "macro");
    // Index 2 selects F3, as the "ctrl three" and "shift three" texts below show.
    child<QComboBox>(sheet, "functionKey")->setCurrentIndex(2);
    QTest::mouseClick(ctrl, Qt::LeftButton);
    EXPECT_EQ(macro->text(), QStringLiteral("ctrl three"));
    // The typed "Escort" replaces the Ctrl+F3 text, and switching to shift must keep that edit,
    // because apply later stores it under Ctrl and 3.
    macro->selectAll();
    QTest::keyClicks(macro, QStringLiteral("Escort"));
    // Checking shift unchecks ctrl and reloads the macro field with the Shift+F3 text.
    QTest::mouseClick(shift, Qt::LeftButton);
    EXPECT_FALSE(ctrl->isChecked());
    EXPECT_EQ(macro->text(), QStringLiteral("shift three"));
    ASSERT_TRUE(sheet.apply().ok());
    EXPECT_EQ(session->functionKeys().text(settings::KeyModifier::Ctrl, 3), QStringLiteral("Escort"));
}

TEST_F(OptionsSheetTest, SaveModeBoxesSwitchAndPositionSpinFollowsThePaperType)
{
    settings::OptionsSheet sheet(*session, printers);
    sheet.show();
    auto* both = child<QCheckBox>(sheet, "saveAndPrint");
    auto* only = child<QCheckBox>(sheet, "saveOnly");
    EXPECT_TRUE(both->isChecked());
    QTest::mouseClick(both, Qt::LeftButton);   // clicking the checked one switches too
    EXPECT_FALSE(both->isChecked());
    EXPECT_TRUE(only->isChecked());

    // Under the current layout the spin is enabled with a maximum of 8; choosing paper type 0
    // disables it, sets it to 1, and apply then stores print mode 1 and one card per page.
    auto* position = child<QSpinBox>(sheet, "position");
    EXPECT_TRUE(position->isEnabled());
    EXPECT_EQ(position->maximum(), 8);
    child<QComboBox>(sheet, "paperType")->setCurrentIndex(0);
    EXPECT_FALSE(position->isEnabled());
    EXPECT_EQ(position->value(), 1);
    ASSERT_TRUE(sheet.apply().ok());
    EXPECT_EQ(session->settings().basicPrintMode(), 1);
    EXPECT_EQ(session->print().cardsPerPage(), 1);
}

// The first sheet is applied while still on Lite options, so its row change yields no chosen card;
// the inner scope destroys it before the second sheet is built.
TEST_F(OptionsSheetTest, CardIsChosenOnlyWhenBadgeSelectionWasShown)
{
    {
        settings::OptionsSheet sheet(*session, printers);
        child<QListWidget>(sheet, "cards")->setCurrentRow(1);
        ASSERT_TRUE(sheet.apply().ok());
        EXPECT_TRUE(sheet.chosenCard().isEmpty());
    }
    settings::OptionsSheet sheet(*session, printers);
    auto* cards = child<QListWidget>(sheet, "cards");
    EXPECT_EQ(cards->currentItem()->text(), cardstore::DefaultCardName());
    // Only after switching to the Badge selection tab does apply report the selected card.
    sheet.pages().setCurrentIndex(0);
    cards->setCurrentRow(1);
    ASSERT_TRUE(sheet.apply().ok());
    EXPECT_EQ(sheet.chosenCard(), QStringLiteral("Visitor"));
}

TEST_F(OptionsSheetTest, CurrentSettingsTakesTheSerialValuesOnOk)
{
    settings::CurrentSettingsDialog dialog(*session);
    EXPECT_TRUE(child<QPlainTextEdit>(dialog, "summary")->toPlainText().startsWith(
        QStringLiteral("Card loaded - 'Velkarion Lite Default'")));
    auto* inc = child<QLineEdit>(dialog, "increment");
    // The increment field takes at most 8 characters.
    EXPECT_EQ(inc->maxLength(), 8);
    // An increment of 0 is read back as 1 after OK.
    inc->setText(QStringLiteral("0"));
    child<QLineEdit>(dialog, "serialStart")->setText(QStringLiteral("300"));
    // The dialog is shown first, so the Return key reaches it and triggers OK.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(session->card().serial.start, 300);
    EXPECT_EQ(session->card().serial.inc, 1);
}

} // namespace
