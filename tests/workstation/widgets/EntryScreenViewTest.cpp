/*
 * Widget tests for the data entry screen in its simple and advanced forms, on a fixture that
 * supplies a session, a message reporter and printers. Each test builds the view, waits for it to
 * be exposed and has the presenter fill the fields. It then types, drags or sends function keys
 * and checks that the card record and the preview follow. A subclass enables a chip card so that a
 * slot shows a drop-down list.
 */
#include "tests/workstation/EntryFixture.h"

#include "ui/widgets/CardPreviewWidget.h"
#include "workstation/widgets/EntryScreenView.h"
#include "workstation/widgets/PhotoFrameWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using entrytest::EntryFixture;
using workstation::EntryScreen;
using workstation::EntryScreenView;

namespace {

class EntryScreenTest : public EntryFixture {
protected:
    std::unique_ptr<EntryScreenView> view;

    void show(EntryScreen screen)
    {
        // Reassigning view destroys any earlier view, so show can be called twice in one test to
        // switch forms.
        view = std::make_unique<EntryScreenView>(screen, *session,
                                                 workstation::EntryServices{reporter, &printers, nullptr, {}, {}});
        view->resize(1000, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->presenter().fillFields();
    }
    template <class T>
    T* field(int slot)
    {
        // Slots are found by the object names field1, field2 and so on; if the widget type does
        // not match, findChild returns null.
        return view->findChild<T*>(QStringLiteral("field%1").arg(slot));
    }
};

TEST_F(EntryScreenTest, TypedTextReachesTheRecordAndThePreview)
{
    show(EntryScreen::Advanced);
    EXPECT_TRUE(field<QLineEdit>(1)->isVisible());
    EXPECT_TRUE(field<QPlainTextEdit>(3)->isVisible());
    EXPECT_FALSE(field<QLineEdit>(4)->isVisible());
    EXPECT_FALSE(view->findChild<QLineEdit*>(QStringLiteral("serial"))->isReadOnly());

    const QImage before = view->preview().front();
    ASSERT_FALSE(before.isNull());
    field<QLineEdit>(1)->setFocus();
    QTest::keyClicks(field<QLineEdit>(1), QStringLiteral("Ann Lee"));
    QTest::keyClicks(field<QLineEdit>(2), QStringLiteral("CARD-7"));
    // The preview image must change once text is typed, showing that edits reach the rendered
    // card.
    EXPECT_NE(view->preview().front(), before);

    // Enter moves on to the next field.
    QTest::keyClick(field<QLineEdit>(1), Qt::Key_Return);
    EXPECT_TRUE(field<QLineEdit>(2)->hasFocus());

    // Saving must store the record under the card's current serial, which is then read back; on
    // failure, the reporter's messages are printed.
    view->run(workstation::Command::Save);
    const auto row = record(session->card().currentSerial);
    ASSERT_TRUE(row) << reporter.texts().join(u'|').toStdString();
    EXPECT_EQ(row->values[1], QStringLiteral("Ann Lee"));
    EXPECT_EQ(row->values[2], QStringLiteral("CARD-7"));
}

TEST_F(EntryScreenTest, FunctionKeyTypesIntoTheFocusedField)
{
    show(EntryScreen::Simple);
    EXPECT_TRUE(view->findChild<QLineEdit*>(QStringLiteral("serial"))->isReadOnly());
    field<QLineEdit>(1)->setFocus();
    // The view is made the active window so the function key reaches its focused field.
    QApplication::setActiveWindow(view.get());
    // Key 3 with modifier code 33 is expected to type Plain into both the focused field and the
    // record.
    view->functionKey(3, 33);
    EXPECT_EQ(field<QLineEdit>(1)->text(), QStringLiteral("Plain"));
    EXPECT_EQ(session->card().fields.values[1], QStringLiteral("Plain"));
}

TEST_F(EntryScreenTest, DraggingThePhotoMovesTheCrop)
{
    show(EntryScreen::Advanced);
    QImage wide(600, 200, QImage::Format_RGB888);
    wide.fill(QColor(20, 160, 60));
    // A wide image leaves room to move the crop sideways; a 30-pixel drag to the right must move
    // the crop's left edge right and mark the card unsaved.
    ASSERT_TRUE(view->presenter().pastePicture(wide));
    const QRect before = session->card().currentPhoto()->crop;
    auto* frame = view->findChild<workstation::PhotoFrameWidget*>(QStringLiteral("photoFrame"));
    const QPoint middle = frame->rect().center();
    QTest::mousePress(frame, Qt::LeftButton, {}, middle);
    QTest::mouseMove(frame, middle + QPoint(30, 0));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, middle + QPoint(30, 0));
    EXPECT_GT(session->card().currentPhoto()->crop.left(), before.left());
    EXPECT_FALSE(session->card().cardSaved);
}

// "Code" is the chip's ID, chosen from list A.
class ChipEntryScreenTest : public EntryScreenTest {
protected:
    ChipEntryScreenTest()
    {
        chipCard = true;
        chipSettings = QStringLiteral("^NAME^^TEMPLATE^^ID^3^GROUP^^DIR^ID_SIZE^^GROUP_SIZE^^"
                                      "ID_TEXT^07=Visitor;12=Staff^GROUP_TEXT^^");
    }
};

TEST_F(ChipEntryScreenTest, ChipListDropDownTakesThePlaceOfItsSlotOnTheAdvancedScreen)
{
    show(EntryScreen::Simple);
    // On the simple screen, slot 2 stays a line edit.
    EXPECT_TRUE(field<QLineEdit>(2));
    show(EntryScreen::Advanced);
    auto* choice = field<QComboBox>(2);
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(1), QStringLiteral("Staff"));

    // Picking an entry sets the field text, and a typed value that is not in the list is still
    // kept in the record.
    choice->setCurrentIndex(1);
    EXPECT_EQ(view->presenter().fieldText(2), QStringLiteral("Staff"));
    choice->lineEdit()->clear();
    QTest::keyClicks(choice->lineEdit(), QStringLiteral("Guest"));
    EXPECT_EQ(session->card().fields.values[2], QStringLiteral("Guest"));

    // After a direct change to the record, refilling the fields must set the drop-down to index 0.
    session->card().fields.values[2] = QStringLiteral("visitor");
    view->presenter().fillFields();
    EXPECT_EQ(choice->currentIndex(), 0);
}

} // namespace
