/*
 * Builds designer test designs by going through DesignModel's own createObject and changeObject,
 * so that the model's rules apply as they would in the editor. Add creates one object and edits it
 * through a callback. RichDesign chains Add calls and uses the returned entries' indexes to link
 * later objects to earlier ones. Objects flattens a model into comparable values, with graphic
 * picture paths cut down to file names.
 */
#pragma once

#include "editor/DesignModel.h"

#include <QImage>

// Designs for the designer's tests, built through the model's own operations.
namespace designsamples {

using namespace editor;

// Adds an object and applies changes to its properties; returns its entry.
template <class P, class F>
ZOrderEntry Add(DesignModel& m, ObjectKind kind, QPointF at, F&& edit, Side side = Side::Front)
{
    // Each object starts in an 80 × 40 rectangle at the given point. value() assumes that creation
    // succeeds.
    auto entry = m.createObject({kind, at, at + QPointF(80, 40)}).value();
    // The edit works on a copy, which is then written back with changeObject. A refused change is
    // ignored, and the object keeps what createObject gave it.
    DesignObject o = *m.object(entry);
    o.side = side;
    // The callback gets both the typed properties and the whole object, so it can also set fields
    // such as tag.
    edit(o.as<P>(), o);
    (void)m.changeObject(o);
    // Callers keep the entry for its index, which later links refer to.
    return entry;
}

// Every kind with properties away from their defaults and every kind of link:
// a barcode on a user field, a multi-link barcode (u:Name, s:5), an expiry
// barcode, a date on a user field, a duplicate field, a stripe with user,
// label, date and serial parts, a chip on three fields (one of them for two links), a colour-linked shape
// and a graphic whose picture is pictureFile.
inline DesignModel RichDesign(const QString& pictureFile)
{
    DesignModel m;
    m.header.cardName = QStringLiteral("Staff");
    m.header.cardDetails = QStringLiteral("Staff passes");
    m.header.dateFormat = DateStyle::Short;
    auto name = Add<UserProps>(m, ObjectKind::User, {40, 40}, [](UserProps& u, DesignObject&) {
        u.name = QStringLiteral("Name");
        u.font = {QStringLiteral("DejaVu Sans"), 10.5, true, true, false, 0x0000FF, Alignment::Right};
        u.border = {true, 0x00FF00};
        u.multiLine = true;
        u.wordWrap = true;
        u.keyField = true;
        u.autoResize = false;
        u.mask = QStringLiteral("postcode");
    });
    auto dept = Add<UserProps>(m, ObjectKind::User, {40, 90}, [](UserProps& u, DesignObject&) {
        u.name = QStringLiteral("Dept");
    });
    Add<UserProps>(m, ObjectKind::User, {40, 140}, [](UserProps& u, DesignObject& o) {
        u.name = QStringLiteral("Grade");
        // The Grade field goes on the back and is hidden through its tag.
        o.tag = InvisibleTag();
    }, Side::Back);
    Add<UserProps>(m, ObjectKind::User, {300, 40}, [](UserProps& u, DesignObject&) {
        u.name = QStringLiteral("Name(Duplicate)");
        u.duplicate = true;
    });
    auto label = Add<LabelProps>(m, ObjectKind::Label, {140, 40}, [](LabelProps& l, DesignObject&) {
        l.text = QStringLiteral("ACME Ltd");
        l.characters = 8;
        l.wordWrap = true;
        l.font.alignment = Alignment::Centre;
        l.font.underline = true;
    });
    Add<SerialProps>(m, ObjectKind::Serial, {140, 90}, [](SerialProps& s, DesignObject&) {
        s.digits = 6;
        s.rotation = 90;
        s.border = {true, 0x123456};
    });
    // The capture by reference is there for dept.index, so Dept must already exist when this date
    // is created.
    auto expiry = Add<DateProps>(m, ObjectKind::Date, {140, 140}, [&](DateProps& d, DesignObject&) {
        d.name = QStringLiteral("Expiry");
        d.years = 3;
        d.months = 2;
        d.days = 1;
        d.rotation = 270;
        d.linkName = QStringLiteral("Dept");
        d.linkIndex = dept.index;
    });
    Add<PhotoProps>(m, ObjectKind::Photo, {400, 100}, [](PhotoProps& p, DesignObject&) {
        p.fade = true;
        p.fadePercent = 40;
        p.rotation = 180;
        p.border = {true, 7};
    });
    // A second photo at the same point, but on the back and marked as a duplicate.
    Add<PhotoProps>(m, ObjectKind::Photo, {400, 100}, [](PhotoProps& p, DesignObject&) {
        p.description = QStringLiteral("photo 1");
        p.letter = QStringLiteral("a");
        p.duplicate = true;
    }, Side::Back);
    Add<SignatureProps>(m, ObjectKind::Signature, {240, 200}, [](SignatureProps& s, DesignObject&) {
        s.penColour = 0x333333;
        s.penThickness = QStringLiteral("0.5");
        s.rotation = 90;
    });
    Add<GraphicProps>(m, ObjectKind::Graphic, {240, 250}, [&](GraphicProps& g, DesignObject& o) {
        g.fade = true;
        g.fadePercent = 20;
        g.border = {true, 0};
        o.tag = pictureFile;
    });
    Add<ShapeProps>(m, ObjectKind::Shape, {60, 250}, [](ShapeProps& s, DesignObject&) {
        s.shapeType = 3;
        s.fillColour = 0xABCDEF;
        s.fillStyle = 0;
        s.borderWidth = 5;
        s.colourLink = true;
        s.linkField = QStringLiteral("Dept");
        s.pairs[0] = {255, QStringLiteral("Sales")};
        s.pairs[1] = {65280, QStringLiteral("Stores")};
    });
    Add<BarcodeProps>(m, ObjectKind::Barcode, {60, 300}, [&](BarcodeProps& b, DesignObject&) {
        b.symbology = 8;
        b.linkType = QStringLiteral("user");
        b.linkName = QStringLiteral("Name");
        // The barcode links to Name both by name and by the index from its entry.
        b.linkIndex = name.index;
        b.checkDigit1 = true;
        b.checkDigit2 = false;
        b.obscure = true;
        b.textSize = 24;
        b.panelColour = 0xFFFFFF;
        b.content = QStringLiteral("A");
    });
    Add<BarcodeProps>(m, ObjectKind::Barcode, {200, 300}, [](BarcodeProps& b, DesignObject&) {
        b.linkType = QStringLiteral("multi");
        b.linkName = QStringLiteral("multi");
        // The third element slot is left empty.
        b.elements = {QStringLiteral("u:Name"), QStringLiteral("s:5"), QString()};
        b.checkDigit1 = false;
        b.checkDigit2 = true;
        b.rotation = 270;
    });
    Add<BarcodeProps>(m, ObjectKind::Barcode, {340, 300}, [&](BarcodeProps& b, DesignObject&) {
        b.linkType = QStringLiteral("expiry");
        b.linkName = QStringLiteral("Expiry");
        b.linkIndex = expiry.index;
        b.checkDigit1 = b.checkDigit2 = false;
        b.showText = false;
    });
    Add<StripeProps>(m, ObjectKind::Stripe, {60, 200}, [&](StripeProps& s, DesignObject&) {
        s.coercivity = 1;
        // The stripe parts refer to the name, label and expiry entries made above, so these
        // objects have to be created before the stripe.
        s.tracks[0] = {StripePart{"U", "Name", name.index}, StripePart{"S", "Serial No.(8)", 1}, StripePart{}};
        s.tracks[1] = {StripePart{"L", "ACME Ltd", label.index}, StripePart{"E", "Expiry", expiry.index},
                       StripePart{"s4", "Serial No.(4)", 1}};
    }, Side::Back);
    Add<ThumbProps>(m, ObjectKind::Thumb, {480, 40}, [](ThumbProps& t, DesignObject&) {
        t.rotation = 90;
        t.border = {true, 0x0F0F0F};
    });
    Add<ChipProps>(m, ObjectKind::Chip, {480, 250}, [](ChipProps&, DesignObject&) {});
    // The chip header is set last because it takes the indexes of fields that already exist.
    m.header.chip = {dept.index, dept.index, name.index, 1, QStringLiteral("chips"), QStringLiteral("ID-1"), QStringLiteral("G")};
    return m;
}

// Every live object with its graphic's picture path reduced to the file name
// (a saved graphic lives in the card directory).
inline std::vector<DesignObject> Objects(const DesignModel& m)
{
    std::vector<DesignObject> objects;
    // Objects come out in z-order, so two models compare equal only if their stacking order
    // matches too.
    for (const auto& e : m.zOrder()) {
        DesignObject o = *m.object(e);
        if (o.kind == ObjectKind::Graphic)
            o.tag = o.tag.section(QLatin1Char('/'), -1);
        objects.push_back(o);
    }
    return objects;
}

} // namespace designsamples
