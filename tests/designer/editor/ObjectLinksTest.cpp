/*
 * Tests that deleting or renaming a design object updates every other object that refers to it,
 * and that each repair made on deletion is reported as a warning. The fixture makes objects with
 * one fixed drag, then sets their properties by copying the object, editing the typed properties
 * and committing the copy through changeObject. That commit is the step that brings the link
 * repairs into play, so tests edit objects through it and never in place.
 */
#include "editor/DesignModel.h"
#include "tests/support/RecordingReporter.h"

#include <gtest/gtest.h>

using namespace editor;

namespace {

// Each test gets a fresh model, which already holds the Date user field at index 1, and a reporter
// that records the messages shown.
class Links : public ::testing::Test {
protected:
    DesignModel m;
    testsupport::RecordingReporter reporter;

    // Calls value() without checking, so it must only be used where the per-kind limits allow
    // another object.
    ZOrderEntry add(ObjectKind kind) { return m.createObject({kind, {40, 40}, {100, 80}}).value(); }

    // P must be the properties type that matches kind, since as<P>() reads the copy's properties
    // as that type.
    template <class P, class F> ZOrderEntry addWith(ObjectKind kind, F&& edit)
    {
        auto e = add(kind);
        // The edit works on a copy; nothing changes in the model until changeObject accepts it.
        DesignObject o = *m.object(e);
        edit(o.as<P>());
        EXPECT_TRUE(m.changeObject(o).ok());
        return e;
    }

    ZOrderEntry field(const QString& name)
    {
        return addWith<UserProps>(ObjectKind::User, [&](UserProps& u) { u.name = name; });
    }
    // Links a barcode by type, by name and by the target's per-kind index, so repairs can find it
    // either by name or by index.
    ZOrderEntry barcodeTo(const ZOrderEntry& target, const QString& type, const QString& name)
    {
        return addWith<BarcodeProps>(ObjectKind::Barcode, [&](BarcodeProps& b) {
            b.linkType = type;
            b.linkName = name;
            b.linkIndex = target.index;
        });
    }
    // A multi-link barcode keeps up to three element strings, each naming its target with a prefix
    // and the target's text.
    ZOrderEntry multi(std::array<QString, 3> elements)
    {
        return addWith<BarcodeProps>(ObjectKind::Barcode, [&](BarcodeProps& b) {
            b.linkType = QStringLiteral("multi");
            b.linkName = QStringLiteral("multi");
            b.elements = elements;
        });
    }
    const BarcodeProps& barcode(const ZOrderEntry& e) { return m.object(e)->as<BarcodeProps>(); }
    // The reporter passed here collects the warnings for every link repaired by the deletion.
    void remove(const ZOrderEntry& e) { ASSERT_TRUE(m.deleteObject(e.kind, e.index, reporter).ok()); }
};

} // namespace

