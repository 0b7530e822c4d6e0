/*
 * Tests how photo slots are made from a card's photo objects and how camera choices become
 * sources: slot creation with one shared no-camera source, a card without photos, chosen kinds
 * written back to the program ini, list preselection, the file type index kept across close, and
 * switching slots with their shutter modes. Each test loads a card and calls CreatePhotoSlots,
 * most then OpenPhotoSources with scripted host answers.
 */
#include "tests/capture/CaptureFixture.h"

#include "capture/ScannerRequests.h"

using namespace capture;

namespace {

using PhotoSlotsTest = CaptureFixture;

// Right and bottom exclusive, the form the expected crops are written in.
std::array<int, 4> Edges(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

TEST_F(PhotoSlotsTest, CardWithTwoPhotosGetsTwoSlotsSharingOneNoCameraSource)
{
    loadCard({{30, 40}, {36, 24}});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));

    ASSERT_TRUE(photos.sourceA);
    // Before any camera is chosen, both slots point to one no-camera source object.
    EXPECT_EQ(photos.sourceA.get(), photos.sourceB.get());
    EXPECT_EQ(photos.current.get(), photos.sourceA.get());
    EXPECT_EQ(photos.sourceA->kind, SourceKind::NoCamera);
    EXPECT_FALSE(photos.sourcesOpen);
    EXPECT_EQ(s.currentPhotoSlot, 1);
    EXPECT_EQ(photos.whichSlot, 1);

    const cardstore::PhotoSlot& a = *s.photo(1);
    const cardstore::PhotoSlot& b = *s.photo(2);
    EXPECT_EQ(a.sourceLetter, QLatin1Char('a'));
    EXPECT_EQ(b.caption, QStringLiteral("Profile"));
    EXPECT_EQ(photos.display(1)->frame, QRect(0, 0, 30, 40));
    // A blank capture image at the source's picture size, display images at
    // its thumbnail size.
    EXPECT_EQ(a.image.image().size(), QSize(384, 256));
    EXPECT_EQ(a.image.bits(), 24);
    EXPECT_EQ(photos.display(1)->display24.image().size(), QSize(174, 116));
    EXPECT_EQ(photos.display(1)->display8.bits(), 8);
    // 384 × 256 into 30 × 40: width trunc(30 × 256 / 40) = 192, centred.
    EXPECT_EQ(Edges(a.crop), (std::array<int, 4>{96, 0, 288, 256}));
    // 384 × 256 and 36 × 24 have the same ratio.
    EXPECT_EQ(Edges(b.crop), (std::array<int, 4>{0, 0, 384, 256}));
}

TEST_F(PhotoSlotsTest, CardWithoutPhotosStillHasSlotAFramedLikeTheSource)
{
    loadCard({});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
    ASSERT_NE(s.photo(1), nullptr);
    EXPECT_EQ(s.photo(2), nullptr);
    EXPECT_FALSE(photos.sourceB);
    // With no photo object, slot A's frame is the source's picture size 384 × 256, so the crop is
    // the whole picture.
    EXPECT_EQ(photos.display(1)->frame, QRect(0, 0, 384, 256));
    EXPECT_EQ(Edges(s.photo(1)->crop), (std::array<int, 4>{0, 0, 384, 256}));

    EXPECT_TRUE(OpenPhotoSources(photos, capEnv()));
    EXPECT_TRUE(host.listsShown.empty());   // nothing to ask
    EXPECT_TRUE(photos.sourcesOpen);
}

