/*
 * Tests the card-design editor: the on-screen scale for a card size, the object model with its
 * per-kind limits, creation geometry, indexes and z-order, unit conversions and the persisted
 * editor settings. Every DesignModel starts with a user field at index 1 named "Date", and
 * ClearDesign brings it back, so counts in these tests include it. Objects are addressed by a kind
 * plus a per-kind index, bundled as a ZOrderEntry. Settings are read from and written to a profile
 * file under a temporary home.
 */
#include "editor/DesignModel.h"
#include "editor/DesignUnits.h"
#include "editor/DesignSettings.h"
#include "platform/core/ProfileFile.h"
#include "tests/support/TempHome.h"
#include "tests/support/RecordingReporter.h"

#include <gtest/gtest.h>

using namespace editor;

namespace {

// Creates one object by a drag from a to b and records a failure without stopping the test, so a
// refused creation shows up as a failed expectation.
ZOrderEntry Make(DesignModel& m, ObjectKind kind, QPointF a = {40, 40}, QPointF b = {120, 80})
{
    auto made = m.createObject({kind, a, b});
    EXPECT_TRUE(made.ok()) << made.error().toStdString();
    // On failure it hands back index 0, which no created object gets, so later lookups through
    // this entry find nothing instead of reading a value that isn't there.
    return made.ok() ? made.value() : ZOrderEntry{kind, 0};
}

} // namespace

// The scale is pixels per millimetre: 340 divided by the height, unless the width at that scale
// would exceed 609 pixels, in which case it is 609 divided by the width.
TEST(SurfaceScale, FollowsTheHeightUnlessTheWidthWouldPass609Pixels)
{
    // Worked values: 85 x 53 gives 85 * 340 / 53 ≈ 545 px, which stays under 609, so the height
    // rules; 101 x 54 gives about 636 px, so the width rules.
    struct Case { double w, h, scale; };
    const Case cases[] = {
        {85, 53, 340.0 / 53},     // credit card
        {200, 50, 609.0 / 200},   // 1360 px wide at 340/50
        {139, 99, 340.0 / 99},    // L7169 label sheet: 477 px
        {101, 54, 609.0 / 101},   // 636 px at 340/54
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SurfaceScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
    // The remaining checks pin the sizes and chosen entries of the built-in tables: label sheets,
    // symbologies and the save formats offered to the user.
    EXPECT_EQ(LabelSheets().size(), 48u);
    EXPECT_EQ(Symbologies()[10].name, QStringLiteral("EAN-128"));
    EXPECT_EQ(Symbologies()[25].mode, CheckDigitMode::UserChoice);
    EXPECT_EQ(OfferedSaveFormats().front().shown, QStringLiteral("Access 95"));
    EXPECT_EQ(OfferedSaveFormats().size(), 8u);
    // A shown name that matches no offered format still maps to a stored kind rather than failing.
    EXPECT_EQ(KindForShownFormat(QStringLiteral("nonsense")), QStringLiteral("Access95"));
}

// Clearing a design removes every object and resets the header, leaving only the hidden, key
// "Date" user field at index 1.
TEST(DesignModel, ClearDesignLeavesOnlyTheDateField)
{
    DesignModel m;
    Make(m, ObjectKind::Label);
    Make(m, ObjectKind::Barcode);
    m.header.cardName = QStringLiteral("Staff");
    m.ClearDesign();
    // The z-order holds exactly one entry after the clear, so nothing that was deleted leaves a
    // gap behind.
    ASSERT_EQ(m.zOrder(), (std::vector<ZOrderEntry>{{ObjectKind::User, 1}}));
    EXPECT_EQ(m.objectCount(), 1);
    const auto& date = m.object(ObjectKind::User, 1)->as<UserProps>();
    EXPECT_EQ(date.name, QStringLiteral("Date"));
    EXPECT_TRUE(date.keyField);
    EXPECT_EQ(m.object(ObjectKind::User, 1)->tag, InvisibleTag());
    EXPECT_TRUE(m.header.cardName.isEmpty());
    // The header kind goes back to its default as well as the card name being emptied.
    EXPECT_EQ(m.header.kind, QStringLiteral("Access11"));
}

// The limit of 64 covers objects of every kind together, and the Date field counts as the first of
// them.
TEST(DesignModel, SixtyFourObjectsAtMost)
{
    DesignModel m;
    // Indexes 2 to 63 add 62 shapes, which with the Date field makes 63 objects.
    for (int i = 2; i <= 63; ++i)
        Make(m, ObjectKind::Shape);
    ASSERT_FALSE(m.creationRefusal(ObjectKind::Label));
    Make(m, ObjectKind::Label);   // the 64th
    // The refusal caption names the kind that was being created (here the date object), not the
    // kind that filled the card.
    auto refusal = m.creationRefusal(ObjectKind::Date);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, QStringLiteral("You are allowed a maximum of 64 objects on a card"));
    EXPECT_EQ(refusal->caption, QStringLiteral("Expiry Date Object Error"));
    // createObject enforces the same limit that creationRefusal reports, so the count stays at 64.
    EXPECT_FALSE(m.createObject({ObjectKind::Label, {40, 40}, {80, 80}}).ok());
    EXPECT_EQ(m.objectCount(), 64);
}

