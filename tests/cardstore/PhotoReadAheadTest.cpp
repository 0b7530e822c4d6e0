/*
 * Tests PhotoReadAhead, which reads the photos for a list of serials on a thread of its own ahead
 * of the loads that use them, handing each one over through take. The fixture saves five records
 * whose outcomes differ: two real photos, a removed file, a damaged file and a record with no
 * photo. loadRecord captures everything one load leaves, so a load fed from the read-ahead can be
 * compared field by field with one that reads the file itself. Further tests take serials out of
 * turn and stop a long run early.
 */
#include "CardFixture.h"

#include "cardstore/CardRenderInput.h"
#include "cardstore/PhotoReadAhead.h"
#include "cardstore/RecordFiles.h"
#include "cardstore/RecordStore.h"

#include <QFile>
#include <QImage>

using namespace cardstore;

namespace {

// A 24 × 30 mm photo (284 × 355 pixels at 300 dpi) and records 1 to 5: a
// 480 × 600 red photo, a photo file removed, a damaged photo file, a blue
// photo, and a record saved without a photo (the blank picture).
class PhotoReadAheadTest : public CardFixture {
protected:
    void SetUp() override
    {
        carddb::CardBuilder card;
        card.userField(QStringLiteral("Name"), 30, 1, 40, 5);
        card.photo(QLatin1Char('a'), QStringLiteral("Face"), 1, 1, 24, 30);
        addCard(QStringLiteral("Run"), card);
        load(s, QStringLiteral("Run"));
        const CardEnv e = env();
        // Serial k gets colours[k - 1]. Serial 2's colour is never seen because its file is
        // removed afterwards, and the 0 for serial 5 goes unused because that record is saved
        // without a photo.
        const QRgb colours[] = {qRgb(220, 20, 20), qRgb(20, 220, 20), qRgb(20, 20, 220), qRgb(20, 20, 220), 0};
        for (int serial = 1; serial <= 5; ++serial) {
            (void)ClearCard(s, e);
            // With loadedRecord -1 the card has no record behind it, so each save creates a new
            // row instead of moving the row saved in the previous pass.
            s.loadedRecord = -1;
            s.currentSerial = serial;
            s.fields.values[1] = QStringLiteral("Holder %1").arg(serial);
            if (serial != 5) {
                QImage face(480, 600, QImage::Format_RGB32);
                face.fill(colours[serial - 1]);
                ASSERT_TRUE(s.photo(1)->image.assign(face).ok());
                s.photoAEmpty = false;
            }
            ASSERT_TRUE(SaveRecord(s, e).ok()) << serial;
        }
        ASSERT_TRUE(QFile::remove(photoPath(2)));
        // The file is overwritten with a few bytes that are no picture, so the load finds a file
        // but cannot decode it. This differs from serial 2, whose file is gone.
        QFile damaged(photoPath(3));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("\xff\xd8\xff\xe0 not a picture");
        damaged.close();
        // Messages from the saves are dropped so that each test sees only the messages of its own
        // loads.
        reporter.messages.clear();
    }

    void TearDown() override { CloseCard(s, env()); }

    QString photoPath(long long serial)
    {
        // This is a reading path: createDirectories is false, so looking the path up never creates
        // directories.
        return RecordFilePath(s, s, CardRegistry(tmp.home()), 1, serial, QStringLiteral(".JPG"), {.createDirectories = false}).path;
    }

    // What a load of serial leaves: the photo's flags, its centre colour and
    // the messages shown.
    struct Loaded {
        bool ok = false;
        bool empty = true;
        bool error = false;
        QSize size;
        QRgb centre = 0;
        QStringList messages;
        bool operator==(const Loaded&) const = default;
    };
    // Sets currentSerial before loading, as every load in these tests does. A null photos pointer
    // makes the load read the photo file itself. The picture is taken from CardRenderInput, which
    // is what would be drawn, and its centre pixel is masked with 0xffffff so alpha plays no part.
    Loaded loadRecord(long long serial, const RecordPhotos* photos)
    {
        reporter.messages.clear();
        s.currentSerial = serial;
        Loaded loaded;
        loaded.ok = LoadRecordBySerial(s, env(), serial, photos).ok();
        loaded.empty = s.photoAEmpty;
        loaded.error = s.photo(1)->error;
        const render::RenderInput input = CardRenderInput(s);
        const QImage& picture = input.photos[0].image;
        loaded.size = picture.size();
        if (!picture.isNull())
            loaded.centre = picture.pixel(picture.width() / 2, picture.height() / 2) & 0xffffff;
        loaded.messages = reporter.texts();
        return loaded;
    }

