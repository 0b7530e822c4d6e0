/*
 * Holds the design: one table per kind, where an object's index is its position plus one, and a
 * z-order list of entries for live objects. Creation passes creationRefusal for limits, then sizes
 * the rectangle from the rubber band, from the card's millimetres for a photo or from the band
 * height for a thumb, and appendObject assigns the index and z-order entry. Deletion only retags
 * an object and drops its z-order entry, so indexes stay stable and ObjectLinks can repair links;
 * changes let ObjectLinks follow renames. User field 1, the Date field, is guarded against
 * deletion and renaming.
 */
#include "editor/DesignModel.h"

#include "editor/ObjectLinks.h"

#include <algorithm>
#include <cmath>

namespace editor {

using platform::Message;

QString DateStyleString(DateStyle style)
{
    // Long leaves the switch, so any value outside the enum also gives "long".
    switch (style) {
    case DateStyle::Short: return QStringLiteral("short");
    case DateStyle::Medium: return QStringLiteral("medium");
    case DateStyle::Long: break;
    }
    return QStringLiteral("long");
}

DesignModel::DesignModel() { ClearDesign(); }

void DesignModel::ClearDesign(ClearOptions options)
{
    // The scale and size are saved before the header is reset to its defaults and put back after
    // it.
    const double scaleX = header.scaleX, scaleY = header.scaleY;
    const int w = header.widthMm, h = header.heightMm;
    const auto sizeKind = header.sizeKind;
    header = CardHeader{};
    // The card size stays as chosen.
    header.scaleX = scaleX;
    header.scaleY = scaleY;
    header.widthMm = w;
    header.heightMm = h;
    header.sizeKind = sizeKind;
    // Only the vectors inside the fixed array are emptied; every kind keeps its table.
    for (auto& t : m_tables)
        t.clear();
    m_zOrder.clear();
    if (options.createDateField)
        CreateDateField();
}

void DesignModel::CreateDateField()
{
    DesignObject date;
    date.kind = ObjectKind::User;
    date.side = header.sideShown;
    date.tag = InvisibleTag();
    date.rect = QRectF(50, 50, 100, 50);
    UserProps p;
    p.name = QStringLiteral("Date");
    p.keyField = true;
    date.props = p;
    // Every user field and its z-order entries are removed first, so appendObject gives the Date
    // field index 1.
    auto& users = mutableTable(ObjectKind::User);
    users.clear();
    m_zOrder.erase(std::remove_if(m_zOrder.begin(), m_zOrder.end(),
                                  [](const ZOrderEntry& e) { return e.kind == ObjectKind::User; }),
                   m_zOrder.end());
    appendObject(date);
    header.dateFormat = DateStyle::Long;
}

const DesignObject* DesignModel::object(ObjectKind kind, int index) const
{
    const auto& t = table(kind);
    // Indexes are 1-based; 0, which findByName returns for none, and any index past the table give
    // nullptr.
    return index >= 1 && index <= int(t.size()) ? &t[size_t(index - 1)] : nullptr;
}

DesignObject* DesignModel::object(ObjectKind kind, int index)
{
    auto& t = mutableTable(kind);
    return index >= 1 && index <= int(t.size()) ? &t[size_t(index - 1)] : nullptr;
}

int DesignModel::liveCount(ObjectKind kind) const
{
    return int(std::count_if(table(kind).begin(), table(kind).end(), [](const DesignObject& o) {
        // Duplicate photos are left out, so they do not count toward the photo limits.
        return !o.deleted() && !(o.kind == ObjectKind::Photo && o.as<PhotoProps>().duplicate);
    }));
}

int DesignModel::keyFieldCount() const
{
    int n = 0;
    for (const auto& o : table(ObjectKind::User))
        if (!o.deleted() && o.index != 1 && o.as<UserProps>().keyField)
            ++n;
    return n;
}

QString DesignModel::nameOf(ObjectKind kind, int index) const
{
    const auto* o = object(kind, index);
    if (!o || o->deleted())
        return {};
    switch (kind) {
    case ObjectKind::User: return o->as<UserProps>().name;
    case ObjectKind::Date: return o->as<DateProps>().name;
    case ObjectKind::Label: return o->as<LabelProps>().text;
    default: return {};
    }
}

int DesignModel::findByName(ObjectKind kind, const QString& name) const
{
    for (const auto& o : table(kind))
        if (!o.deleted() && nameOf(kind, o.index) == name)
            return o.index;
    // Indexes start at 1, so 0 cannot be mistaken for a found object.
    return 0;
}

// ---- creating ------------------------------------------------------------------

namespace {
Message Refusal(const QString& text, const QString& title)
{
    return Message{title, text, Message::Icon::Exclamation};
}

QString LimitText(int limit, const QString& what)
{
    // "Maximum of 99 label objects allowed"; singular with a limit of 1.
    return QStringLiteral("Maximum of %1 %2 %3 allowed")
        .arg(limit)
        .arg(what, limit == 1 ? QStringLiteral("object") : QStringLiteral("objects"));
}

QString CreationTitle(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Photo: return QStringLiteral("Photo Object Error");
    case ObjectKind::Graphic: return QStringLiteral("Graphic Object Error");
    case ObjectKind::Label: return QStringLiteral("Label Object Error");
    case ObjectKind::User: return QStringLiteral("User Object Error");
    case ObjectKind::Barcode: return QStringLiteral("Barcode Object Error");
    case ObjectKind::Thumb: return QStringLiteral("Thumb Print Object Error");
    case ObjectKind::Stripe: return QStringLiteral("Magnetic Stripe Object Error");
    case ObjectKind::Signature: return QStringLiteral("Signature Object Error");
    case ObjectKind::Chip: return QStringLiteral("Chip Object Error");
    case ObjectKind::Date: return QStringLiteral("Expiry Date Object Error");
    case ObjectKind::Serial: return QStringLiteral("Serial Number Object Error");
    case ObjectKind::Shape: break;
    }
    return QStringLiteral("Shape Object Error");
}
} // namespace

