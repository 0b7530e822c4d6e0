/*
 * Keeps cross-object links in a DesignModel valid when an object is deleted or renamed.
 * repairAfterDelete dispatches on the deleted object's kind to repairDate, repairLabel or
 * repairUserField. Each scans the live objects of the linking kinds through ForLive, clears or
 * removes the references and reports them through the Reporter. Copies of a non-duplicate user
 * field or photo are then marked deleted. FollowRename is static and reports nothing: it rewrites
 * stored names, "u:"/"l:" prefixed multi-link elements and stripe-part texts to the new name. Some
 * links are matched by index (barcode linkIndex, chip links, stripe parts on rename) and others by
 * name or text.
 */
#include "editor/ObjectLinks.h"

#include "editor/DesignModel.h"

namespace editor {

namespace {
const QString BarcodeWarningTitle = QStringLiteral("Barcode Link Warning");
const QString StripeWarningTitle = QStringLiteral("Magnetic Stripe Link Warning");

// Fallback for a barcode whose date or user field is gone, shared by repairDate and
// repairUserField so the barcode keeps a usable link instead of an index to a deleted object; the
// symbology is reset together with the link.
void RelinkToSerial(BarcodeProps& b)
{
    b.linkName = QStringLiteral("serial number");
    b.linkType = QStringLiteral("serial");
    b.linkIndex = 0;
    b.symbology = 10;
}

// Indices are 1-based and run up to the table's size, and each is dereferenced before the
// deleted() test, so model.object must return an object for every index in that range; deleted
// objects are skipped, so f only sees live ones.
template <class P, class F> void ForLive(DesignModel& model, ObjectKind kind, F&& f)
{
    for (int i = 1; i <= int(model.table(kind).size()); ++i) {
        DesignObject* o = model.object(kind, i);
        if (!o->deleted())
            f(*o, o->template as<P>());
    }
}

// For example, "Employee Number" gives "Employee N(Duplicate)". deleteCopies and FollowRename both
// rebuild this name to find copies, and Links in DesignJson strips the 11-character suffix, so all
// of them depend on this exact form.
QString DuplicateName(const QString& source) { return source.left(10) + QStringLiteral("(Duplicate)"); }
} // namespace

void ObjectLinks::warn(const QString& text, const QString& title)
{
    m_reporter.show(platform::Message{title, text, platform::Message::Icon::Information});
}

// Each track has three parts. A match is removed by shifting the later parts down one slot and
// blanking the last one. Matching uses code and text, not index. The result is true if any track
// of any live stripe lost a part, so callers warn once in total.
bool ObjectLinks::removeStripeParts(const QString& code, const QString& text)
{
    bool removed = false;
    ForLive<StripeProps>(m_model, ObjectKind::Stripe, [&](DesignObject&, StripeProps& s) {
        for (auto& track : s.tracks) {
            for (int p = 0; p < 3;) {
                if (track[size_t(p)].code == code && track[size_t(p)].text == text) {
                    for (int q = p; q < 2; ++q)
                        track[size_t(q)] = track[size_t(q + 1)];
                    track[2] = StripePart{};
                    removed = true;
                    // Scanning restarts from part 0 after each removal, so a matching part shifted
                    // into the current slot is also caught; for example, [A, X, X] becomes [A, X,
                    // blank] and then [A, blank, blank].
                    p = 0;
                } else {
                    ++p;
                }
            }
        }
    });
    return removed;
}

// Only barcodes whose linkType is "multi" are touched. Unlike stripes, p is not advanced after a
// removal, so the element shifted into slot p is checked next. The count covers all barcodes: a
// label held by two barcodes returns 2, and the caller warns twice.
int ObjectLinks::removeMultiElements(const QString& element)
{
    int removed = 0;
    ForLive<BarcodeProps>(m_model, ObjectKind::Barcode, [&](DesignObject&, BarcodeProps& b) {
        if (b.linkType != QLatin1String("multi"))
            return;
        for (int p = 0; p < 3;) {
            // An empty element never matches, so blanked slots are neither removed again nor
            // counted.
            if (!element.isEmpty() && b.elements[size_t(p)] == element) {
                for (int q = p; q < 2; ++q)
                    b.elements[size_t(q)] = b.elements[size_t(q + 1)];
                b.elements[2].clear();
                ++removed;
            } else {
                ++p;
            }
        }
    });
    return removed;
}

// Every "expiry" barcode pointing at this date's index is relinked to the serial number, with one
// warning each. Stripe parts coded "E" that hold the date's name are removed with a single
// warning.
void ObjectLinks::repairDate(const DesignObject& date)
{
    ForLive<BarcodeProps>(m_model, ObjectKind::Barcode, [&](DesignObject&, BarcodeProps& b) {
        if (b.linkType == QLatin1String("expiry") && b.linkIndex == date.index) {
            warn(QStringLiteral("Warning, Barcode linked Expiry Date deleted"), BarcodeWarningTitle);
            RelinkToSerial(b);
        }
    });
    if (removeStripeParts(QStringLiteral("E"), date.as<DateProps>().name))
        warn(QStringLiteral("Warning, Magnetic Stripe linked Expiry Date Field deleted"), StripeWarningTitle);
}

// A label is linked by its text, not by index: stripe parts use code "L" with that text, and multi
// elements use "l:" plus the text.
void ObjectLinks::repairLabel(const DesignObject& label)
{
    const QString text = label.as<LabelProps>().text;
    if (removeStripeParts(QStringLiteral("L"), text))
        warn(QStringLiteral("Warning, Magnetic Stripe linked Label deleted"), StripeWarningTitle);
    for (int n = removeMultiElements(QStringLiteral("l:") + text); n > 0; --n)
        warn(QStringLiteral("Warning, Barcode linked Label deleted"), BarcodeWarningTitle);
}

// Chip links live in the header, so they are cleared whether or not a chip object exists; the
// warning is only shown when a live chip is present. Then shape colour links, graphics' driving
// fields (by name), "user" barcodes (by index), multi elements "u:" plus name, "U" stripe parts
// and expiry dates are each cleared or relinked.
void ObjectLinks::repairUserField(const DesignObject& field)
{
    const QString name = field.as<UserProps>().name;
    auto& chip = m_model.header.chip;
    bool chipLinked = false;
    // Every one of the four header chip links that holds this index is reset to 0; Links in
    // DesignJson only treats indices above 0 as links.
    for (int* link : {&chip.idLink, &chip.groupLink, &chip.nameLink, &chip.templateLink})
        if (*link == field.index) {
            *link = 0;
            chipLinked = true;
        }
    if (chipLinked && m_model.hasLive(ObjectKind::Chip))
        warn(QStringLiteral("Warning, Chip linked User Field deleted"), QStringLiteral("Chip Link Warning"));

    ForLive<ShapeProps>(m_model, ObjectKind::Shape, [&](DesignObject&, ShapeProps& s) {
        if (s.colourLink && s.linkField == name) {
            warn(QStringLiteral("Warning, Flash linked User Field deleted"), QStringLiteral("Flash Link Warning"));
            s.colourLink = false;
            s.linkField.clear();
            // The colour pairs are reset as well, so no stale colour mapping survives once the
            // link is off.
            s.pairs.fill(ColourPair{});
        }
    });
    ForLive<BarcodeProps>(m_model, ObjectKind::Barcode, [&](DesignObject&, BarcodeProps& b) {
        if (b.linkType == QLatin1String("user") && b.linkIndex == field.index) {
            warn(QStringLiteral("Warning, Barcode linked User Field deleted"), BarcodeWarningTitle);
            RelinkToSerial(b);
        }
    });
    for (int n = removeMultiElements(QStringLiteral("u:") + name); n > 0; --n)
        warn(QStringLiteral("Warning, Barcode linked User Field deleted"), BarcodeWarningTitle);
    if (removeStripeParts(QStringLiteral("U"), name))
        warn(QStringLiteral("Warning, Magnetic Stripe linked User Field deleted"), StripeWarningTitle);

    // Several dates may be relinked, but only one warning is shown per deleted field.
    bool dateWarned = false;
    ForLive<DateProps>(m_model, ObjectKind::Date, [&](DesignObject&, DateProps& d) {
        // Dates already linked to "Date" are left alone. Any other date pointing at this index
        // falls back to user 1, the "Date" field that DesignFromJson requires to exist.
        if (d.linkName != QLatin1String("Date") && d.linkIndex == field.index) {
            if (!dateWarned)
                warn(QStringLiteral("Warning, Expiry Date linked User Field deleted"),
                     QStringLiteral("Expiry Date Link Warning"));
            dateWarned = true;
            d.linkName = QStringLiteral("Date");
            d.linkIndex = 1;
        }
    });
    // Graphics lose their driving field without any warning.
    ForLive<GraphicProps>(m_model, ObjectKind::Graphic, [&](DesignObject&, GraphicProps& g) {
        if (g.drivingField == name)
            g.drivingField.clear();
    });
}

// For users, a copy is a duplicate-flagged user named DuplicateName(source name). For any other
// kind (only Photo reaches here) the props are read as PhotoProps, and a copy is any other live
// object with the same description. Copies are only marked deleted, so they stay in the table.
void ObjectLinks::deleteCopies(const DesignObject& source)
{
    for (int i = 1; i <= int(m_model.table(source.kind).size()); ++i) {
        DesignObject* o = m_model.object(source.kind, i);
        if (o->deleted() || o->index == source.index)
            continue;
        const bool copy = source.kind == ObjectKind::User
            ? o->as<UserProps>().duplicate && o->as<UserProps>().name == DuplicateName(source.as<UserProps>().name)
            : o->as<PhotoProps>().description == source.as<PhotoProps>().description;
        if (copy)
            m_model.markDeleted(*o);
    }
}

void ObjectLinks::repairAfterDelete(const DesignObject& deleted)
{
    switch (deleted.kind) {
    case ObjectKind::Date:
        repairDate(deleted);
        break;
    case ObjectKind::Label:
        repairLabel(deleted);
        break;
    case ObjectKind::User:
        // Deleting a duplicate itself repairs nothing and leaves the source and the other copies
        // untouched.
        if (!deleted.as<UserProps>().duplicate) {
            repairUserField(deleted);
            deleteCopies(deleted);
        }
        break;
    case ObjectKind::Photo:
        if (!deleted.as<PhotoProps>().duplicate)
            deleteCopies(deleted);
        break;
    default:
        break;
    }
}

// ---- renames -------------------------------------------------------------------

namespace {
// Matches by code and index, unlike removeStripeParts, which matches by text, and replaces the
// stored text with the new one.
void RenameStripeParts(DesignModel& model, const QString& code, int index, const QString& text)
{
    ForLive<StripeProps>(model, ObjectKind::Stripe, [&](DesignObject&, StripeProps& s) {
        for (auto& track : s.tracks)
            for (auto& part : track)
                if (part.code == code && part.index == index)
                    part.text = text;
    });
}

// Exact string match on the prefixed element, for example "u:Badge" becomes "u:Pass".
void RenameElements(DesignModel& model, const QString& from, const QString& to)
{
    ForLive<BarcodeProps>(model, ObjectKind::Barcode, [&](DesignObject&, BarcodeProps& b) {
        for (auto& e : b.elements)
            if (e == from)
                e = to;
    });
}
} // namespace

// before and after are the same object; the index comes from after. Only non-duplicate user
// fields, dates and labels carry links. Each branch returns early when the name or text is
// unchanged, so an edit of other properties rewrites nothing.
void ObjectLinks::FollowRename(DesignModel& model, const DesignObject& before, const DesignObject& after)
{
    const int index = after.index;
    if (after.kind == ObjectKind::User && !after.as<UserProps>().duplicate) {
        const QString from = before.as<UserProps>().name, to = after.as<UserProps>().name;
        if (from == to)
            return;
        ForLive<BarcodeProps>(model, ObjectKind::Barcode, [&](DesignObject&, BarcodeProps& b) {
            if (b.linkType == QLatin1String("user") && b.linkIndex == index)
                b.linkName = to;
        });
        ForLive<ShapeProps>(model, ObjectKind::Shape, [&](DesignObject&, ShapeProps& s) {
            if (s.colourLink && s.linkField == from)
                s.linkField = to;
        });
        ForLive<GraphicProps>(model, ObjectKind::Graphic, [&](DesignObject&, GraphicProps& g) {
            if (g.drivingField == from)
                g.drivingField = to;
        });
        ForLive<DateProps>(model, ObjectKind::Date, [&](DesignObject&, DateProps& d) {
            // A date must match on both the index and the old name before its linkName is
            // rewritten.
            if (d.linkIndex == index && d.linkName == from)
                d.linkName = to;
        });
        // Copies follow their source: renaming "Badge" to "Pass" turns "Badge(Duplicate)" into
        // "Pass(Duplicate)".
        ForLive<UserProps>(model, ObjectKind::User, [&](DesignObject&, UserProps& u) {
            if (u.duplicate && u.name == DuplicateName(from))
                u.name = DuplicateName(to);
        });
        RenameElements(model, QStringLiteral("u:") + from, QStringLiteral("u:") + to);
        RenameStripeParts(model, QStringLiteral("U"), index, to);
    } else if (after.kind == ObjectKind::Date) {
        const QString to = after.as<DateProps>().name;
        if (before.as<DateProps>().name == to)
            return;
        ForLive<BarcodeProps>(model, ObjectKind::Barcode, [&](DesignObject&, BarcodeProps& b) {
            if (b.linkType == QLatin1String("expiry") && b.linkIndex == index)
                b.linkName = to;
        });
        RenameStripeParts(model, QStringLiteral("E"), index, to);
    } else if (after.kind == ObjectKind::Label) {
        const QString from = before.as<LabelProps>().text, to = after.as<LabelProps>().text;
        if (from == to)
            return;
        // Labels have no index-based barcode link, so only their stripe parts and multi elements
        // are renamed.
        RenameStripeParts(model, QStringLiteral("L"), index, to);
        RenameElements(model, QStringLiteral("l:") + from, QStringLiteral("l:") + to);
    }
}

} // namespace editor
