/*
 * Saves a design as a card database and registers it. SaveDesign checks that the request's
 * overwrite flag matches whether the card is registered, then reads the old card's version, bureau
 * details and, when records are kept, its OBJECTS and CONTENTS rows. It builds the new OBJECTS
 * rows, carries the old records across by field name and builds the CTRL row. The whole database
 * is written into a StagedSwap staging folder, and pictures are copied into the card directory
 * before the swap is committed. The registry and card INI are written only after the commit
 * succeeds, so a failed write leaves no registration behind.
 */
#include "persistence/DesignStore.h"

#include "carddb/CardFormat.h"
#include "carddb/CardStorage.h"
#include "persistence/CardPassword.h"
#include "persistence/DesignRows.h"
#include "persistence/StagedSwap.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/RegionalSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <map>

namespace persistence {

using carddb::StoredRow;
using platform::Fail;
using platform::Message;

namespace {

// Title of the messages shown when a graphic cannot be copied.
const QString SaveErrorTitle = QStringLiteral("Save Error");

// Field name → FIELDINDEX of the user data rows (the Date field included,
// duplicates left out).
std::map<QString, int> FieldNames(const std::vector<StoredRow>& objects)
{
    // A row counts as a field when its NAME, trimmed, is "userinfo" in any case and it is not a
    // duplicate field. emplace keeps the first FIELDINDEX when two rows share a CONTENT name.
    std::map<QString, int> names;
    for (const auto& r : objects)
        if (r.text("NAME").trimmed().compare(QLatin1String("userinfo"), Qt::CaseInsensitive) == 0
            && carddb::FieldTypeFromCode(int(r.number("FIELDTYPE"))) != carddb::FieldType::DuplicateField)
            names.emplace(r.text("CONTENT"), int(r.number("FIELDINDEX")));
    return names;
}

// The old card: header values the save continues and the records it carries.
struct OldCard {
    int version = 0;
    editor::BureauDetails bureau;
    bool earlierFormat = false;
    std::vector<StoredRow> objects, contents;
};

platform::Result<OldCard> ReadOldCard(const RegisteredCard& card, bool withRecords)
{
    auto storage = OpenRegisteredCard(card);
    if (!storage)
        return Fail(storage.error());
    auto& db = *storage.value();
    OldCard old;
    // A missing or empty CTRL table is not an error. The card then reads as version 0, not of the
    // earlier format, with empty bureau details.
    if (auto ctrl = db.readRows(QStringLiteral("CTRL")); ctrl && !ctrl->empty()) {
        const StoredRow& c = ctrl->front();
        old.version = int(c.number("VERNUM"));
        old.earlierFormat = carddb::IsEarlierFormatId(c.text("ID"));
        old.bureau = {c.text("BADGENAME"), c.text("CARDTYPE"), c.text("RIBBONTYPE"), c.text("ENCODING"),
                      c.text("PRINTERSET"), c.text("CLIP"), c.text("STOREDATA"), c.text("COMMENTS")};
    }
    // Records are read only when they will be carried. A failure to read either table fails the
    // whole read, because a partial carry would lose data.
    if (withRecords) {
        auto objects = db.readRows(QStringLiteral("OBJECTS"));
        auto contents = db.readRows(QStringLiteral("CONTENTS"));
        if (!objects)
            return Fail(objects.error());
        if (!contents)
            return Fail(contents.error());
        old.objects = std::move(objects.value());
        old.contents = std::move(contents.value());
    }
    return old;
}

// Where a column sits in rows read from one table (every row lists its cells
// in the same order); -1 when absent.
int CellIndex(const StoredRow& sample, const QString& column)
{
    const auto& cells = sample.cells();
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].first.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Uses the cached index when that cell's name has the same length as the column. Otherwise it
// falls back to a lookup by name, which covers an index of -1 and rows whose cells are ordered
// differently.
QVariant Cell(const StoredRow& row, int index, const QString& column)
{
    const auto& cells = row.cells();
    if (index >= 0 && size_t(index) < cells.size() && cells[size_t(index)].first.size() == column.size())
        return cells[size_t(index)].second;
    return row.value(column);
}

// The old records in the new CONTENTS: serial, time stamp and flags copied,
// each field by name; a field only the old design had is dropped.
std::vector<StoredRow> CarryRecords(const OldCard& old, const std::vector<StoredRow>& newObjects,
                                    const carddb::TableDef& contents)
{
    // With no old records, nothing is paired and no column indexes are looked up. The sample row
    // taken below needs at least one row.
    if (old.contents.empty())
        return {};
    const auto oldNames = FieldNames(old.objects);
    const auto newNames = FieldNames(newObjects);
    struct Pair {
        QString from, to;
        int at;       // the old column's cell
        int size;     // the new column's Text size, 0 for Memo
    };
    const StoredRow& sample = old.contents.front();
    std::vector<Pair> pairs;
    // Only names present in both designs are paired. For example, "Surname" at FIELDINDEX 2 in the
    // old design and 4 in the new one maps USERINFO2 to USERINFO4.
    for (const auto& [name, n] : newNames)
        if (auto it = oldNames.find(name); it != oldNames.end()) {
            const QString from = QStringLiteral("USERINFO%1").arg(it->second), to = QStringLiteral("USERINFO%1").arg(n);
            const auto* def = contents.column(to);
            // A target column with no definition gets size 0, so its values are copied without
            // truncation, as a Memo's are.
            pairs.push_back({from, to, CellIndex(sample, from), def ? def->size : 0});
        }
    const QString serial = old.earlierFormat ? QStringLiteral("cardnum") : QStringLiteral("QVX_SERIAL");
    // The cell indexes are found once from the first row and reused for every record; Cell falls
    // back to a lookup by name if a row differs.
    const int serialAt = CellIndex(sample, serial), stampAt = CellIndex(sample, QStringLiteral("QVX_MODTM")),
              flagsAt = CellIndex(sample, QStringLiteral("QVX_FLAGS"));
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    std::vector<StoredRow> rows;
    rows.reserve(old.contents.size());
    for (const auto& o : old.contents) {
        StoredRow r;
        r.reserve(pairs.size() + 3);
        r.append(QStringLiteral("QVX_SERIAL"), Cell(o, serialAt, serial));
        // Earlier-format cards store the serial in "cardnum" and have no stamp or flags. Their
        // records get the save time as the stamp and flags of 0.
        if (old.earlierFormat)
            r.append(QStringLiteral("QVX_MODTM"), now).append(QStringLiteral("QVX_FLAGS"), 0);
        else
            r.append(QStringLiteral("QVX_MODTM"), Cell(o, stampAt, QStringLiteral("QVX_MODTM")))
                .append(QStringLiteral("QVX_FLAGS"), Cell(o, flagsAt, QStringLiteral("QVX_FLAGS")).toDouble());
        for (const auto& p : pairs) {
            QString value = Cell(o, p.at, p.from).toString();
            // A Text column keeps only its first size characters, so a 40-character value in a
            // size-30 column loses its last 10.
            if (p.size > 0)
                value.truncate(p.size);
            r.append(p.to, value);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

QString DateFormatText(editor::DateStyle style, const platform::RegionalSettings& regional)
{
    // Each style's leading letter s, m or l is followed by a picture from the regional settings.
    // Medium reuses the short picture, and Long, like any other value, uses the long one.
    switch (style) {
    case editor::DateStyle::Short: return QStringLiteral("s") + regional.shortDatePicture;
    case editor::DateStyle::Medium: return QStringLiteral("m") + regional.shortDatePicture;
    case editor::DateStyle::Long: break;
    }
    return QStringLiteral("l") + regional.longDatePicture;
}

platform::Result<StoredRow> CtrlRow(const editor::DesignModel& model, carddb::DatabaseKind kind,
                                    const QString& cardDirectory, int version, bool doubleSided,
                                    const platform::ProgramHome& home)
{
    const auto& h = model.header;
    QString stored = h.storedPassword;
    // A newly typed password is hashed. With nothing typed and nothing stored, the unset lock is
    // hashed instead. Otherwise the stored hash is kept as it is.
    if (!h.password.isEmpty() || stored.isEmpty()) {
        auto hashed = HashCardPassword(h.password.isEmpty() ? editor::UnsetLock() : h.password);
        if (!hashed)
            return Fail(hashed.error());
        stored = hashed.value();
    }
    StoredRow r;
    // DBDIR always ends with a native separator. VERNUM is the already-incremented version passed
    // in.
    r.set("ID", carddb::DesignerFormatId(kind)).set("USERID", QStringLiteral("QVX Systems"))
        .set("DBDIR", QDir::toNativeSeparators(cardDirectory) + QDir::separator())
        .set("TITLE", h.cardName.isEmpty() ? QStringLiteral("Save Error") : h.cardName)
        .set("DBFORMAT", carddb::KindInfo(kind).name).set("Doubleside", doubleSided)
        .set("DATEFORMAT", DateFormatText(h.dateFormat, platform::ReadRegionalSettings(home.programIni())))
        .set("CARDPWORD", stored).set("VERNUM", version)
        .set("BADGENAME", h.bureau.badgeName).set("CARDTYPE", h.bureau.cardType).set("RIBBONTYPE", h.bureau.ribbonType)
        .set("ENCODING", h.bureau.encoding).set("PRINTERSET", h.bureau.printerSet).set("CLIP", h.bureau.clip)
        .set("STOREDATA", h.bureau.storeData).set("COMMENTS", h.bureau.comments);
    return r;
}

// Builds the whole new database in the staging folder.
platform::Status WriteDatabase(const QString& staging, carddb::DatabaseKind kind, const DesignRows& rows,
                               const StoredRow& ctrl, const editor::CardHeader& header,
                               const std::vector<StoredRow>& records, const carddb::TableDef& contents)
{
    auto opened = carddb::OpenCardStorage(kind, carddb::StorageLocation(kind, staging), {.create = true});
    if (!opened)
        return Fail(opened.error());
    auto& db = *opened.value();
    // All four tables are created before any rows go in. Any failure returns at once and leaves
    // the staging folder for the caller to abandon.
    for (const auto* table : {&carddb::CtrlTable(), &carddb::ObjectsTable(), &carddb::CardSizeTable(), &contents})
        if (auto s = db.createTable(*table); !s)
            return s;
    // Paradox gets a ZORDER index on OBJECTS before the rows are appended.
    if (kind == carddb::DatabaseKind::Paradox)
        if (auto s = db.createIndex(QStringLiteral("OBJECTS"), {QStringLiteral("dummy"), QStringLiteral("ZORDER"), false, true}); !s)
            return s;
    if (auto s = db.appendRows(QStringLiteral("OBJECTS"), rows.objects); !s)
        return s;
    StoredRow size;
    size.set("CARDWIDTH", header.widthMm).set("CARDHEIGHT", header.heightMm);
    if (auto s = db.appendRows(QStringLiteral("CARDSIZE"), {size}); !s)
        return s;
    if (auto s = db.appendRows(QStringLiteral("CTRL"), {ctrl}); !s)
        return s;
    if (auto s = db.appendRows(QStringLiteral("CONTENTS"), records); !s)
        return s;
    // The sorted CONTENTS index is built after the records are appended, and close's status
    // becomes the result.
    if (auto s = db.createIndex(QStringLiteral("CONTENTS"), carddb::ContentsSortedIndex(kind)); !s)
        return s;
    return db.close();
}

bool DiskFull(const QString& dir)
{
    const QStorageInfo info(dir);
    // Less than 1 MiB free counts as full. A volume that cannot be queried never counts as full.
    return info.isValid() && info.bytesAvailable() < 1024 * 1024;
}

void CopyPictures(const DesignRows& rows, const QString& cardDirectory, platform::Reporter& reporter)
{
    for (const auto& [source, name] : rows.pictures) {
        const QString target = QDir(cardDirectory).filePath(name);
        // A picture already at its target, compared by absolute path without case, is left alone.
        if (QFileInfo(source).absoluteFilePath().compare(QFileInfo(target).absoluteFilePath(), Qt::CaseInsensitive) == 0)
            continue;
        // The copy goes to a ".part" file first, and the existing target is replaced only once the
        // copy is complete. The remove may fail only because the target is absent, which the
        // exists check allows.
        QFile::remove(target + QStringLiteral(".part"));
        const bool copied = QFile::copy(source, target + QStringLiteral(".part"))
            && (QFile::remove(target) || !QFile::exists(target)) && QFile::rename(target + QStringLiteral(".part"), target);
        // A failed picture is reported and the loop moves on to the next one. The save itself does
        // not fail.
        if (!copied) {
            QFile::remove(target + QStringLiteral(".part"));
            reporter.show({SaveErrorTitle, QStringLiteral("Unable to save Graphic, disk full"), Message::Icon::Exclamation});
        }
    }
}

platform::Status Register(const editor::DesignModel& model, const SaveRequest& request, const SaveOutcome& out,
                          const DesignerEnv& env, bool isNew)
{
    const auto& h = model.header;
    cardstore::CardRegistry registry(env.home);
    // Only a new card is added to the registry. An overwritten card keeps its entry and only its
    // INI values are refreshed.
    if (isNew) {
        cardstore::CardRegistration reg;
        reg.dbq = QDir::toNativeSeparators(out.databasePath);
        reg.driver = h.kind;
        reg.photoDirectory = QDir::toNativeSeparators(out.cardDirectory);
        reg.information = h.cardDetails;
        if (auto s = registry.RegisterCard(h.cardName, reg); !s)
            return s;
    }
    platform::ProfileFile ini(env.home.cardInfoIni());
    const QString section = cardstore::CardRegistry::CardSection(h.cardName);
    return ini.edit([&](platform::ProfileEdit& e) {
        if (isNew)
            for (int r = 0; r < 6; ++r) {
                const auto& range = request.ranges[size_t(r)];
                if (range.stop == 0 || range.path.isEmpty())
                    continue;
                e.writeString(section, QStringLiteral("SnStart%1").arg(r + 1), QString::number(range.start));
                e.writeString(section, QStringLiteral("SnStop%1").arg(r + 1), QString::number(range.stop));
                e.writeString(section, QStringLiteral("SnPath%1").arg(r + 1), range.path);
            }
        e.writeString(section, QStringLiteral("Information"), h.cardDetails);
        e.writeString(section, QStringLiteral("Driver"), h.kind);
        // DBQ is written only for a new card, because an overwritten card keeps its database path.
        if (isNew)
            e.writeString(section, QStringLiteral("DBQ"), QDir::toNativeSeparators(out.databasePath));
        e.writeString(section, QStringLiteral("Import"), QStringLiteral("False"));
    });
}

} // namespace

bool ConfirmChipSettings(editor::DesignModel& model, platform::Reporter& reporter)
{
    const auto& c = model.header.chip;
    // Completeness is judged once for the whole header. When it is complete, every chip is skipped
    // and the function returns true without asking.
    const bool complete = c.nameLink && c.templateLink && c.idLink && c.groupLink && !c.directory.isEmpty();
    for (const auto& chip : model.table(editor::ObjectKind::Chip)) {
        if (chip.deleted() || complete)
            continue;
        Message question{QStringLiteral("Chip Object Error"),
                         QStringLiteral("Chip settings not complete.  If you continue to save, the Chip object will be "
                                        "removed.  Do you want to save anyway ?"),
                         Message::Icon::Exclamation, Message::Buttons::YesNo, Message::Answer::No};
        // Any answer but Yes, including the default No, stops the save before later chips are
        // asked about.
        if (reporter.show(question) != Message::Answer::Yes)
            return false;
        (void)model.deleteObject(chip.kind, chip.index, reporter);
    }
    return true;
}

platform::Result<SaveOutcome> SaveDesign(const editor::DesignModel& model, const SaveRequest& request,
                                         const DesignerEnv& env)
{
    const auto& h = model.header;
    const auto kind = carddb::KindFromName(h.kind);
    if (!kind)
        return Fail(QStringLiteral("Unknown database format %1").arg(h.kind));
    const auto registered = FindRegisteredCard(env.home, h.cardName);
    // An overwrite needs a registered card, and a new save needs an unregistered name. Either
    // mismatch fails before anything is touched.
    if (request.overwrite != registered.has_value())
        return Fail(request.overwrite ? QStringLiteral("Card %1 is not registered").arg(h.cardName)
                                      : QStringLiteral("Filename exists, overwrite it to save this design"));
    SaveOutcome out;
    OldCard old;
    bool keepRecords = h.keepRecords;
    if (registered) {
        out.cardDirectory = registered->cardDirectory;
        out.databasePath = registered->databasePath;
        auto read = ReadOldCard(*registered, keepRecords);
        if (!read)
            return Fail(QStringLiteral("Save Error. %1").arg(read.error()));
        old = std::move(read.value());
    } else {
        // A new card has no old records, so keeping them is turned off after an information
        // message.
        if (keepRecords) {
            env.reporter.show({QStringLiteral("Not Saving Contents Warning"), QStringLiteral("Saving new design only."),
                               Message::Icon::Information});
            keepRecords = false;
        }
        out.cardDirectory = QDir(request.baseDirectory).filePath(h.cardName);
        // An existing folder for an unregistered name is refused rather than reused.
        if (QDir(out.cardDirectory).exists())
            return Fail(QStringLiteral("A card with this name already exists but is probably corrupt.  "
                                       "Please save using a different card name."));
        if (!QDir().mkpath(out.cardDirectory))
            return Fail(QStringLiteral("Unable to create the card directory %1").arg(QDir::toNativeSeparators(out.cardDirectory)));
        out.databasePath = QDir(out.cardDirectory).filePath(carddb::CardFileName());
    }
    // The version always rises past both the design's version and the stored one. For example, a
    // header version of 3 and a stored VERNUM of 5 give 6.
    out.version = std::max(h.version, old.version) + 1;

    const DesignRows rows = WriteObjectRows(model);
    const carddb::TableDef contents = carddb::ContentsTable(rows.userColumns, *kind);
    std::vector<StoredRow> records;
    if (keepRecords)
        records = CarryRecords(old, rows.objects, contents);
    out.recordsCarried = int(records.size());
    // The CTRL row is built from a copy, so an overwritten card keeps the bureau details already
    // stored while the caller's model is left unchanged.
    editor::DesignModel withBureau = model;
    if (registered)
        withBureau.header.bureau = old.bureau;
    auto ctrl = CtrlRow(withBureau, *kind, out.cardDirectory, out.version, rows.doubleSided, env.home);
    if (!ctrl)
        return Fail(ctrl.error());

    StagedSwap swap(out.cardDirectory);
    auto staging = swap.begin();
    if (!staging)
        return Fail(staging.error());
    // On failure the staging folder is dropped. A new card's directory, created above, is removed
    // too, before the disk-full check decides which message is returned.
    if (auto s = WriteDatabase(staging.value(), *kind, rows, ctrl.value(), h, records, contents); !s) {
        swap.abandon();
        if (!registered)
            QDir(out.cardDirectory).removeRecursively();
        if (DiskFull(out.cardDirectory))
            return Fail(QStringLiteral("Unable to save card, disk full.  Please exit immediately and free up some space"));
        return Fail(QStringLiteral("Save Error. %1").arg(s.error()));
    }
    // Pictures land in the live card directory before the commit swaps the database in.
    CopyPictures(rows, out.cardDirectory, env.reporter);
    if (auto s = swap.commit(); !s)
        return Fail(s.error());
    // Registration uses the caller's model and treats the card as new exactly when it was not
    // registered at the start.
    if (auto s = Register(model, request, out, env, !registered); !s)
        return Fail(s.error());
    return out;
}

} // namespace persistence