std::optional<Message> DesignModel::creationRefusal(ObjectKind kind) const
{
    // The kind's own limits are checked first; the overall limit is checked last, so a
    // kind-specific message takes precedence.
    const QString title = CreationTitle(kind);
    const int photos = liveCount(ObjectKind::Photo);
    const bool thumb = hasLive(ObjectKind::Thumb);
    const QString onePhotoOneThumb =
        QStringLiteral("You can only have one photo object and one thumbprint object on a card");
    switch (kind) {
    case ObjectKind::Photo:
        // With a thumbprint on the card, only one photo is allowed.
        if (thumb && photos >= 1)
            return Refusal(onePhotoOneThumb, title);
        if (photos >= MaxPhotos)
            return Refusal(QStringLiteral("You can only have %1 photo objects on a card").arg(MaxPhotos), title);
        break;
    case ObjectKind::Graphic:
        if (liveCount(kind) >= MaxGraphics)
            return Refusal(LimitText(MaxGraphics, QStringLiteral("graphic")), title);
        break;
    case ObjectKind::Label:
        if (liveCount(kind) >= MaxLabels)
            return Refusal(LimitText(MaxLabels, QStringLiteral("label")), title);
        break;
    case ObjectKind::User:
        if (liveCount(kind) >= MaxUserFields)
            return Refusal(LimitText(MaxUserFields, QStringLiteral("user")), title);
        break;
    case ObjectKind::Barcode:
        if (liveCount(kind) >= MaxBarcodes)
            return Refusal(LimitText(MaxBarcodes, QStringLiteral("barcode")), title);
        break;
    case ObjectKind::Thumb:
        // When photos are below the limit, the refusal can only come from an existing thumb, which
        // picks the message; otherwise the photo and thumb message is given.
        if (thumb || photos >= MaxPhotos)
            return Refusal(photos < MaxPhotos
                               ? QStringLiteral("You can only have one thumbprint object on a card")
                               : onePhotoOneThumb,
                           title);
        break;
    case ObjectKind::Stripe:
        if (hasLive(kind))
            return Refusal(QStringLiteral("You can only have one magnetic stripe object on a card"), title);
        break;
    case ObjectKind::Signature:
        if (hasLive(kind))
            return Refusal(QStringLiteral("You can only have one signature object on a card"), title);
        break;
    case ObjectKind::Chip:
        if (hasLive(kind))
            return Refusal(QStringLiteral("You can only have one chip object on a card"), title);
        break;
    default:
        break;
    }
    // objectCount is the z-order length: every live object of every kind, including the Date field
    // and duplicate photos.
    if (objectCount() >= MaxObjects)
        return Refusal(QStringLiteral("You are allowed a maximum of 64 objects on a card"), title);
    return std::nullopt;
}