// Each case builds a fresh model holding the listed objects and then asks whether one more of the
// next kind may be made.
TEST(DesignModel, KindLimitsAndTheirMessages)
{
    struct Case {
        std::vector<ObjectKind> existing;
        ObjectKind next;
        const char* text;   // nullptr: allowed
    };
    using K = ObjectKind;
    // Two photos are allowed, but a thumbprint takes one of the photo places, so a thumbprint with
    // a photo refuses both kinds; serial objects have no per-kind limit.
    const Case cases[] = {
        {{K::Photo, K::Photo}, K::Photo, "You can only have 2 photo objects on a card"},
        {{K::Thumb, K::Photo}, K::Photo, "You can only have one photo object and one thumbprint object on a card"},
        {{K::Thumb}, K::Photo, nullptr},
        {{K::Thumb}, K::Thumb, "You can only have one thumbprint object on a card"},
        {{K::Photo, K::Photo}, K::Thumb, "You can only have one photo object and one thumbprint object on a card"},
        {{K::Stripe}, K::Stripe, "You can only have one magnetic stripe object on a card"},
        {{K::Signature}, K::Signature, "You can only have one signature object on a card"},
        {{K::Chip}, K::Chip, "You can only have one chip object on a card"},
        {{K::Serial, K::Serial}, K::Serial, nullptr},
    };
    for (const auto& c : cases) {
        DesignModel m;
        for (auto k : c.existing)
            Make(m, k);
        auto refusal = m.creationRefusal(c.next);
        if (!c.text) {
            EXPECT_FALSE(refusal) << KindString(c.next).toStdString();
            continue;
        }
        ASSERT_TRUE(refusal) << c.text;
        EXPECT_EQ(refusal->text, QString::fromLatin1(c.text));
        // Every refusal in this table is shown with the exclamation icon.
        EXPECT_EQ(refusal->icon, platform::Message::Icon::Exclamation);
    }
}

// User fields have their own limit of 64, and the automatic Date field counts towards it.
TEST(DesignModel, UserFieldLimitCountsTheDateField)
{
    DesignModel m;
    // 63 created fields plus the Date field make 64, so the next one is refused.
    for (int i = 2; i <= 64; ++i)
        Make(m, ObjectKind::User);
    auto refusal = m.creationRefusal(ObjectKind::User);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, QStringLiteral("Maximum of 64 user objects allowed"));
    EXPECT_EQ(refusal->caption, QStringLiteral("User Object Error"));
}

