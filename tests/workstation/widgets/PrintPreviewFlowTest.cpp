/*
 * Checks that, with the print preview setting on, the Save & print and Print commands in the main
 * window open a PrintPreviewView, and that clicking its "print" or "close" button returns to the
 * entry screen with the card in the expected state. SetUp turns preview on and sends printed
 * output to a PDF in the temporary folder. saveRecord works through the fixture's own entry
 * presenter. showFrame drops that presenter and builds a MainWindow on the same session, so
 * records must be saved before showFrame. previewThenClick runs a command, waits for the preview,
 * clicks a button by object name and waits for the entry view to come back.
 */
#include "tests/workstation/EntryFixture.h"

#include "cardstore/CardLoader.h"
#include "workstation/widgets/EntryScreenView.h"
#include "workstation/widgets/MainWindow.h"
#include "workstation/widgets/PrintPreviewView.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using entrytest::EntryFixture;
using namespace workstation;

namespace {

// Save & print and Print with "Print preview" on, through the production
// window: the preview screen, its Print and Close, and what follows.
class PrintPreviewFlow : public EntryFixture {
protected:
    // Null until showFrame runs, and entryView and previewThenClick dereference it, so both need
    // showFrame first.
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        EntryFixture::SetUp();
        ASSERT_TRUE(session->settings().writePreview(true).ok());
        // The tests flush the print document and then check this file's size to tell whether
        // anything was printed.
        printers.path = tmp.file(QStringLiteral("out/cards.pdf"));
    }

    // A saved record named name; the advanced presenter is left on a new card.
    long long saveRecord(const QString& name)
    {
        type(name);
        EXPECT_TRUE(entry->saveCard()) << reporter.texts().join(u'|').toStdString();
        // Read before newCard, which moves the presenter on to a blank card.
        const long long serial = session->card().currentSerial;
        entry->newCard();
        return serial;
    }

    void showFrame(Screen screen)
    {
        // Leaves the window's own views as the only ones driving the session; saveRecord cannot be
        // used after this.
        entry.reset();
        window = std::make_unique<MainWindow>(*session, reporter, printers);
        window->resize(1000, 700);
        window->navigator().switchScreen(screen);
        window->show();
        // Mouse clicks only reach the buttons once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Null whenever the shown view is not an entry screen, as while the preview is up; the
    // QTRY_VERIFY calls poll it until it is not.
    EntryScreenView* entryView() const { return qobject_cast<EntryScreenView*>(window->view()); }

    // The preview the command led to, its button clicked, back on the entry screen.
    void previewThenClick(Command command, const char* button)
    {
        window->runCommand(command);
        QTRY_VERIFY(qobject_cast<PrintPreviewView*>(window->view()));
        EXPECT_EQ(window->navigator().screen(), Screen::PhotoPreview);
        QTest::mouseClick(window->view()->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        QTRY_VERIFY(entryView());
        // Lets the work queued on returning to the entry screen run before the test checks the
        // card.
        QTest::qWait(20);   // the screen's continuation
    }
};

TEST_F(PrintPreviewFlow, PrintFromThePreviewThenTheBatchContinues)
{
    const long long first = saveRecord(QStringLiteral("Ann"));
    const long long second = saveRecord(QStringLiteral("Bob"));
    // Ann is loaded as the current record and Bob queued as the batch's only next card. With the
    // Yes answer below, printing should move the session on to Bob.
    ASSERT_TRUE(cardstore::LoadRecordBySerial(session->card(), session->env(), first).ok());
    session->card().loadedRecord = first;
    session->entry().batch.load({second});
    session->setBatchMode(true);
    showFrame(Screen::Simple);
    // Cleared so the check on the retrieve-next question only sees messages from this print.
    reporter.messages.clear();
    reporter.answer = platform::Message::Answer::Yes;

    previewThenClick(Command::SaveAndPrint, "print");
    EXPECT_EQ(window->navigator().screen(), Screen::Simple);
    EXPECT_EQ(session->card().currentSerial, second);
    EXPECT_EQ(entryView()->presenter().fieldText(1), QStringLiteral("Bob"));
    EXPECT_TRUE(reporter.texts().contains(QStringLiteral("Do you wish to retrieve the next card in the batch ?")))
        << reporter.texts().join(u'|').toStdString();
    EXPECT_FALSE(session->entry().continueAfterPreview);
    ASSERT_TRUE(printing::FlushPrintDocument(session->print()).ok());
    EXPECT_GT(QFileInfo(printers.path).size(), 0);
}

TEST_F(PrintPreviewFlow, CloseOnTheSimpleScreenFinishesTheCardUnprinted)
{
    showFrame(Screen::Simple);
    entryView()->presenter().setFieldText(1, QStringLiteral("Cy"));
    previewThenClick(Command::SaveAndPrint, "close");
    EXPECT_EQ(window->navigator().screen(), Screen::Simple);
    EXPECT_TRUE(entryView()->presenter().cardFinished());
    EXPECT_TRUE(session->card().cardSaved);
    EXPECT_TRUE(record(session->card().currentSerial));
    ASSERT_TRUE(printing::FlushPrintDocument(session->print()).ok());
    // Passes whether the file was never created or was created empty.
    EXPECT_FALSE(QFileInfo::exists(printers.path) && QFileInfo(printers.path).size() > 0);

    // The next Save & print previews again rather than finishing at once.
    window->runCommand(Command::SaveAndPrint);
    QTRY_VERIFY(qobject_cast<PrintPreviewView*>(window->view()));

    // Left for another screen, the preview's card is not finished later.
    window->runCommand(Command::Database);
    window->runCommand(Command::Simple);
    QTRY_VERIFY(entryView());
    QTest::qWait(20);
    EXPECT_FALSE(entryView()->presenter().cardFinished());
}

TEST_F(PrintPreviewFlow, PrintOnTheAdvancedScreenComesBackWithTheCardAsItWas)
{
    showFrame(Screen::Advanced);
    entryView()->presenter().setFieldText(1, QStringLiteral("Di"));
    const long long serial = session->card().currentSerial;
    // Print, unlike Save & print, leaves the card unsaved with its typed text and serial
    // unchanged.
    previewThenClick(Command::Print, "close");
    EXPECT_EQ(window->navigator().screen(), Screen::Advanced);
    EXPECT_EQ(session->card().currentSerial, serial);
    EXPECT_EQ(entryView()->presenter().fieldText(1), QStringLiteral("Di"));
    EXPECT_FALSE(session->card().cardSaved);
}

} // namespace