TEST_F(PhotoSlotsTest, CameraChoiceMakesTheSourcesAndWritesTheKindsBack)
{
    loadCard({{30, 40}, {30, 40}});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
    // The cases run in turn on the same state, each reopening the sources: -1 (no camera) on both
    // sides shares one source, any real camera kind gives each slot its own, and a closed dialog
    // counts as -1 on both.
    struct {
        std::optional<std::pair<int, int>> answer;
        bool shared;
        QString cameraA, cameraB;
    } cases[] = {
        {std::pair{-1, -1}, true, "-1", "-1"},
        {std::pair{22, 22}, false, "22", "22"},
        {std::pair{24, 24}, false, "24", "24"},
        {std::pair{22, -1}, false, "22", "-1"},
        {std::nullopt, true, "-1", "-1"},   // the dialog closed: no camera
    };
    for (const auto& c : cases) {
        host.cameras = c.answer;
        ASSERT_TRUE(OpenPhotoSources(photos, capEnv()));
        EXPECT_EQ(photos.sourceA.get() == photos.sourceB.get(), c.shared) << c.cameraA.toStdString();
        // The chosen kinds are written as numbers under CameraInfo, one key per slot.
        EXPECT_EQ(ini().readString("CameraInfo", "CameraA"), c.cameraA);
        EXPECT_EQ(ini().readString("CameraInfo", "CameraB"), c.cameraB);
        EXPECT_TRUE(photos.sourcesOpen);
        EXPECT_EQ(photos.current.get(), photos.sourceA.get());
    }
    // No case, the closed dialog included, reports a message.
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(PhotoSlotsTest, TwoScannerSourcesKeepTheirOwnDeviceNames)
{
    loadCard({{30, 40}, {30, 40}});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
    host.cameras = std::pair{22, 22};
    ASSERT_TRUE(OpenPhotoSources(photos, capEnv()));
    // Marks A's device name so the check below shows B did not take it over.
    photos.sourceA->scannerName = QStringLiteral("test:0");
    SelectPhotoSlot(photos, capEnv(), 2);
    EXPECT_EQ(photos.current.get(), photos.sourceB.get());
    EXPECT_TRUE(photos.current->scannerName.isEmpty());   // its own first selection is still to come
}

TEST_F(PhotoSlotsTest, ListsArePreselectedFromTheStoredKindAndAStrangeKindIsWrittenBackAsChosen)
{
    loadCard({{30, 40}});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
    // 5 matches no list entry's kind, so nothing can be preselected from it.
    ASSERT_TRUE(ini().writeString("CameraInfo", "CameraA", "5"));
    host.camera = SourceKind::File;
    ASSERT_TRUE(OpenPhotoSources(photos, capEnv()));

    ASSERT_EQ(host.listsShown.size(), 1u);
    const CameraList& list = host.listsShown[0];
    EXPECT_EQ(list.caption, QStringLiteral("Face"));
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].text, QStringLiteral("No Camera"));
    EXPECT_EQ(list.entries[1].text, QStringLiteral("TWAIN capture"));
    EXPECT_EQ(list.entries[2].text, QStringLiteral("Load Images From File"));
    EXPECT_EQ(list.selected, 0);   // no entry for 5
    // The chosen File kind, 24, replaces the unknown 5 in the ini.
    EXPECT_EQ(ini().readString("CameraInfo", "CameraA"), QStringLiteral("24"));

    host.listsShown.clear();
    ASSERT_TRUE(OpenPhotoSources(photos, capEnv()));
    // Reopening reads back 24, which preselects the third entry.
    EXPECT_EQ(host.listsShown.at(0).selected, 2);
}

TEST_F(PhotoSlotsTest, FileSourceWritesItsTypeIndexWhenItGoes)
{
    loadCard({{30, 40}});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
    ASSERT_TRUE(ini().writeString("General", "FileImportType", "3"));
    host.camera = SourceKind::File;
    ASSERT_TRUE(OpenPhotoSources(photos, capEnv()));
    EXPECT_EQ(photos.sourceA->fileTypeIndex, 3);
    // Changed after opening, so the value read below can only have been written by
    // ClosePhotoSources.
    photos.sourceA->fileTypeIndex = 5;
    ClosePhotoSources(photos, capEnv());
    EXPECT_EQ(ini().readString("General", "FileImportType"), QStringLiteral("5"));
    // Closing drops both sources and the current pointer.
    EXPECT_FALSE(photos.sourceA || photos.sourceB || photos.current);
    EXPECT_FALSE(photos.sourcesOpen);
}

TEST_F(PhotoSlotsTest, SelectingASlotSwitchesSourceAndReadsItsShutterMode)
{
    loadCard({{30, 40}, {30, 40}});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
    // Slot A gets TWAIN (22) and slot B a file source (24).
    host.cameras = std::pair{22, 24};
    ASSERT_TRUE(ini().writeString("General", "ShutterModeA", "3"));
    ASSERT_TRUE(ini().writeString("General", "ShutterModeB", "2"));
    ASSERT_TRUE(OpenPhotoSources(photos, capEnv()));
    // Opening reads slot A's shutter mode, since A starts current.
    EXPECT_EQ(photos.shutterMode, 3);

    // SelectPhotoSlot returns the shutter mode of the slot now current: ShutterModeB's 2.
    EXPECT_EQ(SelectPhotoSlot(photos, capEnv(), 2), 2);
    EXPECT_EQ(s.currentPhotoSlot, 2);
    // whichSlot is 0 while B is current and 1 for A.
    EXPECT_EQ(photos.whichSlot, 0);
    EXPECT_EQ(photos.current->kind, SourceKind::File);
    // Already current: nothing is read again.
    ASSERT_TRUE(ini().writeString("General", "ShutterModeB", "7"));
    EXPECT_EQ(SelectPhotoSlot(photos, capEnv(), 2), 2);
    // Back to A, whose mode is 3.
    EXPECT_EQ(SelectPhotoSlot(photos, capEnv(), 1), 3);
    EXPECT_EQ(photos.current->kind, SourceKind::Twain);
    EXPECT_EQ(photos.whichSlot, 1);
}

TEST_F(PhotoSlotsTest, SlotBOnACardWithOnePhotoActsAsSlotA)
{
    loadCard({{30, 40}});
    ASSERT_TRUE(CreatePhotoSlots(photos, capEnv()));
    ASSERT_TRUE(ini().writeString("General", "ShutterModeA", "4"));
    s.currentPhotoSlot = 2;   // as if B had been current
    // The card has one photo object, so slot 2 falls back to slot 1: the result is ShutterModeA's
    // 4 and slot 1 becomes current.
    EXPECT_EQ(SelectPhotoSlot(photos, capEnv(), 2), 4);
    EXPECT_EQ(s.currentPhotoSlot, 1);
}

} // namespace
