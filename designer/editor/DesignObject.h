/*
 * Describes one design object as a kind, a per-kind index, a card side, a visibility tag, a
 * rectangle and a variant of property records whose alternative must match the kind. DefaultProps
 * fills that variant for a new object, and as<P>() reads it back by type. The VisitFields
 * overloads walk each record's members in a fixed key order, so one callable can load or store
 * them as JSON, descending into nested styles, frames and arrays.
 */
#pragma once

#include <QRectF>
#include <QString>

#include <array>
#include <variant>

// The design model's objects: twelve kinds, each with its own property record.
// Geometry is in surface pixels at the card's scale (DesignUnits converts);
// colours are 32-bit RGB values with red in the low byte; rotation is 0, 90,
// 180 or 270 degrees.
namespace editor {

// Order matters: KindStrings and the ObjectProps variant are both laid out in this order.
enum class ObjectKind {
    Label, User, Photo, Signature, Graphic, Shape, Barcode, Stripe, Chip, Serial, Date, Thumb,
};
// Must equal the number of enumerators, because it sizes the name table.
constexpr int ObjectKindCount = 12;

// "label", "user", "photo" … as the designer names its kinds.
QString KindString(ObjectKind kind);
bool KindFromString(const QString& text, ObjectKind* kind);

enum class Side { Front, Back };
// Explicit values fix the number an alignment stores as.
enum class Alignment { Left = 0, Right = 1, Centre = 2 };

inline QString DefaultFont() { return QStringLiteral("Times New Roman"); }

struct TextStyle {
    QString fontName = DefaultFont();
    double fontSize = 12;   // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;
    Alignment alignment = Alignment::Left;
    // Defaulted comparisons compare every member, which lets DesignObject's own == compare whole
    // records.
    bool operator==(const TextStyle&) const = default;
};

struct Frame {
    bool on = false;
    int colour = 0;
    bool operator==(const Frame&) const = default;
};

struct LabelProps {
    QString text = QStringLiteral("Label");   // up to 254 characters
    int characters = 5;
    TextStyle font;
    Frame border;
    bool wordWrap = false;
    bool operator==(const LabelProps&) const = default;
};

struct UserProps {
    QString name;   // up to 10 characters; "Date" for user field 1
    TextStyle font;
    Frame border;
    bool multiLine = false;
    bool wordWrap = false;
    bool keyField = false;
    bool autoResize = true;
    bool duplicate = false;
    QString mask;   // "dd/mm/yy", "postcode" or empty
    bool operator==(const UserProps&) const = default;
};

struct SerialProps {
    int digits = 8;   // 0 to 8
    TextStyle font;
    Frame border;
    int rotation = 0;
    bool operator==(const SerialProps&) const = default;
};

struct DateProps {
    QString name;
    TextStyle font;
    Frame border;
    int rotation = 0;
    int days = 0, months = 0, years = 0;
    QString linkName = QStringLiteral("Date");
    // With linkName "Date", this defaults to user field 1, which the UserProps comment says is
    // named "Date".
    int linkIndex = 1;
    bool operator==(const DateProps&) const = default;
};

struct PhotoProps {
    QString description;
    QString letter = QStringLiteral("a");
    bool duplicate = false;
    Frame border;
    int rotation = 0;
    bool fade = false;
    int fadePercent = 0;
    double widthMm = 25, heightMm = 32;
    bool operator==(const PhotoProps&) const = default;
};

// The picture path is the object's visibility tag.
struct GraphicProps {
    Frame border;
    int rotation = 0;
    bool fade = false;
    int fadePercent = 0;
    QString multiList;      // multi-graphic value list (FLASHLINKS as stored)
    QString drivingField;   // user field that picks the picture
    bool operator==(const GraphicProps&) const = default;
};

struct ColourPair {
    // With red in the low byte, 0xFFFFFF sets every channel to 255, so a new pair is white.
    int colour = 0xFFFFFF;
    QString text;
    bool operator==(const ColourPair&) const = default;
};

struct ShapeProps {
    int shapeType = 1;   // 1 rectangle, 2 circle, 3 oval, 4 rounded rectangle
    int fillColour = 0;
    int fillStyle = 1;
    // This is the only kind whose border starts switched on.
    Frame border{true, 0};
    int borderWidth = 10;   // tenths of a millimetre
    bool colourLink = false;
    QString linkField;
    // Ten pairs, each value-initialised to white with empty text.
    std::array<ColourPair, 10> pairs{};
    bool operator==(const ShapeProps&) const = default;
};

struct BarcodeProps {
    int symbology = 10;
    QString content;
    QString linkName = QStringLiteral("serial number");
    QString linkType = QStringLiteral("serial");   // "serial", "user", "expiry", "multi"
    int linkIndex = 0;
    std::array<QString, 3> elements{};   // "", "u:Name", "l:Text", "s:5"
    bool showText = true;
    bool obscure = false;
    double textSize = 36;
    int colour = 0;
    int panelColour = 0;
    int rotation = 0;
    bool checkDigit1 = true;
    bool checkDigit2 = true;
    bool operator==(const BarcodeProps&) const = default;
};

// One part of a stripe track: code "S", "s<digit>", "U", "E", "L" or empty.
struct StripePart {
    QString code;
    QString text;
    int index = 0;
    bool operator==(const StripePart&) const = default;
};
using StripeTrack = std::array<StripePart, 3>;

struct StripeProps {
    int coercivity = 1;   // 1 high, otherwise low
    // Three tracks of three parts each; value-initialisation leaves every code empty and every
    // index 0.
    std::array<StripeTrack, 3> tracks{};
    bool operator==(const StripeProps&) const = default;
};

struct ChipProps {
    // It has no members, so any two chip records compare equal.
    bool operator==(const ChipProps&) const = default;   // settings live in the card header
};

struct ThumbProps {
    Frame border;
    int rotation = 0;
    bool operator==(const ThumbProps&) const = default;
};

struct SignatureProps {
    int penColour = 0;
    QString penThickness = QStringLiteral("0.2");   // millimetres as text
    Frame border;
    int rotation = 0;
    Alignment alignment = Alignment::Centre;
    bool operator==(const SignatureProps&) const = default;
};

// In the order of ObjectKind.
using ObjectProps = std::variant<LabelProps, UserProps, PhotoProps, SignatureProps, GraphicProps,
                                 ShapeProps, BarcodeProps, StripeProps, ChipProps, SerialProps,
                                 DateProps, ThumbProps>;

// The returned variant's index equals int(kind); for example, Stripe gives index 7 holding
// StripeProps.
ObjectProps DefaultProps(ObjectKind kind);

// Tags are compared by value, and deleted() tests only for the first one.
inline QString DeletedTag() { return QStringLiteral("deleted"); }
inline QString VisibleTag() { return QStringLiteral("visible"); }
inline QString InvisibleTag() { return QStringLiteral("invisible"); }

struct DesignObject {
    ObjectKind kind = ObjectKind::Label;
    int index = 0;          // 1, 2 … within the kind, never reused while the design is open
    Side side = Side::Front;
    // Holds one of the three tags above, or for graphics the picture path.
    QString tag;            // visibility tag
    QRectF rect;            // surface pixels
    // Default-constructs to the first alternative, LabelProps, which agrees with the default kind
    // Label; code that changes kind must replace props to keep the two in step.
    ObjectProps props;

