/*
 * Converts a DesignModel into OBJECTS table rows and back. ObjectsWriter walks the z-order once,
 * building each row from shared geometry columns plus kind-specific ones and blank-filling the
 * rest. After all rows exist, two passes resolve cross-references by searching the rows already
 * written: linkPass handles barcodes, date specials and the stripe, and chipAndDuplicatePass
 * handles duplicate fields and chip links. ObjectsReader clears the model but keeps its header,
 * picks an object kind from each row's DESC, and once every row is in, rebuildLinks turns stored
 * field indexes back into names and link elements. Both directions share IsLinkTarget's letter
 * rules and the flag/rotation encoding.
 */
#include "persistence/DesignRows.h"

#include "carddb/Schema.h"
#include "editor/DesignUnits.h"
#include "persistence/LinkTexts.h"

#include <QDir>

#include <algorithm>
#include <map>

namespace persistence {

using namespace editor;
using carddb::StoredRow;
using FT = carddb::FieldType;
using carddb::ObjectFlag;
using carddb::ObjectFlags;
using carddb::StoredCode;

namespace {

// ---- writing -------------------------------------------------------------------

int Justify(Alignment a) { return int(a); }

// JUSTIFY is written as the Alignment's integer value; AlignmentOf reads 1 as Right, 2 as Centre
// and anything else as Left.
void PutFont(StoredRow& r, const TextStyle& f)
{
    r.set("FONTNAME", f.fontName).set("FONTSIZE", f.fontSize).set("BOLD", f.bold).set("ITALIC", f.italic)
        .set("UNDERLINE", f.underline).set("FONTCOLOUR", f.colour).set("JUSTIFY", Justify(f.alignment));
}

void PutBorder(StoredRow& r, const Frame& b) { r.set("BORDERON", b.on).set("BORDERCOL", b.colour); }

// Shape types 2, 3 and 4 map to Circle, Oval and RoundedRectangle; any other value, 1 included,
// writes a Rectangle. The reader maps the DESC back to 1–4.
FT ShapeFieldType(int shapeType)
{
    switch (shapeType) {
    case 2: return FT::Circle;
    case 3: return FT::Oval;
    case 4: return FT::RoundedRectangle;
    default: return FT::Rectangle;
    }
}

// Every column still empty gets 0, false or a single space.
void BlankFill(StoredRow& r)
{
    // A null value or an empty string counts as empty, while a column already set to 0 or false is
    // left alone. Txt on the reading side turns the single space back into an empty string.
    for (const auto& c : carddb::ObjectsTable().columns) {
        const QVariant v = r.value(c.name);
        const bool empty = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        if (!empty)
            continue;
        switch (c.type) {
        case carddb::ColumnType::Text:
        case carddb::ColumnType::Memo: r.set(c.name, QStringLiteral(" ")); break;
        case carddb::ColumnType::Boolean: r.set(c.name, false); break;
        case carddb::ColumnType::Double: r.set(c.name, 0.0); break;
        }
    }
}

// The file name of a path written with either separator.
QString FileNameOf(const QString& path)
{
    // lastIndexOf gives -1 when a separator is absent, so max(...)+1 becomes 0 for a bare name.
    // For example, "C:\pics/a.bmp" gives "a.bmp", and "logo.bmp" stays "logo.bmp".
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// DESC is trimmed and lower-cased, so matching on it ignores case and padding.
QString Desc(const StoredRow& r) { return r.text("DESC").trimmed().toLower(); }
FT TypeOf(const StoredRow& r) { return carddb::FieldTypeFromCode(int(r.number("FIELDTYPE"))); }
bool IsUserRow(const StoredRow& r) { return Desc(r) == QLatin1String("userinfo") || Desc(r) == QLatin1String("date"); }

// A row that a link letter can name: "U" a user field or the Date field (not a
// duplicate), "E" a date, "L" a label.
bool IsLinkTarget(const StoredRow& r, QChar letter)
{
    // Any letter other than U or E is compared with "label".
    if (letter == QLatin1Char('U'))
        return IsUserRow(r) && TypeOf(r) != FT::DuplicateField;
    return Desc(r) == (letter == QLatin1Char('E') ? QLatin1String("datespec") : QLatin1String("label"));
}

// Accumulates its output and counters in members that are never reset, so each instance serves one
// write.
class ObjectsWriter {
public:
    explicit ObjectsWriter(const DesignModel& model) : m(model) {}

    DesignRows write()
    {
        // ZORDER counts from 1, bottom object first.
        int position = 0;
        for (const auto& entry : m.zOrder()) {
            const DesignObject& o = *m.object(entry);
            StoredRow r = common(o, ++position);
            kindValues(o, r);
            BlankFill(r);
            // A back-side object makes the card double-sided, except a user field whose tag is not
            // VisibleTag.
            if (!r.boolean("FRONTSIDE") && (o.kind != ObjectKind::User || o.tag == VisibleTag()))
                out.doubleSided = true;
            out.objects.push_back(std::move(r));
            // entries runs parallel to out.objects, so linkPass can recover the model object for
            // row i.
            entries.push_back(entry);
        }
        // Header pictures are added after the objects' own pictures, and addPicture drops file
        // names already listed.
        for (const auto& file : m.header.graphicFiles)
            addPicture(file);
        // Links are resolved only after every row exists, so an object can refer to a field
        // written later in z-order.
        linkPass();
        chipAndDuplicatePass();
        return std::move(out);
    }

private:
    StoredRow common(const DesignObject& o, int position)
    {
        StoredRow r;
        const auto mm = ToCardMillimetres(o.rect, m.header.scaleX, m.header.scaleY);
        // FIELDINDEX here counts 1, 2, … per kind in z-order, and user() overwrites it. XPOS to
        // HEIGHT are card millimetres from the header scale; CO_X to CO_H keep the surface
        // rectangle, rounded through float.
        r.set("ZORDER", position).set("FIELDINDEX", ++kindCounters[o.kind]).set("FRONTSIDE", o.side == Side::Front)
            .set("VISIBLE", true).set("XPOS", mm.x).set("YPOS", mm.y).set("WIDTH", mm.width).set("HEIGHT", mm.height)
            .set("CO_X", double(float(o.rect.x()))).set("CO_Y", double(float(o.rect.y())))
            .set("CO_W", double(float(o.rect.width()))).set("CO_H", double(float(o.rect.height())));
        return r;
    }

    void setType(StoredRow& r, FT fieldType)
    {
        const auto names = carddb::NamesForFieldType(fieldType);
        // DESC written here is what the reader later dispatches on, and FIELDTYPE is read back
        // with TypeOf.
        r.set("FIELDTYPE", StoredCode(fieldType)).set("NAME", names.name).set("DESC", names.desc);
    }

    // A text object's type with its font and border.
    template <class P> void setTextType(StoredRow& r, FT fieldType, const P& props)
    {
        setType(r, fieldType);
        PutFont(r, props.font);
        PutBorder(r, props.border);
    }

    void kindValues(const DesignObject& o, StoredRow& r)
    {
        switch (o.kind) {
        case ObjectKind::User: return user(o, r);
        case ObjectKind::Label: {
            const auto& p = o.as<LabelProps>();
            setTextType(r, FT::Label, p);
            r.set("CONTENT", p.text).set("CHARACTERS", p.characters)
                .set("FLAG", StoredCode(p.wordWrap ? ObjectFlag::WordWrap : ObjectFlags()));
            return;
        }
        case ObjectKind::Serial: {
            const auto& p = o.as<SerialProps>();
            setTextType(r, FT::Serial, p);
            // CONTENT holds the digit count as text. JUSTIFY is forced to 2 after PutFont, and the
            // reader sets the font's alignment to Left.
            r.set("CONTENT", QString::number(p.digits)).set("CHARACTERS", p.digits).set("JUSTIFY", 2)
                .set("KEYFIELD", true).set("FLAG", StoredCode(RotationCode(p.rotation)));
            return;
        }
        case ObjectKind::Date: {
            const auto& p = o.as<DateProps>();
            setTextType(r, FT::DateSpecial, p);
            // VISIBLE is false only for InvisibleTag. BARINDEX is provisional because linkPass
            // overwrites it. DATEINC is "days,months,years"; for example, 10 days, 0 months and 1
            // year give "10,0,1".
            r.set("CONTENT", p.name).set("VISIBLE", o.tag != InvisibleTag()).set("BARLINK", p.linkName)
                .set("BARINDEX", p.linkIndex).set("FLAG", StoredCode(RotationCode(p.rotation)))
                .set("DATEINC", QStringLiteral("%1,%2,%3").arg(p.days).arg(p.months).arg(p.years));
            return;
        }
        case ObjectKind::Photo: {
            const auto& p = o.as<PhotoProps>();
            setType(r, p.duplicate ? FT::DuplicatePhoto : FT::Photo);
            PutBorder(r, p.border);
            // VISIBLE is true only for VisibleTag. WIDTH and HEIGHT replace common()'s values with
            // the photo's own millimetres rounded half up. ADJUST is the fade percent, or 0 when
            // fade is off; the reader treats any nonzero value as fade on.
            r.set("CONTENT", p.description).set("PHOTOLINK", p.letter).set("VISIBLE", o.tag == VisibleTag())
                .set("ADJUST", p.fade ? p.fadePercent : 0).set("FLAG", StoredCode(RotationCode(p.rotation)))
                .set("WIDTH", RoundHalfUp(p.widthMm)).set("HEIGHT", RoundHalfUp(p.heightMm));
            return;
        }
        case ObjectKind::Graphic: return graphic(o, r);
        case ObjectKind::Shape: {
            const auto& p = o.as<ShapeProps>();
            setType(r, ShapeFieldType(p.shapeType));
            PutBorder(r, p.border);
            // The shape reuses font columns: fill style as CONTENT text, fill colour in
            // FONTCOLOUR, border width in FONTSIZE. FLASHFIELD and FLASHLINKS are set only with a
            // colour link; otherwise they are blank-filled.
            r.set("CONTENT", QString::number(p.fillStyle)).set("FONTCOLOUR", p.fillColour)
                .set("FONTSIZE", p.borderWidth).set("FLASH", p.colourLink);
            if (p.colourLink)
                r.set("FLASHFIELD", p.linkField).set("FLASHLINKS", ColourPairsText(p.pairs));
            return;
        }
        case ObjectKind::Barcode: {
            const auto& p = o.as<BarcodeProps>();
            setType(r, FT::Barcode);
            // WordWrap: the first check digit is calculated; NoCheckDigit: the second is not.
            ObjectFlags flags = RotationCode(p.rotation);
            // The reader decodes these bits from what RotationFromFlag leaves after taking out the
            // rotation.
            flags.setFlag(ObjectFlag::WordWrap, p.checkDigit1).setFlag(ObjectFlag::NoCheckDigit, !p.checkDigit2);
            r.set("BARTYPE", p.symbology).set("BARLINK", p.linkName).set("LINKTYPE", p.linkType)
                .set("BARTEXT", p.showText).set("CONTENT", p.content).set("ADJUST", p.obscure ? 1 : 0)
                .set("FLAG", StoredCode(flags)).set("FONTSIZE", p.textSize)
                .set("FONTCOLOUR", p.colour).set("BORDERCOL", p.panelColour);
            return;
        }
        case ObjectKind::Stripe:
            setType(r, FT::Stripe);
            // The stripe's CONTENT is filled in later by linkPass.
            r.set("FONTNAME", DefaultFont());
            return;
        case ObjectKind::Chip:
            setType(r, FT::Chip);
            return;
        case ObjectKind::Thumb: {
            const auto& p = o.as<ThumbProps>();
            setType(r, FT::Thumbprint);
            PutBorder(r, p.border);
            r.set("FLAG", StoredCode(RotationCode(p.rotation)));
            return;
        }
        case ObjectKind::Signature: {
            const auto& p = o.as<SignatureProps>();
            setType(r, FT::Signature);
            PutBorder(r, p.border);
            // The pen thickness text is multiplied by 4 into FONTSIZE, and the reader divides by 4
            // again with one decimal. For example, "1.5" is stored as 6 and read back as "1.5";
            // text that is not a number stores 0.
            r.set("FONTCOLOUR", p.penColour).set("FONTSIZE", 4 * p.penThickness.toDouble())
                .set("JUSTIFY", Justify(p.alignment)).set("FLAG", StoredCode(RotationCode(p.rotation)));
            return;
        }
        }
    }

    // Model index 1 is the Date field, always stored with FIELDINDEX 1 and CONTENT "Date".
    // Non-duplicate user fields are numbered through out.userColumns in z-order, and duplicates
    // keep 0 until chipAndDuplicatePass. userFieldIndex remembers each numbered field for the chip
    // links.
    void user(const DesignObject& o, StoredRow& r)
    {
        const auto& p = o.as<UserProps>();
        PutFont(r, p.font);
        PutBorder(r, p.border);
        r.set("VISIBLE", o.tag == VisibleTag()).set("KEYFIELD", p.keyField).set("ADJUST", p.autoResize ? 1 : 0)
            .set("FLASHLINKS", p.mask).set("FLAG", StoredCode(ObjectFlags().setFlag(ObjectFlag::MultiLine, p.multiLine)
                                         .setFlag(ObjectFlag::WordWrap, p.wordWrap)));
        int fieldIndex = 0;
        if (o.index == 1) {
            setType(r, FT::Date);
            r.set("CONTENT", QStringLiteral("Date"));
            fieldIndex = 1;
        } else {
            setType(r, p.duplicate ? FT::DuplicateField : FT::UserField);
            r.set("CONTENT", p.name);
            if (!p.duplicate)
                fieldIndex = ++out.userColumns;
        }
        r.set("FIELDINDEX", fieldIndex);
        if (fieldIndex > 0)
            userFieldIndex.emplace(o.index, fieldIndex);
    }

    void graphic(const DesignObject& o, StoredRow& r)
    {
        const auto& p = o.as<GraphicProps>();
        setType(r, FT::Graphic);
        PutBorder(r, p.border);
        r.set("ADJUST", p.fade ? p.fadePercent : 0).set("FLAG", StoredCode(RotationCode(p.rotation)));
        // Either a value list or a driving field makes the graphic multi-linked. Otherwise CONTENT
        // is a backslash plus the file name, e.g. tag "C:/x/logo.bmp" gives "\logo.bmp". Either
        // way the tag's file is queued for copying.
        const bool multi = !p.multiList.isEmpty() || !p.drivingField.isEmpty();
        if (multi)
            r.set("CONTENT", QStringLiteral("multilink")).set("FLASHLINKS", p.multiList).set("FLASHFIELD", p.drivingField);
        else
            r.set("CONTENT", QStringLiteral("\\") + FileNameOf(o.tag));
        addPicture(o.tag);
    }

    // A picture to copy once into the card directory (by file name, without
    // regard to case).
    void addPicture(const QString& path)
    {
        // A path without a file name is skipped. Names compare case-insensitively and the first
        // path queued wins, so "A.BMP" queued after "a.bmp" is dropped.
        const QString name = FileNameOf(path);
        if (name.isEmpty())
            return;
        for (const auto& [source, known] : out.pictures)
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                return;
        out.pictures.emplace_back(path, name);
    }

    // The FIELDINDEX of the first row the letter can name with that CONTENT.
    std::optional<int> findRow(QChar letter, const QString& content) const
    {
        // Returns the first match, used by the multi-link and stripe texts; lastRow returns the
        // last match for barcode and date links.
        for (const auto& r : out.objects)
            if (IsLinkTarget(r, letter) && r.text("CONTENT") == content)
                return int(r.number("FIELDINDEX"));
        return std::nullopt;
    }

    void linkPass()
    {
        const RowLookup lookup = [this](QChar l, const QString& t) { return findRow(l, t); };
        bool stripeDone = false;
        for (size_t i = 0; i < out.objects.size(); ++i) {
            StoredRow& r = out.objects[i];
            const DesignObject& o = *m.object(entries[i]);
            if (o.kind == ObjectKind::Barcode) {
                const auto& p = o.as<BarcodeProps>();
                const QString link = r.text("BARLINK");
                // A "serial number" link gets BARINDEX -1. A "multi" link appends the encoded
                // element list to CONTENT, trimmed unless the result is a single character. Other
                // links search date specials for the expiry type and user or Date rows otherwise,
                // giving 0 when nothing matches.
                if (link == QLatin1String("serial number")) {
                    r.set("BARINDEX", -1);
                } else if (link == QLatin1String("multi")) {
                    QString content = p.content + MultiLinkList(p.elements, lookup);
                    r.set("CONTENT", content.size() > 1 ? content.trimmed() : content);
                    r.set("BARINDEX", 0);
                } else {
                    const QChar letter = p.linkType == QLatin1String("expiry") ? QLatin1Char('E') : QLatin1Char('U');
                    r.set("BARINDEX", lastRow(letter, link));
                }
            } else if (o.kind == ObjectKind::Date) {
                r.set("BARINDEX", lastRow(QLatin1Char('U'), o.as<DateProps>().linkName));
            } else if (o.kind == ObjectKind::Stripe && !stripeDone) {
                r.set("CONTENT", StripeText(o.as<StripeProps>(), lookup));
                stripeDone = true;
            }
        }
    }

    // The FIELDINDEX of the last matching row; 0 when none.
    int lastRow(QChar letter, const QString& content) const
    {
        int index = 0;
        for (const auto& r : out.objects)
            if (IsLinkTarget(r, letter) && r.text("CONTENT") == content)
                index = int(r.number("FIELDINDEX"));
        return index;
    }

    void chipAndDuplicatePass()
    {
        for (auto& r : out.objects) {
            const FT type = TypeOf(r);
            if (type == FT::DuplicateField) {
                // A duplicate's CONTENT is its source's name plus an 11-character suffix. chopped
                // removes up to 11 characters (min keeps short text from underflowing), and the
                // first user or Date row with the remaining name lends its FIELDINDEX. Without a
                // match, 0 stays.
                const QString source = r.text("CONTENT").chopped(std::min<qsizetype>(11, r.text("CONTENT").size()));
                for (const auto& s : out.objects)
                    if ((TypeOf(s) == FT::UserField || TypeOf(s) == FT::Date)
                        && s.text("CONTENT") == source) {
                        r.set("FIELDINDEX", s.number("FIELDINDEX"));
                        break;
                    }
            } else if (type == FT::Chip) {
                // A copy of the header's chip settings is rewritten so that each model index
                // becomes the FIELDINDEX written for it, or 0 when that index was not a numbered
                // user or Date field.
                ChipSettings chip = m.header.chip;
                for (int* link : {&chip.nameLink, &chip.templateLink, &chip.idLink, &chip.groupLink}) {
                    const auto it = userFieldIndex.find(*link);
                    *link = it == userFieldIndex.end() ? 0 : it->second;
                }
                r.set("FLASHLINKS", ChipText(chip));
            }
        }
    }

    const DesignModel& m;
    DesignRows out;
    std::vector<ZOrderEntry> entries;
    std::map<ObjectKind, int> kindCounters;
    std::map<int, int> userFieldIndex;   // model index → FIELDINDEX
};

// ---- reading -------------------------------------------------------------------

// Text as stored, a blank-filled single space read as empty.
QString Txt(const StoredRow& r, const char* column)
{
    // Only an exact single space maps to empty; any other text is returned unchanged.
    const QString t = r.text(QLatin1String(column));
    return t == QLatin1String(" ") ? QString() : t;
}
int Int(const StoredRow& r, const char* column) { return int(r.number(QLatin1String(column))); }
bool Bool(const StoredRow& r, const char* column) { return r.boolean(QLatin1String(column)); }

Alignment AlignmentOf(int justify)
{
    return justify == 1 ? Alignment::Right : justify == 2 ? Alignment::Centre : Alignment::Left;
}

TextStyle FontOf(const StoredRow& r)
{
    TextStyle f;
    f.fontName = Txt(r, "FONTNAME");
    f.fontSize = r.number("FONTSIZE");
    f.bold = Bool(r, "BOLD");
    f.italic = Bool(r, "ITALIC");
    f.underline = Bool(r, "UNDERLINE");
    f.colour = Int(r, "FONTCOLOUR");
    f.alignment = AlignmentOf(Int(r, "JUSTIFY"));
    return f;
}

// The file names of a multi-graphic value list ("\\file","value",… for up to
// nine pairs; quotes dropped, split at commas), file 0 first, without their
// leading backslash; empty for a row without a file.
QStringList MultiGraphicFiles(const QString& list)
{
    // Quotes are removed, the text is split at commas, and even positions are taken as files, at
    // most nine. For example, "\a.bmp","1","\b.bmp","2" gives a.bmp, b.bmp. Empty items stay in
    // place so position 0 still means the graphic's own file.
    const QStringList items = QString(list).remove(QLatin1Char('"')).split(QLatin1Char(','));
    QStringList files;
    for (int i = 0; i < items.size() && files.size() < 9; i += 2) {
        const QString item = items[i].trimmed();
        files << (item.startsWith(QLatin1Char('\\')) ? item.mid(1) : item);
    }
    return files;
}

Frame BorderOf(const StoredRow& r) { return Frame{Bool(r, "BORDERON"), Int(r, "BORDERCOL")}; }

// Reads into the model passed in. multiTexts and stripeText carry row text from readRow to
// rebuildLinks.
class ObjectsReader {
public:
    ObjectsReader(const std::vector<StoredRow>& rows, const ReadOptions& options, DesignModel& model)
        : rows(rows), opt(options), m(model)
    {
    }

    void read()
    {
        // The header is saved and restored around ClearDesign so the caller's loaded header
        // survives. The chip settings are reset so only a chip row sets them, and no Date field is
        // created because it comes from its own row.
        const CardHeader header = m.header;
        m.ClearDesign({.createDateField = false});
        m.header = header;
        m.header.chip = {};
        // maxField starts at the highest stored user-field FIELDINDEX, so duplicates and damaged
        // indexes are numbered above every stored field. For example, stored 1, 2 and 5 give later
        // duplicates 6, 7, ….
        int maxField = 0;
        for (const auto& r : rows)
            if (TypeOf(r) == FT::UserField)
                maxField = std::max(maxField, Int(r, "FIELDINDEX"));
        for (const auto& r : rows)
            readRow(r, maxField);
        rebuildLinks();
    }

private:
    void readRow(const StoredRow& r, int& maxField)
    {
        const QString desc = Desc(r);
        DesignObject o;
        o.side = Bool(r, "FRONTSIDE") ? Side::Front : Side::Back;
        // The object's rectangle comes from the surface coordinates, not from the millimetre
        // columns.
        o.rect = QRectF(r.number("CO_X"), r.number("CO_Y"), r.number("CO_W"), r.number("CO_H"));
        const int flag = Int(r, "FLAG");
        const ObjectFlags flags = carddb::ObjectFlagsFromCode(flag);
        const int rotation = RotationFromFlag(flag);
        // User and Date rows are placed with restoreObject at their own index, so the model index
        // equals the stored FIELDINDEX. For example, when two rows both hold 3, the second becomes
        // maxField+1.
        if (desc == QLatin1String("date") || desc == QLatin1String("userinfo")) {
            o.kind = ObjectKind::User;
            UserProps p;
            p.name = Txt(r, "CONTENT");
            p.font = FontOf(r);
            p.border = BorderOf(r);
            p.mask = Txt(r, "FLASHLINKS");
            p.multiLine = flags.testFlag(ObjectFlag::MultiLine);
            p.wordWrap = flags.testFlag(ObjectFlag::WordWrap);
            // Cards in the earlier format always auto-resize.
            p.autoResize = opt.earlierFormat || Int(r, "ADJUST") != 0;
            p.keyField = Bool(r, "KEYFIELD");
            p.duplicate = TypeOf(r) == FT::DuplicateField;
            o.props = p;
            o.tag = Bool(r, "VISIBLE") ? VisibleTag() : InvisibleTag();
            o.index = p.duplicate ? ++maxField : Int(r, "FIELDINDEX");
            if (o.index < 1 || m.object(ObjectKind::User, o.index))
                o.index = ++maxField;   // a damaged index takes a free place
            m.restoreObject(o, m.objectCount());
            return;
        }
        if (desc == QLatin1String("serial")) {
            o.kind = ObjectKind::Serial;
            SerialProps p;
            p.font = FontOf(r);
            p.font.alignment = Alignment::Left;
            p.border = BorderOf(r);
            p.rotation = rotation;
            const QString content = Txt(r, "CONTENT");
            // "12345678" means 8 digits; otherwise the number is read directly, and text that is
            // not numeric gives 0.
            p.digits = content == QLatin1String("12345678") ? 8 : content.toInt();
            o.props = p;
        } else if (desc == QLatin1String("photo")) {
            o.kind = ObjectKind::Photo;
            PhotoProps p;
            p.widthMm = r.number("WIDTH");
            p.heightMm = r.number("HEIGHT");
            p.description = Txt(r, "CONTENT");
            p.letter = Txt(r, "PHOTOLINK");
            p.border = BorderOf(r);
            p.rotation = rotation;
            p.duplicate = TypeOf(r) == FT::DuplicatePhoto;
            p.fadePercent = Int(r, "ADJUST");
            p.fade = p.fadePercent != 0;
            o.props = p;
            o.tag = Bool(r, "VISIBLE") ? VisibleTag() : InvisibleTag();
        } else if (desc == QLatin1String("label")) {
            o.kind = ObjectKind::Label;
            LabelProps p;
            p.text = Txt(r, "CONTENT");
            p.font = FontOf(r);
            p.border = BorderOf(r);
            p.characters = Int(r, "CHARACTERS");
            // Word wrap is on only when WordWrap is the sole flag set.
            p.wordWrap = flags == ObjectFlags(ObjectFlag::WordWrap);
            o.props = p;
        } else if (desc == QLatin1String("thumb")) {
            o.kind = ObjectKind::Thumb;
            o.props = ThumbProps{BorderOf(r), rotation};
        } else if (desc == QLatin1String("stripe")) {
            o.kind = ObjectKind::Stripe;
            o.props = StripeProps{};
            // The stripe text is kept until every row is read, because its references are resolved
            // against all rows.
            stripeText = Txt(r, "CONTENT");
        } else if (desc == QLatin1String("sign")) {
            o.kind = ObjectKind::Signature;
            SignatureProps p;
            p.border = BorderOf(r);
            p.rotation = rotation;
            p.penColour = Int(r, "FONTCOLOUR");
            p.alignment = AlignmentOf(Int(r, "JUSTIFY"));
            p.penThickness = QString::number(r.number("FONTSIZE") / 4, 'f', 1);
            o.props = p;
        } else if (desc == QLatin1String("chip")) {
            o.kind = ObjectKind::Chip;
            o.props = ChipProps{};
            // A later chip row replaces an earlier one's settings.
            m.header.chip = ParseChipText(Txt(r, "FLASHLINKS"));
        } else if (desc == QLatin1String("barcode")) {
            o.kind = ObjectKind::Barcode;
            o.props = barcode(r, flag);
        } else if (desc == QLatin1String("rec") || desc == QLatin1String("circle") || desc == QLatin1String("oval")
                   || desc == QLatin1String("round")) {
            o.kind = ObjectKind::Shape;
            ShapeProps p;
            // rec, circle, oval and round become 1 to 4, the inverse of ShapeFieldType.
            p.shapeType = desc == QLatin1String("rec") ? 1 : desc == QLatin1String("circle") ? 2
                : desc == QLatin1String("oval")        ? 3 : 4;
            p.fillColour = Int(r, "FONTCOLOUR");
            p.fillStyle = Txt(r, "CONTENT").toInt();
            p.border = BorderOf(r);
            p.borderWidth = Int(r, "FONTSIZE");
            p.colourLink = Bool(r, "FLASH");
            p.linkField = Txt(r, "FLASHFIELD");
            p.pairs = ParseColourPairs(Txt(r, "FLASHLINKS"));
            o.props = p;
        } else if (desc == QLatin1String("graphic")) {
            o.kind = ObjectKind::Graphic;
            GraphicProps p;
            p.border = BorderOf(r);
            p.rotation = rotation;
            p.fadePercent = Int(r, "ADJUST");
            p.fade = p.fadePercent != 0;
            const QString content = Txt(r, "CONTENT");
            if (content == QLatin1String("multilink")) {
                p.multiList = Txt(r, "FLASHLINKS");
                p.drivingField = Txt(r, "FLASHFIELD");
                // File 0 is the graphic's own picture; the others go to the
                // design's list, so that a save under another name copies them.
                const QStringList files = MultiGraphicFiles(p.multiList);
                for (int i = 0; i < files.size(); ++i) {
                    // Relative file names are resolved against the card directory. An empty name
                    // keeps its slot with an empty path, and the design's list skips paths already
                    // present.
                    const QString path = files[i].isEmpty() ? QString() : QDir(opt.cardDirectory).filePath(files[i]);
                    if (i == 0)
                        o.tag = path;
                    else if (!path.isEmpty() && !m.header.graphicFiles.contains(path))
                        m.header.graphicFiles << path;
                }
            } else if (!content.isEmpty()) {
                // A single-file CONTENT loses its leading backslash before being joined to the
                // card directory.
                o.tag = QDir(opt.cardDirectory).filePath(QString(content).remove(0, content.startsWith('\\') ? 1 : 0));
            }
            o.props = p;
        } else if (desc == QLatin1String("datespec")) {
            o.kind = ObjectKind::Date;
            DateProps p;
            p.font = FontOf(r);
            p.border = BorderOf(r);
            p.rotation = rotation;
            p.linkName = Txt(r, "BARLINK");
            p.linkIndex = Int(r, "BARINDEX");
            p.name = Txt(r, "CONTENT");
            // Missing parts of DATEINC read as 0.
            const QStringList inc = Txt(r, "DATEINC").split(QLatin1Char(','));
            p.days = inc.value(0).toInt();
            p.months = inc.value(1).toInt();
            p.years = inc.value(2).toInt();
            o.props = p;
            o.tag = Bool(r, "VISIBLE") ? VisibleTag() : InvisibleTag();
        } else {
            return;   // a row of no kind the designer knows
        }
        m.appendObject(std::move(o));
    }

    // CONTENT is split at the first "B:": the part before is the barcode's text, the rest is kept
    // for rebuildLinks. One entry is pushed for every barcode, with or without a link list, so
    // positions line up with barcode order.
    BarcodeProps barcode(const StoredRow& r, int flag)
    {
        BarcodeProps p;
        const QString content = Txt(r, "CONTENT");
        const int split = content.indexOf(QLatin1String("B:"));
        p.content = split < 0 ? content : content.left(split);
        multiTexts.push_back(split < 0 ? QString() : content.mid(split));
        p.symbology = Int(r, "BARTYPE");
        p.linkName = Txt(r, "BARLINK");
        p.linkType = Txt(r, "LINKTYPE");
        p.showText = Bool(r, "BARTEXT");
        // For the earlier format, a barcodecpi column, when present, supplies the text size
        // instead of FONTSIZE.
        p.textSize = opt.earlierFormat && r.has(QStringLiteral("barcodecpi")) ? r.number("barcodecpi") : r.number("FONTSIZE");
        int rest = 0;
        p.rotation = RotationFromFlag(flag, &rest);
        // With the rotation taken out, a remainder of 2 sets both check digits, 6 only the first,
        // 0 only the second, and anything else neither.
        p.checkDigit1 = rest == 2 || rest == 6;
        p.checkDigit2 = rest == 2 || rest == 0;
        p.panelColour = Int(r, "BORDERCOL");
        p.obscure = Int(r, "ADJUST") == 1;
        p.colour = Int(r, "FONTCOLOUR");
        return p;
    }

    // The reverse of findRow: finds the stored row a letter and FIELDINDEX name and returns its
    // CONTENT.
    QString rowText(QChar letter, int fieldIndex) const
    {
        for (const auto& r : rows)
            if (IsLinkTarget(r, letter) && Int(r, "FIELDINDEX") == fieldIndex)
                return Txt(r, "CONTENT");
        return {};
    }

    void rebuildLinks()
    {
        size_t multi = 0;
        // Barcodes are visited by index from 1, and multiTexts is consumed in the same order.
        for (int i = 1; i <= int(m.table(ObjectKind::Barcode).size()); ++i) {
            DesignObject* o = m.object(ObjectKind::Barcode, i);
            auto& p = o->as<BarcodeProps>();
            const QString list = multiTexts[multi++];
            // The last non-deleted user field with the linked name wins. When none matches, a
            // "serial number" link keeps its current index and any other link falls back to 1.
            if (p.linkType == QLatin1String("user")) {
                int found = 0;
                for (const auto& u : m.table(ObjectKind::User))
                    if (!u.deleted() && u.as<UserProps>().name == p.linkName)
                        found = u.index;
                p.linkIndex = found ? found : p.linkName == QLatin1String("serial number") ? p.linkIndex : 1;
            } else if (p.linkType == QLatin1String("expiry")) {
                // Without a date special of that name, the linkIndex is left unchanged.
                if (int found = m.findByName(ObjectKind::Date, p.linkName))
                    p.linkIndex = found;
            } else if (p.linkType == QLatin1String("multi")) {
                p.elements = ParseMultiLinkList(list, [this](QChar l, int index) { return rowText(l, index); });
            }
        }
        // Only the first stripe receives the parsed settings, since the loop breaks after it.
        for (int i = 1; i <= int(m.table(ObjectKind::Stripe).size()); ++i) {
            m.object(ObjectKind::Stripe, i)->props =
                ParseStripeText(stripeText, [this](QChar l, int index) { return rowText(l, index); }, m);
            break;   // the first stripe
        }
    }

    const std::vector<StoredRow>& rows;
    const ReadOptions& opt;
    DesignModel& m;
    std::vector<QString> multiTexts;   // per barcode in index order
    QString stripeText;
};

} // namespace

DesignRows WriteObjectRows(const DesignModel& model) { return ObjectsWriter(model).write(); }

void ReadObjectRows(const std::vector<StoredRow>& rows, const ReadOptions& options, DesignModel& model)
{
    ObjectsReader(rows, options, model).read();
}

} // namespace persistence