// One user field is the target of links of every kind, and deleting it must cut each link and send
// it back to a default.
TEST_F(Links, DeletingAUserFieldRepairsEveryLinkToIt)
{
    auto name = field(QStringLiteral("Name"));
    auto b1 = barcodeTo(name, QStringLiteral("user"), QStringLiteral("Name"));
    auto b2 = barcodeTo(name, QStringLiteral("user"), QStringLiteral("Name"));
    auto date = addWith<DateProps>(ObjectKind::Date, [&](DateProps& d) {
        d.linkName = QStringLiteral("Name");
        d.linkIndex = name.index;
    });
    auto shape = addWith<ShapeProps>(ObjectKind::Shape, [&](ShapeProps& s) {
        s.colourLink = true;
        s.linkField = QStringLiteral("Name");
        s.pairs[0] = {255, QStringLiteral("red")};
    });
    auto graphic = addWith<GraphicProps>(ObjectKind::Graphic, [&](GraphicProps& g) { g.drivingField = QStringLiteral("Name"); });
    add(ObjectKind::Chip);
    m.header.chip.idLink = name.index;
    // Both chip links point at the same field, yet the deletion warns about the chip only once.
    m.header.chip.nameLink = name.index;   // one field on two chip links
    // A field marked as a duplicate of "Name" goes with it when "Name" is deleted.
    auto dup = addWith<UserProps>(ObjectKind::User, [&](UserProps& u) {
        u.name = QStringLiteral("Name(Duplicate)");
        u.duplicate = true;
    });

    remove(name);

    // The warnings come in a fixed order: chip, then "Flash", then one for each barcode, then the
    // date; the graphic and the duplicate field produce none.
    EXPECT_EQ(reporter.texts(), (QStringList{
        "Warning, Chip linked User Field deleted",
        "Warning, Flash linked User Field deleted",
        "Warning, Barcode linked User Field deleted",
        "Warning, Barcode linked User Field deleted",
        "Warning, Expiry Date linked User Field deleted"}));
    for (auto b : {b1, b2}) {
        // A barcode that loses its user field is relinked to the serial number with symbology
        // index 10.
        EXPECT_EQ(barcode(b).linkType, QStringLiteral("serial"));
        EXPECT_EQ(barcode(b).linkName, QStringLiteral("serial number"));
        EXPECT_EQ(barcode(b).symbology, 10);
    }
    EXPECT_EQ(m.object(date)->as<DateProps>().linkName, QStringLiteral("Date"));
    // A date that loses its link falls back to the Date field at user index 1.
    EXPECT_EQ(m.object(date)->as<DateProps>().linkIndex, 1);
    EXPECT_FALSE(m.object(shape)->as<ShapeProps>().colourLink);
    // The shape's colour link is switched off and its first colour pair goes back to the default
    // value.
    EXPECT_EQ(m.object(shape)->as<ShapeProps>().pairs[0], ColourPair{});
    EXPECT_TRUE(m.object(graphic)->as<GraphicProps>().drivingField.isEmpty());
    EXPECT_EQ(m.header.chip.idLink, 0);
    EXPECT_EQ(m.header.chip.nameLink, 0);
    EXPECT_TRUE(m.object(dup)->deleted());
}

// Removing one element of a multi link moves the later elements up and leaves the last one empty.
TEST_F(Links, DeletingAMultiLinkElementMovesTheLaterOnesUp)
{
    auto label = addWith<LabelProps>(ObjectKind::Label, [](LabelProps& l) { l.text = QStringLiteral("ACME"); });
    auto b = multi({QStringLiteral("u:Date"), QStringLiteral("l:ACME"), QStringLiteral("s:5")});
    remove(label);
    // "l:ACME" named the deleted label by its text; the element after it moves up one place.
    EXPECT_EQ(barcode(b).elements, (std::array<QString, 3>{"u:Date", "s:5", ""}));
    EXPECT_EQ(reporter.texts(), QStringList{"Warning, Barcode linked Label deleted"});
}

// Every stripe part that refers to the deleted date is removed, and the parts after it on the same
// track move up.
TEST_F(Links, DeletingStripeTargetsRemovesTheirPartsOnEveryTrack)
{
    auto expiry = addWith<DateProps>(ObjectKind::Date, [](DateProps& d) { d.name = QStringLiteral("Expiry"); });
    auto stripe = addWith<StripeProps>(ObjectKind::Stripe, [&](StripeProps& s) {
        // The coercivity value does not limit which tracks are repaired.
        s.coercivity = 0;   // low: every track is repaired all the same
        s.tracks[0] = {StripePart{"E", "Expiry", expiry.index}, StripePart{"S", "Serial No.(8)", 1}, StripePart{}};
        s.tracks[2] = {StripePart{"E", "Expiry", expiry.index}, StripePart{"E", "Expiry", expiry.index},
                       StripePart{"s4", "Serial No.(4)", 1}};
    });
    auto expiryBarcode = barcodeTo(expiry, QStringLiteral("expiry"), QStringLiteral("Expiry"));
    remove(expiry);
    const auto& s = m.object(stripe)->as<StripeProps>();
    EXPECT_EQ(s.tracks[0][0].code, QStringLiteral("S"));
    EXPECT_EQ(s.tracks[0][1], StripePart{});
    // Track 3 loses both of its expiry parts, so its serial part moves from the third place to the
    // first.
    EXPECT_EQ(s.tracks[2][0].code, QStringLiteral("s4"));
    EXPECT_EQ(s.tracks[2][1], StripePart{});
    EXPECT_EQ(barcode(expiryBarcode).linkType, QStringLiteral("serial"));
    // The barcode warning comes before the stripe warning.
    EXPECT_EQ(reporter.texts(), (QStringList{"Warning, Barcode linked Expiry Date deleted",
                                             "Warning, Magnetic Stripe linked Expiry Date Field deleted"}));
}

