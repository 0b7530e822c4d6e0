/*
 * Tests what the capture commands do to a slot's picture: loading a file through the scripted
 * dialog, importing scanned or device pictures, the display images and crops that follow, saving
 * with format codes and JPEG quality, the all-black check and copying to the clipboard. Every test
 * opens a card with one 30 × 40 photo object through openWith, choosing slot A's source kind.
 */
#include "tests/capture/CaptureFixture.h"

#include "capture/PictureClipboard.h"
#include "capture/ScannerRequests.h"

#include <QClipboard>
#include <QDir>

using namespace capture;

namespace {

std::array<int, 4> Edges(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

class PicturesTest : public CaptureFixture {
protected:
    // A card with one 30 × 40 photo object whose source is of kind.
    void openWith(int kind)
    {
        loadCard({{30, 40}});
        ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
        // The one-list answer becomes slot A's source kind.
        host.camera = kind;
        ASSERT_TRUE(OpenPhotoSources(photos, capEnv()));
    }
    cardstore::PhotoSlot& slotA() { return *s.photo(1); }
    capture::PhotoDisplay& displayA() { return *photos.display(1); }
};

TEST_F(PicturesTest, FileSourceLoadsTheChosenPictureWhateverTheCaseOfItsEnding)
{
    openWith(SourceKind::File);
    // The area the display images are fitted into; 400 × 300 fits 200 × 150 exactly.
    photos.photoArea = QSize(200, 150);
    // Upper-case ending, to show the loader matches endings in any case.
    const QString file = writePicture("Pictures/FACE.JPG", 400, 300);
    host.files = {file};

    ASSERT_TRUE(TakePicture(photos, capEnv()));
    EXPECT_EQ(slotA().image.image().size(), QSize(400, 300));
    EXPECT_EQ(photos.current->picture, (PictureSize{400, 300, 24}));
    EXPECT_EQ(photos.current->fileName, file);
    EXPECT_EQ(photos.current->loadFormat, 4);
    // Display images at the fitted size; the screen's one with a palette.
    EXPECT_EQ(displayA().display8.image().size(), QSize(200, 150));
    EXPECT_EQ(displayA().display8.bits(), 8);
    EXPECT_EQ(displayA().display24.image().size(), QSize(200, 150));
    const QColor shown = displayA().display8.image().pixelColor(100, 75);   // JPEG: nearly the colour
    EXPECT_NEAR(shown.red(), 40, 3);
    EXPECT_NEAR(shown.green(), 120, 3);
    EXPECT_NEAR(shown.blue(), 200, 3);
    // 400 × 300 into a 30 × 40 frame: width trunc(30 × 300 / 40) = 225, left (400 − 225) / 2 = 87.
    EXPECT_EQ(Edges(slotA().crop), (std::array<int, 4>{87, 0, 312, 300}));
    // The picture crop scaled by 200/400 across and 150/300 down, each edge truncated: 87 becomes
    // 43, 312 becomes 156.
    EXPECT_EQ(Edges(displayA().displayCrop), (std::array<int, 4>{43, 0, 156, 150}));
    // Busy calls balanced, with at least one shown during the load.
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_GT(host.busyShown, 0);

    ClosePhotoSources(photos, capEnv());
    // JPEG's type index 0 is what the close writes back.
    EXPECT_EQ(ini().readString("General", "FileImportType"), QStringLiteral("0"));
}

TEST_F(PicturesTest, EachEndingGivesItsLoadFormatAndTypeIndex)
{
    // Each ending maps to a load format code and to the file type index that FileImportType
    // stores.
    const struct {
        const char* name;
        int loadFormat, fileType;
    } cases[] = {{"p.bmp", 0, 1}, {"p.PNG", 8, 5}, {"p.Tif", 3, 4}, {"p.pcx", 5, 2}, {"p.TGA", 7, 3}, {"p.jpg", 4, 0}};
    openWith(SourceKind::File);
    for (const auto& c : cases) {
        const QString file = writePicture(QStringLiteral("Pictures/%1").arg(c.name), 30, 40);
        host.files = {file};
        ASSERT_TRUE(TakePicture(photos, capEnv())) << c.name;
        EXPECT_EQ(photos.current->loadFormat, c.loadFormat) << c.name;
        EXPECT_EQ(photos.current->fileTypeIndex, c.fileType) << c.name;
        // A 30 × 40 picture has the frame's shape, so the crop is the whole picture.
        EXPECT_EQ(Edges(slotA().crop), (std::array<int, 4>{0, 0, 30, 40})) << c.name;
    }
}

TEST_F(PicturesTest, RefusedOrCancelledFileLeavesTheSlotAsItWas)
{
    openWith(SourceKind::File);
    host.files = {writePicture("Pictures/a.png", 64, 48)};
    ASSERT_TRUE(TakePicture(photos, capEnv()));
    // A marker the refused file below must leave unchanged.
    photos.current->fileTypeIndex = 5;

    const QString jpeg = writePicture("Pictures/b.jpeg", 10, 10);
    host.files = {jpeg, std::nullopt};
    EXPECT_FALSE(TakePicture(photos, capEnv()));   // ".jpeg" is not one of the endings
    EXPECT_EQ(photos.current->fileTypeIndex, 5);
    EXPECT_FALSE(TakePicture(photos, capEnv()));   // cancelled
    EXPECT_TRUE(photos.current->fileName.isEmpty());
    EXPECT_EQ(slotA().image.image().size(), QSize(64, 48));
    EXPECT_FALSE(slotA().error);
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(PicturesTest, UnreadableFileSetsTheErrorFlag)
{
    openWith(SourceKind::File);
    // Given a .png ending so it passes the ending check and fails only when decoded.
    tmp.write("Pictures/broken.png", "not a picture");
    host.files = {tmp.file("Pictures/broken.png")};
    EXPECT_FALSE(TakePicture(photos, capEnv()));
    EXPECT_TRUE(slotA().error);
    // After a failed decode the slot holds no image, not the earlier one.
    EXPECT_TRUE(slotA().image.isNull());
}

TEST_F(PicturesTest, NoCameraTakesNothing)
{
    openWith(SourceKind::NoCamera);
    const QImage before = slotA().image.image();
    EXPECT_FALSE(TakePicture(photos, capEnv()));
    // A no-camera source returns false without opening the file dialog.
    EXPECT_EQ(host.fileDialogs, 0);
    EXPECT_EQ(slotA().image.image(), before);
}

TEST_F(PicturesTest, ImportedPictureKeepsItsSizeAndShowsAtTheThumbnailSize)
{
    openWith(SourceKind::Twain);
    QImage scan(400, 300, QImage::Format_RGB32);
    scan.fill(QColor(200, 30, 30));
    ASSERT_TRUE(ImportScannedPicture(photos, capEnv(), scan));

    EXPECT_EQ(slotA().image.image().size(), QSize(400, 300));
    EXPECT_EQ(slotA().image.bits(), 24);
    EXPECT_EQ(photos.current->picture, (PictureSize{400, 300, 24}));
    EXPECT_EQ(displayA().display8.image().size(), QSize(175, 132));
    EXPECT_EQ(Edges(slotA().crop), (std::array<int, 4>{87, 0, 312, 300}));
    // The display crop lies in the display images.
    EXPECT_EQ(Edges(displayA().displayCrop), (std::array<int, 4>{38, 0, 136, 132}));
}

TEST_F(PicturesTest, EightBitPictureIsShownThroughItsOwnPalette)
{
    openWith(SourceKind::Twain);
    QImage scan(40, 20, QImage::Format_Indexed8);
    // Index 1 is blue and every pixel holds 1, so blue on screen shows the picture's own colour
    // table was applied.
    scan.setColorTable({qRgb(255, 255, 0), qRgb(0, 0, 255)});
    scan.fill(1);
    ASSERT_TRUE(ImportDib(photos, capEnv(), scan));
    EXPECT_EQ(slotA().image.bits(), 8);
    EXPECT_EQ(displayA().display8.image().pixelColor(3, 3), QColor(0, 0, 255));
}

TEST_F(PicturesTest, LoadingKeepsTheDisplayWhenAskedOrWhileABatchPrints)
{
    openWith(SourceKind::File);
    const QString file = writePicture("Pictures/p.png", 90, 60, Qt::green);
    const QImage shown = displayA().display8.image();
    // keepDisplay leaves the display images as they were although the picture changes.
    ASSERT_TRUE(LoadPictureFile(photos, capEnv(), 1, file, 8, {.keepDisplay = true}));
    EXPECT_EQ(displayA().display8.image(), shown);
    // A batch being printed has the same effect without the option.
    photos.batchPrinting = true;
    ASSERT_TRUE(LoadPictureFile(photos, capEnv(), 1, file, 8));
    EXPECT_EQ(displayA().display8.image(), shown);
    photos.batchPrinting = false;
    ASSERT_TRUE(LoadPictureFile(photos, capEnv(), 1, file, 8));
    EXPECT_EQ(displayA().display8.image().pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(photos.current->picture, (PictureSize{90, 60, 24}));
}

TEST_F(PicturesTest, SaveWithAnUnknownFormatCodeTouchesNoFile)
{
    openWith(SourceKind::NoCamera);
    const QString dir = tmp.file("Out");
    QDir().mkpath(dir);
    // 9 is no save format code, so the save fails, sets the slot's error flag and leaves the
    // directory empty.
    EXPECT_FALSE(SavePictureFile(photos, capEnv(), 1, dir + "/photo.JPG", 9));
    EXPECT_TRUE(slotA().error);
    EXPECT_TRUE(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(PicturesTest, JpegIsSavedAtThePictureQuality)
{
    openWith(SourceKind::NoCamera);
    // Varied pixels so the JPEG quality leaves a mark that gm identify can read.
    QImage noise(64, 64, QImage::Format_RGB888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * y) % 256, (x + 3 * y) % 256));
    ASSERT_TRUE(slotA().image.assign(noise));
    const struct {
        const char* compression;
        const char* lock;
        const char* thumbnail;
        const char* name;
        int quality;
    } cases[] = {
        {"30", "0", "50", "Face", 30},
        {"0", "0", "50", "Face", 90},   // 0 counts as 90
        {"30", "1", "50", "Face", 90},  // locked at 90
        {"30", "0", "50", "Thumbprint", 50},
    };
    // Each case rewrites the three settings and refreshes the quality for a caption: Thumbprint
    // takes ThumbnailComp, Face takes Compression, where 0 means 90 and a set lock forces 90.
    for (const auto& c : cases) {
        ASSERT_TRUE(ini().writeString("Database", "Compression", c.compression));
        ASSERT_TRUE(ini().writeString("Database", "LockCompression", c.lock));
        ASSERT_TRUE(ini().writeString("General", "ThumbnailComp", c.thumbnail));
        RefreshPictureQuality(photos, capEnv(), QString::fromLatin1(c.name));
        const QString path = tmp.file("Out/q.jpg");
        ASSERT_TRUE(SavePictureFile(photos, capEnv(), 1, path, 4));
        // Read back under the name q.JPG, which the save produces for the .jpg path.
        EXPECT_EQ(capturetest::GmIdentify("%Q", tmp.file("Out/q.JPG")), QString::number(c.quality)) << c.name;
    }
}

TEST_F(PicturesTest, BlackMeansEveryPixelLooksBlack)
{
    openWith(SourceKind::Twain);
    // A new slot's blank picture counts as black.
    EXPECT_TRUE(IsPhotoBlack(capEnv()));   // the blank picture of a new slot

    QImage picture(8, 8, QImage::Format_Indexed8);
    // Index 0 is white, so the result must come from the palette colour, not from the index value.
    picture.setColorTable({qRgb(255, 255, 255)});   // index 0 is white here
    picture.fill(0);
    ASSERT_TRUE(ImportDib(photos, capEnv(), picture));
    EXPECT_FALSE(IsPhotoBlack(capEnv()));

    QImage dark(8, 8, QImage::Format_RGB888);
    dark.fill(Qt::black);
    // A single pixel with blue 1 is enough to make the picture not black.
    dark.setPixelColor(7, 7, QColor(0, 0, 1));
    ASSERT_TRUE(ImportDib(photos, capEnv(), dark));
    EXPECT_FALSE(IsPhotoBlack(capEnv()));
    // A slot whose image has been released counts as black.
    slotA().image.release();
    EXPECT_TRUE(IsPhotoBlack(capEnv()));
}

TEST_F(PicturesTest, CopiedPictureIsOnTheClipboard)
{
    openWith(SourceKind::Twain);
    QImage picture(30, 20, QImage::Format_RGB888);
    picture.fill(QColor(10, 200, 90));
    ASSERT_TRUE(ImportDib(photos, capEnv(), picture));
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(CopyPictureToClipboard(slotA(), *clipboard));
    const QImage pasted = clipboard->image();
    EXPECT_EQ(pasted.size(), QSize(30, 20));
    EXPECT_EQ(pasted.pixelColor(5, 5), QColor(10, 200, 90));

    slotA().image.release();
    // With no image there is nothing to copy and the call returns false.
    EXPECT_FALSE(CopyPictureToClipboard(slotA(), *clipboard));
}

} // namespace