// Right and bottom are pulled in first and the left and top margins of 32 and 30 are applied last,
// so a rectangle wider than the card keeps the margin. Example: with rightEdge 400, x 380 and
// width 50, the right edge 430 exceeds 399, so the rectangle moves to x 349.
QRectF DesignModel::clampIntoCard(QRectF r) const
{
    if (r.right() > rightEdge() - 1)
        r.moveLeft(rightEdge() - 1 - r.width());
    if (r.bottom() > bottomEdge() - 1)
        r.moveTop(bottomEdge() - 1 - r.height());
    if (r.left() < 32)
        r.moveLeft(32);
    if (r.top() < 30)
        r.moveTop(30);
    return r;
}

QRectF DesignModel::creationRect(const CreateRequest& request) const
{
    double x1 = request.start.x(), y1 = request.start.y();
    double x2 = request.end.x(), y2 = request.end.y();
    // A copy keeps its size and is shifted 4 px only when it starts within 5 px of the top or
    // left; it is not clamped to the card.
    if (request.copying) {
        if (x1 < 5) { x1 += 4; x2 += 4; }
        if (y1 < 5) { y1 += 4; y2 += 4; }
        return QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    }
    // The band is normalised, then limited to the margins 32 and 30 and to one pixel inside the
    // card's right and bottom edges.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 32.0);
    y1 = std::max(y1, 30.0);
    x2 = std::min(x2, double(rightEdge() - 1));
    y2 = std::min(y2, double(bottomEdge() - 1));
    // Enforces a 15 px minimum. Example: with rightEdge 400 and a click at 395, x2 becomes 410, so
    // x1 moves to 385 and x2 to 400.
    if (x2 - x1 < 15) {
        x2 = x1 + 15;
        if (x2 > rightEdge()) {
            x1 -= x2 - rightEdge();
            x2 = rightEdge();
        }
    }
    if (y2 - y1 < 15) {
        y2 = y1 + 15;
        if (y2 > bottomEdge()) {
            y1 -= y2 - bottomEdge();
            y2 = bottomEdge();
        }
    }
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

// Example: an 85 by 53 mm card gives 25 by 32 mm. A 20 by 30 card gives 19 by 24.32, since 19 ×
// 1.28 ≤ 30. A 20 by 20 card gives 14.84 by 19. Each keeps the 25:32 ratio.
static platform::Result<QSizeF> PhotoMillimetres(double w, double h)
{
    if (w < 3 || h < 3)
        return platform::Fail(QStringLiteral("Your card is too small to contain a photo"));
    if (w >= 26 && h >= 33)
        return QSizeF(25, 32);
    if (w < h && (w - 1) * 1.28 <= h)
        return QSizeF(w - 1, (w - 1) * 1.28);
    return QSizeF((h - 1) * 0.78125, h - 1);
}

platform::Result<QRectF> DesignModel::photoRect(QPointF start) const
{
    auto mm = PhotoMillimetres(header.widthMm, header.heightMm);
    if (!mm)
        return platform::Fail(mm.error());
    // Millimetres become pixels by scale, rounded. At 340/53 px/mm, 25 by 32 mm becomes 160 by 205
    // px. The top margin is left to clampIntoCard.
    QRectF r(std::max(start.x(), 32.0), start.y(), std::round(mm->width() * header.scaleX),
             std::round(mm->height() * header.scaleY));
    return clampIntoCard(r);
}

QRectF DesignModel::thumbRect(const CreateRequest& request) const
{
    // Only the band's height matters. The width follows from it unless the card is too narrow, in
    // which case the width is capped and the height is recomputed from it, plus 15.
    QRectF band = QRectF(request.start, request.end).normalized();
    double height = band.height();
    double width = height / 1.05;
    if (width > rightEdge() - 32) {
        width = rightEdge() - 32;
        height = width * 1.05 + 15;
    }
    return clampIntoCard(QRectF(band.left(), band.top(), std::round(width), std::round(height)));
}

platform::Result<ZOrderEntry> DesignModel::createObject(const CreateRequest& request)
{
    if (auto refusal = creationRefusal(request.kind))
        return platform::Fail(refusal->text);
    DesignObject o;
    o.kind = request.kind;
    o.side = header.sideShown;
    o.props = DefaultProps(request.kind);
    // The index appendObject will assign, deleted objects included, so "User 3" is user field 3.
    const int next = int(table(request.kind).size()) + 1;
    switch (request.kind) {
    case ObjectKind::Photo: {
        auto rect = photoRect(request.start);
        if (!rect)
            return platform::Fail(rect.error());
        o.rect = rect.value();
        auto& p = o.as<PhotoProps>();
        const QSizeF mm = PhotoMillimetres(header.widthMm, header.heightMm).value();
        p.widthMm = mm.width();
        p.heightMm = mm.height();
        p.description = QStringLiteral("photo %1").arg(liveCount(ObjectKind::Photo) + 1);
        // The first live non-duplicate photo decides the letter: the new photo takes the other
        // one. With no such photo, the letter stays as DefaultProps set it.
        for (const auto& other : table(ObjectKind::Photo))
            if (!other.deleted() && !other.as<PhotoProps>().duplicate) {
                p.letter = other.as<PhotoProps>().letter == QLatin1String("a") ? QStringLiteral("b")
                                                                               : QStringLiteral("a");
                break;
            }
        o.tag = VisibleTag();
        break;
    }
    case ObjectKind::Thumb:
        o.rect = thumbRect(request);
        break;
    case ObjectKind::User:
        o.rect = creationRect(request);
        o.tag = VisibleTag();
        o.as<UserProps>().name = QStringLiteral("User %1").arg(next);
        break;
    case ObjectKind::Date:
        o.rect = creationRect(request);
        o.tag = VisibleTag();
        o.as<DateProps>().name = QStringLiteral("Expiry %1").arg(next);
        break;
    default:
        o.rect = creationRect(request);
        break;
    }
    o.rect = QRectF(o.rect.toRect());   // surface controls sit on whole pixels
    return appendObject(std::move(o));
}

std::optional<ZOrderEntry> DesignModel::createHiddenUserField(const QString& name)
{
    for (const auto& u : table(ObjectKind::User))
        if (!u.deleted() && u.as<UserProps>().name == name)
            return std::nullopt;
    // The refusal is not reported; the caller only sees nullopt.
    if (creationRefusal(ObjectKind::User))
        return std::nullopt;
    DesignObject o;
    o.kind = ObjectKind::User;
    o.side = header.sideShown;
    o.tag = InvisibleTag();
    // After the margins are applied, this band becomes 32,30 to 150,80, subject to the card's
    // right and bottom edges.
    o.rect = creationRect({ObjectKind::User, {0, 0}, {150, 80}});
    UserProps p;
    p.name = name;
    o.props = p;
    return appendObject(std::move(o));
}

ZOrderEntry DesignModel::appendObject(DesignObject object)
{
    auto& t = mutableTable(object.kind);
    object.index = int(t.size()) + 1;
    const ZOrderEntry entry{object.kind, object.index};
    // A deleted object, such as one from a loaded card, keeps its table slot and therefore the
    // indexes of later objects, but gets no z-order entry.
    const bool live = !object.deleted();
    t.push_back(std::move(object));
    if (live)
        m_zOrder.push_back(entry);
    return entry;
}

void DesignModel::restoreObject(const DesignObject& o, int zPosition)
{
    auto& t = mutableTable(o.kind);
    // Gaps below the index are filled with deleted placeholders, so the object lands at position
    // index minus one.
    while (int(t.size()) < o.index) {
        DesignObject gap;
        gap.kind = o.kind;
        gap.index = int(t.size()) + 1;
        gap.tag = DeletedTag();
        gap.props = DefaultProps(o.kind);
        t.push_back(gap);
    }
    t[size_t(o.index - 1)] = o;
    // An existing entry is removed first, so the z-order never holds the object twice; the
    // position is then clamped to the list.
    removeFromZOrder(o.kind, o.index);
    const ZOrderEntry entry{o.kind, o.index};
    const auto pos = std::clamp(zPosition, 0, int(m_zOrder.size()));
    m_zOrder.insert(m_zOrder.begin() + pos, entry);
}

// ---- changing ------------------------------------------------------------------

void DesignModel::removeFromZOrder(ObjectKind kind, int index)
{
    m_zOrder.erase(std::remove(m_zOrder.begin(), m_zOrder.end(), ZOrderEntry{kind, index}), m_zOrder.end());
}

void DesignModel::markDeleted(DesignObject& o)
{
    o.tag = DeletedTag();
    // A deleted user field no longer counts as a duplicate.
    if (o.kind == ObjectKind::User)
        o.as<UserProps>().duplicate = false;
    removeFromZOrder(o.kind, o.index);
}

platform::Status DesignModel::deleteObject(ObjectKind kind, int index, platform::Reporter& reporter)
{
    DesignObject* o = object(kind, index);
    if (!o || o->deleted())
        return platform::Fail(QStringLiteral("No such object"));
    if (kind == ObjectKind::User && index == 1)
        return platform::Fail(QStringLiteral("The Date field cannot be deleted"));
    // The copy is taken before the tag changes, so the repair sees the object as it was.
    const DesignObject before = *o;
    markDeleted(*o);
    ObjectLinks(*this, reporter).repairAfterDelete(before);
    return {};
}

platform::Status DesignModel::changeObject(const DesignObject& changed)
{
    DesignObject* o = object(changed.kind, changed.index);
    if (!o || o->deleted() || changed.deleted())
        return platform::Fail(QStringLiteral("No such object"));
    if (changed.kind == ObjectKind::User && changed.index == 1) {
        const auto& p = changed.as<UserProps>();
        // The Date field must stay named "Date", stay a key field and must not become a duplicate.
        if (p.name != QLatin1String("Date") || !p.keyField || p.duplicate)
            return platform::Fail(QStringLiteral("The Date field keeps its name and stays a key field"));
    }
    // The old state is kept so FollowRename can compare the old and new names or texts.
    const DesignObject before = *o;
    *o = changed;
    ObjectLinks::FollowRename(*this, before, changed);
    return {};
}

void DesignModel::moveObject(ObjectKind kind, int index, const QRectF& rect)
{
    // An unknown index is ignored. The rectangle is rounded to whole pixels like a newly created
    // one.
    if (auto* o = object(kind, index))
        o->rect = QRectF(rect.toRect());
}

void DesignModel::bringToFront(ObjectKind kind, int index)
{
    if (!object(kind, index) || object(kind, index)->deleted())
        return;
    // Position 1 is the bottom, so the end of the list is the front.
    removeFromZOrder(kind, index);
    m_zOrder.push_back({kind, index});
}

void DesignModel::sendToBack(ObjectKind kind, int index)
{
    if (!object(kind, index) || object(kind, index)->deleted())
        return;
    removeFromZOrder(kind, index);
    m_zOrder.insert(m_zOrder.begin(), ZOrderEntry{kind, index});
}

platform::Status DesignModel::setCardSize(int widthMm, int heightMm, CardSizeKind kind)
{
    // A single object, normally the Date field, still allows the change.
    if (objectCount() > 1)
        return platform::Fail(QStringLiteral("The card size can only be changed while the design is empty"));
    if (widthMm <= 0 || heightMm <= 0)
        return platform::Fail(QStringLiteral("The card size must be above 0"));
    header.widthMm = widthMm;
    header.heightMm = heightMm;
    header.sizeKind = kind;
    // A fixed size kind overrides the scale so its height maps to 340 px, as in the header's
    // default of 340/53, about 6.42 px/mm.
    double s = SurfaceScale(widthMm, heightMm);
    for (const auto& f : FixedCardSizes())
        if (f.kind == kind)
            s = 340.0 / f.heightMm;
    header.scaleX = header.scaleY = s;
    return {};
}

} // namespace editor