// A duplicate photo does not take a photo place, and it is deleted together with the photo it
// copies.
TEST_F(Links, DeletingAPhotoDeletesItsDuplicateAndFreesAPlace)
{
    auto photo = add(ObjectKind::Photo);
    // The second object is created as an ordinary photo and is only then marked as a duplicate.
    addWith<PhotoProps>(ObjectKind::Photo, [](PhotoProps& p) {
        p.description = QStringLiteral("photo 1");
        p.duplicate = true;
    });
    add(ObjectKind::Photo);
    // The first and third photos fill both places, so a further photo is refused.
    ASSERT_TRUE(m.creationRefusal(ObjectKind::Photo));
    remove(photo);
    EXPECT_EQ(m.liveCount(ObjectKind::Photo), 1);
    EXPECT_FALSE(m.creationRefusal(ObjectKind::Photo));
    // Of the four objects only the Date field and the third photo remain, and removing the
    // duplicate with its photo shows no warning.
    EXPECT_EQ(m.objectCount(), 2);   // the Date field and the other photo
    EXPECT_TRUE(reporter.messages.empty());
}

// Changing a user field's name or a label's text is carried into every barcode, multi-link
// element, stripe part and driving field that names it.
TEST_F(Links, RenamesFollowIntoEveryLink)
{
    auto name = field(QStringLiteral("Name"));
    auto label = addWith<LabelProps>(ObjectKind::Label, [](LabelProps& l) { l.text = QStringLiteral("ACME"); });
    auto b = barcodeTo(name, QStringLiteral("user"), QStringLiteral("Name"));
    auto mb = multi({QStringLiteral("u:Name"), QStringLiteral("l:ACME"), QString()});
    auto stripe = addWith<StripeProps>(ObjectKind::Stripe, [&](StripeProps& s) {
        s.tracks[0] = {StripePart{"U", "Name", name.index}, StripePart{"L", "ACME", label.index}, StripePart{}};
    });
    auto graphic = addWith<GraphicProps>(ObjectKind::Graphic, [](GraphicProps& g) { g.drivingField = QStringLiteral("Name"); });

    DesignObject renamed = *m.object(name);
    renamed.as<UserProps>().name = QStringLiteral("Surname");
    ASSERT_TRUE(m.changeObject(renamed).ok());
    DesignObject retexted = *m.object(label);
    retexted.as<LabelProps>().text = QStringLiteral("ACME Ltd");
    ASSERT_TRUE(m.changeObject(retexted).ok());

    EXPECT_EQ(barcode(b).linkName, QStringLiteral("Surname"));
    // Each multi element keeps its prefix; only the name after it changes.
    EXPECT_EQ(barcode(mb).elements, (std::array<QString, 3>{"u:Surname", "l:ACME Ltd", ""}));
    EXPECT_EQ(m.object(stripe)->as<StripeProps>().tracks[0][0].text, QStringLiteral("Surname"));
    EXPECT_EQ(m.object(stripe)->as<StripeProps>().tracks[0][1].text, QStringLiteral("ACME Ltd"));
    EXPECT_EQ(m.object(graphic)->as<GraphicProps>().drivingField, QStringLiteral("Surname"));

    DesignObject date = *m.object(ObjectKind::User, 1);
    date.as<UserProps>().name = QStringLiteral("Birthday");
    // The Date field at user index 1 cannot be renamed, so changeObject refuses the edit.
    EXPECT_FALSE(m.changeObject(date).ok());
}
