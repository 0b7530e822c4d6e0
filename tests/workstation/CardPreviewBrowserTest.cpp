/*
 * Tests CardPreviewBrowser, which steps through the session's card-preview list up to the first -1
 * and shows each record's serial as eight digits, its captioned field values and its photos.
 * Records come either from saveWithPhoto, which saves through the record store with a solid photo,
 * or from addRecords, which inserts rows straight into the database without a photo. A free test
 * checks PhotoPlacement, which fits a picture into a frame.
 */
#include "tests/workstation/DatabaseFixture.h"

#include "workstation/CardPreviewBrowser.h"

using workstation::CardPreviewBrowser;
using workstation::PhotoPlacement;

namespace {

class CardPreview : public testsupport::DatabaseFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which creates the card with this many photo objects.
        photoObjects = 1;
        DatabaseFixture::SetUp();
    }
    void saveWithPhoto(long long serial, const QString& name, QSize size)
    {
        QImage picture(size, QImage::Format_RGB888);
        picture.fill(qRgb(180, 40, 40));
        ASSERT_TRUE(card().photo(1)->image.assign(picture).ok());
        // loadedRecord -1 makes every save a new record instead of overwriting the last one.
        card().loadedRecord = -1;
        card().currentSerial = serial;
        card().fields.values[1] = name;
        ASSERT_TRUE(cardstore::SaveRecord(card(), session->env()).ok());
    }
};

TEST_F(CardPreview, StepsThroughTheListWithValuesAndPhotos)
{
    saveWithPhoto(4, QStringLiteral("Ada"), {40, 60});
    addRecords({{9, QStringLiteral("Bo"), QStringLiteral("03,05,2001")}});   // no photo file
    // 9 and 4 are browsed; the -1 ends the list, so the 7 after it is never counted.
    session->cardPreviewList() = {9, 4, -1, 7};

    CardPreviewBrowser browser(*session);
    EXPECT_EQ(browser.count(), 2);   // the list ends at -1
    ASSERT_TRUE(browser.open());
    EXPECT_EQ(browser.serialText(), QStringLiteral("00000009"));
    ASSERT_EQ(browser.fields().size(), 2u);
    // The stored date "03,05,2001" is shown as "Mar 05 2001".
    EXPECT_EQ(browser.fields()[0].value, QStringLiteral("Mar 05 2001"));
    EXPECT_EQ(browser.fields()[1].caption, QStringLiteral("Name"));
    EXPECT_EQ(browser.fields()[1].value, QStringLiteral("Bo"));
    EXPECT_TRUE(browser.photo(1).isNull());

    // previous fails on the first entry, and next fails on the last one without moving off serial
    // 4.
    EXPECT_FALSE(browser.previous());
    ASSERT_TRUE(browser.next());
    EXPECT_EQ(browser.serialText(), QStringLiteral("00000004"));
    EXPECT_EQ(browser.fields()[1].value, QStringLiteral("Ada"));
    EXPECT_EQ(browser.photo(1).size(), QSize(40, 60));
    EXPECT_FALSE(browser.next());
    EXPECT_EQ(browser.serialText(), QStringLiteral("00000004"));
    EXPECT_TRUE(browser.previous());
    EXPECT_EQ(browser.serialText(), QStringLiteral("00000009"));
}

TEST_F(CardPreview, EmptyListOrAGoneRecordShowsNothing)
{
    session->cardPreviewList() = {-1};
    EXPECT_FALSE(CardPreviewBrowser(*session).open());

    // Serial 12 was never saved: open still succeeds, but found is false, the serial text and
    // fields are empty, and next fails.
    session->cardPreviewList() = {12};
    CardPreviewBrowser gone(*session);
    EXPECT_TRUE(gone.open());
    EXPECT_FALSE(gone.found());
    EXPECT_TRUE(gone.serialText().isEmpty());
    EXPECT_TRUE(gone.fields().empty());
    EXPECT_FALSE(gone.next());
}

TEST(PhotoPlacement, StandingPicturesFillTheHeightOthersTheWidth)
{
    // Traced values: a 40×60 picture in 300×200 gets height 200, width 200·40/60 = 133 and x =
    // (300−133)/2 = 83; a 100×100 picture follows the width, 300×300 at y = (200−300)/2 = −50;
    // with an empty size, a 300×300 frame gets a centred 300×200 box at y = 50.
    EXPECT_EQ(PhotoPlacement({300, 200}, {}), QRect(0, 0, 300, 200));              // 768 × 512
    EXPECT_EQ(PhotoPlacement({300, 300}, {}), QRect(0, 50, 300, 200));
    EXPECT_EQ(PhotoPlacement({300, 200}, {40, 60}), QRect(83, 0, 133, 200));
    EXPECT_EQ(PhotoPlacement({300, 200}, {100, 100}), QRect(0, -50, 300, 300));   // square: by the width
}

} // namespace