    CardState s;
};

bool Near(QRgb a, QRgb b)
{
    // Each channel may differ by up to 7, because a photo saved as JPEG comes back with slightly
    // shifted colours.
    return std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8 && std::abs(qBlue(a) - qBlue(b)) < 8;
}

TEST_F(PhotoReadAheadTest, PhotosReadAheadLoadAsTheirFilesDoAtThePrintSize)
{
    RecordRun run(s);
    PhotoReadAhead ahead(s, CardRegistry(tmp.home()), {1, 2, 3, 4, 5}, {.photoDpi = 300, .depth = 2});
    for (long long serial = 1; serial <= 5; ++serial) {
        const std::optional<RecordPhotos> photos = ahead.take(serial);
        ASSERT_TRUE(photos) << serial;
        EXPECT_EQ(photos->serial, serial);
        const Loaded early = loadRecord(serial, &*photos);
        // The same serial is loaded twice, first with the read-ahead photos and then from the
        // file. Every outcome must agree, including the messages for the removed and the damaged
        // file and the empty flag for record 5.
        const Loaded read = loadRecord(serial, nullptr);
        SCOPED_TRACE(serial);
        EXPECT_EQ(early.ok, read.ok);
        EXPECT_EQ(early.empty, read.empty);
        EXPECT_EQ(early.error, read.error);
        EXPECT_EQ(early.messages, read.messages);
        EXPECT_EQ(early.size.isEmpty(), read.size.isEmpty());
        EXPECT_TRUE(Near(early.centre, read.centre)) << std::hex << early.centre << " " << read.centre;
        // Serials 1 and 4 hold real photos. Read from the file they keep 480 × 600 pixels. The
        // read-ahead scales to the 24 × 30 mm slot at 300 dpi, which is 284 × 355, and may come
        // out slightly larger but stays under 300 wide.
        if (serial == 1 || serial == 4) {
            EXPECT_EQ(read.size, QSize(480, 600));
            EXPECT_GE(early.size.width(), 284);
            EXPECT_GE(early.size.height(), 355);
            EXPECT_LT(early.size.width(), 300);
        }
    }
    // The removed file and the damaged one give the same wording. Record 5, saved without a photo,
    // loads as empty.
    EXPECT_EQ(loadRecord(2, nullptr).messages, QStringList{QStringLiteral("Problem reading the photo for this card.")});
    EXPECT_EQ(loadRecord(3, nullptr).messages, QStringList{QStringLiteral("Problem reading the photo for this card.")});
    EXPECT_TRUE(loadRecord(5, nullptr).empty);
}

TEST_F(PhotoReadAheadTest, ARecordTakenOutOfTurnIsReadByItsLoad)
{
    // The list holds serial 1 twice, first and last, and depth 1 is used.
    PhotoReadAhead ahead(s, CardRegistry(tmp.home()), {1, 2, 3, 4, 1}, {.photoDpi = 300, .depth = 1});
    const std::optional<RecordPhotos> fourth = ahead.take(4);   // records 1 to 3 are passed over
    ASSERT_TRUE(fourth);
    EXPECT_TRUE(Near(loadRecord(4, &*fourth).centre, qRgb(20, 20, 220)));
    EXPECT_FALSE(ahead.take(2));   // behind: its load reads the file
    EXPECT_FALSE(ahead.take(9));   // not in the run
    // Serial 1's second place in the list is still ahead, so it can be taken once. A second take
    // of 1 then finds nothing left.
    const std::optional<RecordPhotos> again = ahead.take(1);
    ASSERT_TRUE(again);
    EXPECT_TRUE(Near(loadRecord(1, &*again).centre, qRgb(220, 20, 20)));
    EXPECT_FALSE(ahead.take(1));
}

TEST_F(PhotoReadAheadTest, ARunStoppedEarlyEndsItsReadingAndTheCardInHandGetsTheWholePhoto)
{
    {
        std::vector<long long> serials;
        for (int k = 0; k < 200; ++k)
            serials.push_back(1 + k % 5);
        PhotoReadAhead ahead(s, CardRegistry(tmp.home()), serials, {.photoDpi = 300, .depth = 4});
        const std::optional<RecordPhotos> first = ahead.take(1);
        ASSERT_TRUE(first);
        EXPECT_TRUE(loadRecord(1, &*first).ok);
    }   // the reading thread stops and is joined here, 199 records short
    // After the run the slot holds no image. ReadPhotosInFull then reads the whole 480 × 600 file,
    // leaves drawn null, and the photo is not black.
    EXPECT_TRUE(s.photo(1)->image.isNull());
    ReadPhotosInFull(s, CardRegistry(tmp.home()));
    EXPECT_EQ(s.photo(1)->image.image().size(), QSize(480, 600));
    EXPECT_TRUE(s.photo(1)->drawn.isNull());
    EXPECT_FALSE(IsBlackPhoto(*s.photo(1)));
}

} // namespace