// A drag is normalised into a rectangle inside the card, and some kinds then override the drawn
// size.
TEST(DesignModel, CreationGeometry)
{
    DesignModel m;   // credit card: right edge 576, bottom edge 371
    // A click without dragging: 15 x 15 at the click point.
    auto click = Make(m, ObjectKind::Label, {100, 100}, {100, 100});
    // A drag from a point to itself makes the minimum 15 x 15 pixel object at that point.
    EXPECT_EQ(m.object(click)->rect, QRectF(100, 100, 15, 15));
    // Drawn backwards: the same object.
    auto back = Make(m, ObjectKind::Label, {200, 150}, {100, 100});
    auto forward = Make(m, ObjectKind::Label, {100, 100}, {200, 150});
    EXPECT_EQ(m.object(back)->rect, m.object(forward)->rect);
    // Clamped into the card.
    auto wide = Make(m, ObjectKind::Label, {0, 0}, {900, 900});
    // The clamp keeps the object one pixel inside the card's edges, with the top-left corner at
    // (32, 30).
    EXPECT_EQ(m.object(wide)->rect, QRectF(QPointF(32, 30), QPointF(m.rightEdge() - 1, m.bottomEdge() - 1)));
    // A thumbprint 100 wide and 42 high is 40 wide.
    auto thumb = Make(m, ObjectKind::Thumb, {100, 100}, {200, 142});
    // Only the width is replaced: the drawn 42-pixel height is kept while the 100-pixel width
    // becomes 40.
    EXPECT_EQ(m.object(thumb)->rect.size(), QSizeF(40, 42));
    // A photo on a credit card is 25 x 32 mm whatever was drawn.
    auto photo = Make(m, ObjectKind::Photo, {100, 100}, {110, 110});
    // A photo's size is held in millimetres in its properties, independent of the pixels drawn.
    const auto& p = m.object(photo)->as<PhotoProps>();
    EXPECT_DOUBLE_EQ(p.widthMm, 25);
    EXPECT_DOUBLE_EQ(p.heightMm, 32);
    // The description and letter follow the order of creation: the first photo gets "photo 1" and
    // "a", the second "photo 2" and "b".
    EXPECT_EQ(p.description, QStringLiteral("photo 1"));
    EXPECT_EQ(p.letter, QStringLiteral("a"));

    DesignModel two;
    Make(two, ObjectKind::Photo);
    EXPECT_EQ(two.object(Make(two, ObjectKind::Photo))->as<PhotoProps>().letter, QStringLiteral("b"));
    EXPECT_EQ(two.object(ObjectKind::Photo, 2)->as<PhotoProps>().description, QStringLiteral("photo 2"));
}

// On a card too narrow for a 25 x 32 mm photo, the photo shrinks, keeping the 25:32 proportion.
TEST(DesignModel, PhotoOnSmallCards)
{
    DesignModel m;
    ASSERT_TRUE(m.setCardSize(20, 30, CardSizeKind::Avery).ok());
    auto photo = Make(m, ObjectKind::Photo);
    // 24.32 is 19 * 32 / 25, so the 19 mm width on this 20 mm card sets the height.
    EXPECT_NEAR(m.object(photo)->as<PhotoProps>().widthMm, 19, 1e-9);
    EXPECT_NEAR(m.object(photo)->as<PhotoProps>().heightMm, 24.32, 1e-9);

    DesignModel tiny;
    // With a card only 2 mm wide no photo fits, and creation fails with a message rather than
    // making a smaller one.
    ASSERT_TRUE(tiny.setCardSize(2, 30, CardSizeKind::User).ok());
    auto refused = tiny.createObject({ObjectKind::Photo, {40, 40}, {50, 50}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), QStringLiteral("Your card is too small to contain a photo"));
}

// The card size can be changed only while the design holds no objects beyond the Date field.
TEST(DesignModel, CardSizeOnlyWhileEmpty)
{
    DesignModel m;
    ASSERT_TRUE(m.setCardSize(200, 50, CardSizeKind::User).ok());
    // 3.045 is 609 / 200, the width-bound scale that SurfaceScale gives for 200 x 50.
    EXPECT_DOUBLE_EQ(m.header.scaleX, 3.045);
    Make(m, ObjectKind::Label);
    EXPECT_FALSE(m.setCardSize(85, 53, CardSizeKind::Credit).ok());
}

