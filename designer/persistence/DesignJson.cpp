/*
 * Converts a DesignModel to and from JSON with "header", "objects" and "links". Overloaded
 * ToJson/FromJson handle each value type. Structs are walked by VisitFields and header groups by
 * VisitHeader, VisitChip and VisitBureau, so one key list drives both writing and reading. Objects
 * are written in z-order and restored at successive positions. "links" is derived from the objects
 * for readers of the file; DesignFromJson does not read it.
 */
#include "persistence/DesignJson.h"

#include <QJsonArray>

namespace persistence {

using namespace editor;

namespace {

// ---- values ----------------------------------------------------------------------

QJsonValue ToJson(const QString& v) { return v; }
QJsonValue ToJson(int v) { return v; }
QJsonValue ToJson(double v) { return v; }
QJsonValue ToJson(bool v) { return v; }
QJsonValue ToJson(const QStringList& v) { return QJsonArray::fromStringList(v); }
QJsonValue ToJson(Alignment a)
{
    // Anything other than Right or Centre is written as "left".
    return a == Alignment::Right ? QStringLiteral("right") : a == Alignment::Centre ? QStringLiteral("centre")
                                                                                    : QStringLiteral("left");
}
// Declared ahead so the std::array overload can serialise struct elements.
template <class S> QJsonValue ToJson(const S& s);
template <class T, size_t N> QJsonValue ToJson(const std::array<T, N>& items)
{
    QJsonArray a;
    for (const auto& i : items)
        a.append(ToJson(i));
    return a;
}
template <class S> QJsonValue ToJson(const S& s)
{
    QJsonObject o;
    // VisitFields takes a non-const struct; the lambda only reads each member.
    VisitFields(const_cast<S&>(s), [&o](const char* key, const auto& member) { o[QLatin1String(key)] = ToJson(member); });
    return o;
}

// Each reader leaves out unchanged when the JSON type does not match, so missing or mistyped
// values keep their defaults.
void FromJson(const QJsonValue& v, QString& out) { if (v.isString()) out = v.toString(); }
void FromJson(const QJsonValue& v, int& out) { if (v.isDouble()) out = v.toInt(); }
void FromJson(const QJsonValue& v, double& out) { if (v.isDouble()) out = v.toDouble(); }
void FromJson(const QJsonValue& v, bool& out) { if (v.isBool()) out = v.toBool(); }
void FromJson(const QJsonValue& v, QStringList& out)
{
    if (!v.isArray())
        return;
    out.clear();
    // Non-string items become empty strings, keeping the list's length.
    for (const auto& item : v.toArray())
        out << item.toString();
}
// An unknown or missing string leaves the alignment unchanged.
void FromJson(const QJsonValue& v, Alignment& out)
{
    const QString s = v.toString();
    if (s == QLatin1String("right")) out = Alignment::Right;
    else if (s == QLatin1String("centre")) out = Alignment::Centre;
    else if (s == QLatin1String("left")) out = Alignment::Left;
}
template <class S> void FromJson(const QJsonValue& v, S& s);
// Extra JSON entries are ignored, and missing ones leave the remaining array slots at their
// current values.
template <class T, size_t N> void FromJson(const QJsonValue& v, std::array<T, N>& items)
{
    const QJsonArray a = v.toArray();
    for (size_t i = 0; i < N && int(i) < a.size(); ++i)
        FromJson(a[int(i)], items[i]);
}
template <class S> void FromJson(const QJsonValue& v, S& s)
{
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    VisitFields(s, [&o](const char* key, auto& member) {
        if (o.contains(QLatin1String(key)))
            FromJson(o[QLatin1String(key)], member);
    });
}

// ---- header ------------------------------------------------------------------------

template <class F> void VisitHeader(CardHeader& h, F&& f)
{
    f("cardName", h.cardName); f("cardDetails", h.cardDetails); f("version", h.version); f("kind", h.kind);
    f("widthMm", h.widthMm); f("heightMm", h.heightMm); f("storedPassword", h.storedPassword);
    f("graphicFiles", h.graphicFiles);
}
template <class F> void VisitChip(ChipSettings& c, F&& f)
{
    f("nameLink", c.nameLink); f("templateLink", c.templateLink); f("idLink", c.idLink); f("groupLink", c.groupLink);
    f("directory", c.directory); f("idText", c.idText); f("groupText", c.groupText);
}
template <class F> void VisitBureau(BureauDetails& b, F&& f)
{
    f("badgeName", b.badgeName); f("cardType", b.cardType); f("ribbonType", b.ribbonType); f("encoding", b.encoding);
    f("printerSet", b.printerSet); f("clip", b.clip); f("storeData", b.storeData); f("comments", b.comments);
}

// Builds a JSON object from any Visit* function by writing each key/member pair it reports.
template <class V> QJsonObject Group(V&& visit)
{
    QJsonObject o;
    visit([&o](const char* key, const auto& member) { o[QLatin1String(key)] = ToJson(member); });
    return o;
}
template <class V> void ReadGroup(const QJsonObject& o, V&& visit)
{
    visit([&o](const char* key, auto& member) {
        if (o.contains(QLatin1String(key)))
            FromJson(o[QLatin1String(key)], member);
    });
}

QString SideText(Side s) { return s == Side::Back ? QStringLiteral("back") : QStringLiteral("front"); }

// The kind text, a space and the index; the form used for object references in "links".
QString Ref(ObjectKind kind, int index) { return QStringLiteral("%1 %2").arg(KindString(kind)).arg(index); }

// User and date targets are written as references by index. Multi elements, stripe texts, colour
// and picture targets are written as the stored name or text.
QJsonArray Links(const DesignModel& m)
{
    QJsonArray links;
    auto add = [&links](const QString& from, const QString& to, const QString& how) {
        links.append(QJsonObject{{"from", from}, {"to", to}, {"link", how}});
    };
    for (const auto& e : m.zOrder()) {
        const DesignObject& o = *m.object(e);
        const QString from = Ref(o.kind, o.index);
        if (o.kind == ObjectKind::Barcode) {
            const auto& b = o.as<BarcodeProps>();
            if (b.linkType == QLatin1String("user"))
                add(from, Ref(ObjectKind::User, b.linkIndex), b.linkType);
            else if (b.linkType == QLatin1String("expiry"))
                add(from, Ref(ObjectKind::Date, b.linkIndex), b.linkType);
            else if (b.linkType == QLatin1String("multi"))
                for (const auto& el : b.elements)
                    if (!el.isEmpty())
                        add(from, el, QStringLiteral("multi"));
        } else if (o.kind == ObjectKind::Date) {
            add(from, Ref(ObjectKind::User, o.as<DateProps>().linkIndex), QStringLiteral("date"));
        } else if (o.kind == ObjectKind::Stripe) {
            for (const auto& track : o.as<StripeProps>().tracks)
                for (const auto& p : track)
                    if (!p.code.isEmpty())
                        add(from, p.text, QStringLiteral("stripe ") + p.code);
        } else if (o.kind == ObjectKind::Shape && o.as<ShapeProps>().colourLink) {
            add(from, o.as<ShapeProps>().linkField, QStringLiteral("colour"));
        } else if (o.kind == ObjectKind::Graphic && !o.as<GraphicProps>().drivingField.isEmpty()) {
            add(from, o.as<GraphicProps>().drivingField, QStringLiteral("picture"));
        } else if (o.kind == ObjectKind::Chip) {
            const auto& c = m.header.chip;
            // Only chip links above 0 are written; 0 means unlinked.
            const std::pair<const char*, int> chipLinks[] = {
                {"chip name", c.nameLink}, {"chip template", c.templateLink}, {"chip id", c.idLink}, {"chip group", c.groupLink}};
            for (const auto& [how, index] : chipLinks)
                if (index > 0)
                    add(from, Ref(ObjectKind::User, index), QString::fromLatin1(how));
        } else if (o.kind == ObjectKind::User && o.as<UserProps>().duplicate) {
            // chopped(11) removes the 11-character "(Duplicate)" suffix, leaving the source name
            // truncated to 10 characters, for example "Employee N".
            add(from, o.as<UserProps>().name.chopped(11), QStringLiteral("duplicate"));
        }
    }
    return links;
}

} // namespace

QJsonObject DesignToJson(const DesignModel& model)
{
    // Copied because the Visit* functions take a non-const header.
    CardHeader h = model.header;
    QJsonObject header = Group([&h](auto&& f) { VisitHeader(h, f); });
    header["dateFormat"] = DateStyleString(h.dateFormat);
    header["sizeKind"] = CardSizeKindString(h.sizeKind);
    // Only scaleX is written; on reading, both scales are recomputed from the card size.
    header["scale"] = h.scaleX;
    header["keepRecords"] = h.keepRecords;
    header["chip"] = Group([&h](auto&& f) { VisitChip(h.chip, f); });
    header["bureau"] = Group([&h](auto&& f) { VisitBureau(h.bureau, f); });

    QJsonArray objects;
    for (const auto& e : model.zOrder()) {
        const DesignObject& o = *model.object(e);
        QJsonObject j{{"kind", KindString(o.kind)}, {"index", o.index}, {"side", SideText(o.side)}, {"tag", o.tag},
                      {"rect", QJsonArray{o.rect.x(), o.rect.y(), o.rect.width(), o.rect.height()}}};
        j["properties"] = std::visit([](const auto& p) { return ToJson(p); }, o.props);
        objects.append(j);
    }
    return QJsonObject{{"header", header}, {"objects", objects}, {"links", Links(model)}};
}

platform::Result<DesignModel> DesignFromJson(const QJsonObject& json)
{
    DesignModel model;
    // h starts from the model's defaults, so header keys absent from the JSON keep them.
    CardHeader h = model.header;
    const QJsonObject header = json["header"].toObject();
    ReadGroup(header, [&h](auto&& f) { VisitHeader(h, f); });
    ReadGroup(header["chip"].toObject(), [&h](auto&& f) { VisitChip(h.chip, f); });
    ReadGroup(header["bureau"].toObject(), [&h](auto&& f) { VisitBureau(h.bureau, f); });
    // An unrecognised dateFormat keeps the default style.
    for (auto style : {DateStyle::Short, DateStyle::Medium, DateStyle::Long})
        if (header["dateFormat"].toString() == DateStyleString(style))
            h.dateFormat = style;
    if (auto kind = CardSizeKindFromString(header["sizeKind"].toString()))
        h.sizeKind = *kind;
    h.keepRecords = header["keepRecords"].toBool();
    h.password = header["password"].toString();
    // Checked before SurfaceScale uses the size.
    if (h.widthMm <= 0 || h.heightMm <= 0)
        return platform::Fail(QStringLiteral("The card size must be above 0"));
    h.scaleX = h.scaleY = SurfaceScale(h.widthMm, h.heightMm);

    // The default date field is not created because the JSON must supply user 1 named "Date"
    // itself, which is checked below.
    model.ClearDesign({.createDateField = false});
    model.header = h;
    int position = 0;
    for (const QJsonValue& v : json["objects"].toArray()) {
        const QJsonObject j = v.toObject();
        DesignObject o;
        if (!KindFromString(j["kind"].toString(), &o.kind))
            return platform::Fail(QStringLiteral("Unknown object kind \"%1\"").arg(j["kind"].toString()));
        o.index = j["index"].toInt();
        // Rejects index 0 or less, and a kind/index pair already restored as a live object.
        if (o.index < 1 || (model.object(o.kind, o.index) && !model.object(o.kind, o.index)->deleted()))
            return platform::Fail(QStringLiteral("Object %1 %2 is given twice or has no index")
                                      .arg(KindString(o.kind)).arg(o.index));
        o.side = j["side"].toString() == QLatin1String("back") ? Side::Back : Side::Front;
        o.tag = j["tag"].toString();
        const QJsonArray r = j["rect"].toArray();
        o.rect = QRectF(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble());
        // Props start from the kind's defaults, so properties missing from the JSON keep them.
        o.props = DefaultProps(o.kind);
        std::visit([&j](auto& p) { FromJson(j["properties"], p); }, o.props);
        model.restoreObject(o, position++);
    }
    const DesignObject* date = model.object(ObjectKind::User, 1);
    if (!date || date->deleted() || date->as<UserProps>().name != QLatin1String("Date"))
        return platform::Fail(QStringLiteral("The design has no Date field (user 1 named \"Date\")"));
    // The limit is checked after every object is restored, so an oversized design fails as a
    // whole.
    if (model.objectCount() > MaxObjects)
        return platform::Fail(QStringLiteral("You are allowed a maximum of 64 objects on a card"));
    return model;
}

} // namespace persistence