    // Deletion is marked by the tag alone; the kind, index and props stay as they were.
    bool deleted() const { return tag == DeletedTag(); }

    // std::get throws std::bad_variant_access when P is not the alternative props currently holds.
    template <class P> P& as() { return std::get<P>(props); }
    template <class P> const P& as() const { return std::get<P>(props); }

    // Compares every member exactly, the rectangle's coordinates included.
    bool operator==(const DesignObject&) const = default;
};

// Property records visited field by field (JSON form): f(key, member).
template <class F> void VisitFields(TextStyle& s, F&& f)
{
    // Calls f once per member, in the listed order, with a key literal and a reference. f must
    // therefore accept QString, double, bool, int and Alignment, and it may write through the
    // reference to load values.
    f("fontName", s.fontName); f("fontSize", s.fontSize); f("bold", s.bold); f("italic", s.italic);
    f("underline", s.underline); f("colour", s.colour); f("alignment", s.alignment);
}
// Nested records such as this one reach f whole, so f must recurse by calling VisitFields on them.
template <class F> void VisitFields(Frame& s, F&& f) { f("on", s.on); f("colour", s.colour); }
template <class F> void VisitFields(ColourPair& s, F&& f) { f("colour", s.colour); f("text", s.text); }
template <class F> void VisitFields(StripePart& s, F&& f) { f("code", s.code); f("text", s.text); f("index", s.index); }
template <class F> void VisitFields(LabelProps& s, F&& f)
{
    // The font and border members are passed as TextStyle and Frame objects, not flattened.
    f("text", s.text); f("characters", s.characters); f("font", s.font); f("border", s.border);
    f("wordWrap", s.wordWrap);
}
template <class F> void VisitFields(UserProps& s, F&& f)
{
    f("name", s.name); f("font", s.font); f("border", s.border); f("multiLine", s.multiLine);
    f("wordWrap", s.wordWrap); f("keyField", s.keyField); f("autoResize", s.autoResize);
    f("duplicate", s.duplicate); f("mask", s.mask);
}
template <class F> void VisitFields(SerialProps& s, F&& f)
{
    f("digits", s.digits); f("font", s.font); f("border", s.border); f("rotation", s.rotation);
}
template <class F> void VisitFields(DateProps& s, F&& f)
{
    f("name", s.name); f("font", s.font); f("border", s.border); f("rotation", s.rotation);
    f("days", s.days); f("months", s.months); f("years", s.years); f("linkName", s.linkName);
    f("linkIndex", s.linkIndex);
}
template <class F> void VisitFields(PhotoProps& s, F&& f)
{
    f("description", s.description); f("letter", s.letter); f("duplicate", s.duplicate);
    f("border", s.border); f("rotation", s.rotation); f("fade", s.fade); f("fadePercent", s.fadePercent);
    f("widthMm", s.widthMm); f("heightMm", s.heightMm);
}
template <class F> void VisitFields(GraphicProps& s, F&& f)
{
    f("border", s.border); f("rotation", s.rotation); f("fade", s.fade); f("fadePercent", s.fadePercent);
    f("multiList", s.multiList); f("drivingField", s.drivingField);
}
template <class F> void VisitFields(ShapeProps& s, F&& f)
{
    f("shapeType", s.shapeType); f("fillColour", s.fillColour); f("fillStyle", s.fillStyle);
    f("border", s.border); f("borderWidth", s.borderWidth); f("colourLink", s.colourLink);
    // pairs reaches f as a std::array of ten ColourPair records.
    f("linkField", s.linkField); f("pairs", s.pairs);
}
template <class F> void VisitFields(BarcodeProps& s, F&& f)
{
    f("symbology", s.symbology); f("content", s.content); f("linkName", s.linkName);
    // elements reaches f as a std::array of three QStrings.
    f("linkType", s.linkType); f("linkIndex", s.linkIndex); f("elements", s.elements);
    f("showText", s.showText); f("obscure", s.obscure); f("textSize", s.textSize); f("colour", s.colour);
    f("panelColour", s.panelColour); f("rotation", s.rotation); f("checkDigit1", s.checkDigit1);
    f("checkDigit2", s.checkDigit2);
}
// tracks is an array of three arrays of three StripePart records, so f must recurse two levels.
template <class F> void VisitFields(StripeProps& s, F&& f) { f("coercivity", s.coercivity); f("tracks", s.tracks); }
// Visits nothing, so a chip record's JSON form carries no keys.
template <class F> void VisitFields(ChipProps&, F&&) {}
template <class F> void VisitFields(ThumbProps& s, F&& f) { f("border", s.border); f("rotation", s.rotation); }
template <class F> void VisitFields(SignatureProps& s, F&& f)
{
    f("penColour", s.penColour); f("penThickness", s.penThickness); f("border", s.border);
    // Besides TextStyle's, this alignment is the only enum member, and it reaches f as Alignment.
    f("rotation", s.rotation); f("alignment", s.alignment);
}

} // namespace editor