// Deleting an object marks it as deleted in its per-kind table and drops it from the z-order, so
// indexes keep pointing at the same objects.
TEST(DesignModel, IndexesAreNeverReusedAndZOrderHasNoGaps)
{
    testsupport::RecordingReporter reporter;
    DesignModel m;
    auto a = Make(m, ObjectKind::Label);
    auto b = Make(m, ObjectKind::Label);
    ASSERT_TRUE(m.deleteObject(a.kind, a.index, reporter).ok());
    auto c = Make(m, ObjectKind::Label);
    // Labels 1 and 2 already exist, and deleted slot 1 is not handed out again, so the new label
    // gets 3.
    EXPECT_EQ(c.index, 3);
    EXPECT_TRUE(m.object(a)->deleted());
    EXPECT_EQ(m.zOrder(), (std::vector<ZOrderEntry>{{ObjectKind::User, 1}, b, c}));
    m.sendToBack(c.kind, c.index);
    m.bringToFront(ObjectKind::User, 1);
    // sendToBack puts an entry first in the z-order and bringToFront puts it last.
    EXPECT_EQ(m.zOrder(), (std::vector<ZOrderEntry>{c, b, {ObjectKind::User, 1}}));
    // The Date field at user index 1 cannot be deleted.
    EXPECT_FALSE(m.deleteObject(ObjectKind::User, 1, reporter).ok());
}

TEST(DesignModel, HiddenUserFieldsAreNotCreatedTwice)
{
    DesignModel m;
    ASSERT_TRUE(m.createHiddenUserField(QStringLiteral("Postcode")));
    // A second hidden field with the same name is refused, so callers can ask for one without
    // checking first.
    EXPECT_FALSE(m.createHiddenUserField(QStringLiteral("Postcode")));
    const auto& field = m.table(ObjectKind::User).back();
    EXPECT_EQ(field.tag, InvisibleTag());
    // Hidden fields get the invisible tag and a fixed rectangle at the card's first usable corner.
    EXPECT_EQ(field.rect, QRectF(32, 30, 118, 50));
}

// Millimetres are counted from the card corner at pixel (31, 29), using the given per-axis scales.
TEST(DesignUnits, PixelsBecomeWholeMillimetresFromTheCardCorner)
{
    const double s = 340.0 / 53;
    // 31 + 10 mm, 29 + 5.4 mm → 10, 5; sizes rounded half up.
    EXPECT_EQ(ToCardMillimetres(QRectF(31 + 10 * s, 29 + 5.4 * s, 25.5 * s, 31.49 * s), s, s),
              (CardMillimetres{10, 5, 26, 31}));
    // 10 mm is about 393.7 thousandths of an inch, and the fraction is dropped.
    EXPECT_EQ(MillimetresToThou(10), 393);
    // 12 * 0.01 is 0.12, yet the screen font size is 1, not 0.
    EXPECT_EQ(ScreenFontSize(12, 0.01), 1);
}

// Reading a missing profile gives the defaults, with the save path placed in "cards" under the
// given directory, and writing then reading again gives back the changed values.
TEST(DesignSettings, MissingKeysGiveTheStartingDefaults)
{
    testsupport::TempHome tmp;
    const QString ini = tmp.file(QStringLiteral("Ini/velcat32.ini"));
    auto s = DesignSettings::Read(ini, tmp.dir());
    EXPECT_FALSE(s.gridOn);
    EXPECT_FALSE(s.rulerOn);
    EXPECT_FALSE(s.metric);
    EXPECT_EQ(s.savePath, tmp.dir() + QStringLiteral("/cards"));
    s.gridOn = true;
    s.lengthX = 86;
    s.incMetricX = 6.415094;
    ASSERT_TRUE(s.writeAtExit(ini).ok());
    // The save format is written by its own call, separate from the values written at exit.
    ASSERT_TRUE(DesignSettings::WriteSaveFormat(ini, QStringLiteral("Access97")).ok());
    const auto back = DesignSettings::Read(ini, tmp.dir());
    EXPECT_TRUE(back.gridOn);
    EXPECT_EQ(back.lengthX, 86);
    EXPECT_DOUBLE_EQ(back.incMetricX, 6.415094);
    EXPECT_EQ(back.saveFormat, QStringLiteral("Access97"));
    // A true flag is stored in the profile as "-1".
    EXPECT_EQ(platform::ProfileFile(ini).readString("Design", "GridOn"), QStringLiteral("-1"));
}
