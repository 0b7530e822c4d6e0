/*
 * Implements the save, show, records, delete and next-serial commands on one card's records. Each
 * command checks its options through Options with a required count of positionals, then opens the
 * card through LoadedCard and works on its CardState, its CardEnv and the record store in
 * s.records. Save builds a new card from scratch: it clears the card, fills fields by caption,
 * adds photos or a scan and a print status, runs the validity check and saves. Show and
 * render-like reads load a record by serial into the state before printing it, while records reads
 * rows straight from the store. Exit statuses follow the header's 0/1/2 rule.
 */
#include "cli/RecordCommands.h"

#include "cli/CaptureCommands.h"
#include "cli/CommandSupport.h"
#include "cli/LoadedCard.h"
#include "cardstore/DatabaseContents.h"
#include "cardstore/RecordFiles.h"
#include "cardstore/RecordStore.h"
#include "render/encoding/CardValidity.h"
#include "render/formats/DateText.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace cli {

namespace {

using cardstore::CardState;

// Records a listing shows at most.
constexpr int ListLimit = 5000;

// Zero-pads to eight digits, so 42 prints as "00000042"; a serial of more than eight digits prints
// in full.
QString SerialText(long long serial) { return QString::asprintf("%08lld", serial); }

// The entry slot captioned caption: an exact match first, then one without
// regard to case.
std::optional<int> FindSlot(const CardState& s, const QString& caption)
{
    // The exact pass covers every slot before the case-blind pass starts, so "Name" in slot 3 wins
    // over "NAME" in slot 0 when the caption asked for is "Name". Slots stop at userFieldCount or
    // MaxSlots, whichever is smaller.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (int slot = 0; slot < s.userFieldCount && slot < cardstore::MaxSlots; ++slot)
            if (s.fields.captions[slot].compare(caption, cs) == 0)
                return slot;
    // Callers turn this into the NoSuchField message and fail the command.
    return std::nullopt;
}

QString NoSuchField(const CardState& s, const QString& caption)
{
    return QStringLiteral("Card \"%1\" has no field captioned \"%2\".").arg(s.cardName, caption);
}

// A blank or whitespace-only stored date becomes an empty string and is never passed to the
// conversion.
QString DisplayDate(const QString& stored, int countryCode)
{
    return stored.trimmed().isEmpty() ? QString() : render::StoredToDisplay(stored, countryCode);
}

// The row's values in column order, the card date in display form.
QStringList DisplayValues(const cardstore::RecordRow& row, int countryCode)
{
    QStringList values;
    // Only column 0 is treated as the card date; every later column is copied as stored.
    for (size_t i = 0; i < row.values.size(); ++i)
        values << (i == 0 ? DisplayDate(row.values[i], countryCode) : row.values[i]);
    return values;
}

// Loads a picture file into photo slot 1 or 2 of the card in hand.
platform::Status LoadPhoto(CardState& s, int slot, const QString& file)
{
    // A slot above the card's photoObjects count is rejected before s.photo is ever called.
    cardstore::PhotoSlot* photo = slot <= s.photoObjects() ? s.photo(slot) : nullptr;
    if (!photo)
        return platform::Fail(QStringLiteral("Card \"%1\" has no photo slot %2.").arg(s.cardName).arg(slot));
    if (auto loaded = photo->image.loadByExtension(file); !loaded)
        return platform::Fail(QStringLiteral("Cannot read the picture %1: %2").arg(file, loaded.error()));
    // The old crop rectangle is cleared so the new picture is not cut to a frame chosen for the
    // previous one; slot 1 clears photoAEmpty and any other slot clears photoBEmpty.
    photo->crop = QRect();
    (slot == 1 ? s.photoAEmpty : s.photoBEmpty) = false;
    return {};
}

// The record's photo files that exist, photo slot order.
QStringList PhotoFiles(const CardState& s, const cardstore::CardEnv& env, long long serial)
{
    QStringList files;
    // Paths are built with createDirectories off so listing photos never makes folders; only paths
    // that are existing files are kept.
    for (int slot = 1; slot <= s.photoObjects(); ++slot) {
        const cardstore::RecordPath path = cardstore::RecordFilePath(s, s, env.registry, slot, serial, QStringLiteral(".JPG"),
                                                                     {.createDirectories = false});
        if (QFileInfo(path.path).isFile())
            files << path.path;
    }
    return files;
}

} // namespace

int SaveCommand(CliContext& ctx)
{
    const auto opts = Options(ctx,
                              {.flags = {QStringLiteral("--overwrite"), QStringLiteral("--no-check")},
                               .valued = {QStringLiteral("--serial"), QStringLiteral("--set"), QStringLiteral("--photo"),
                                          QStringLiteral("--photo2"), QStringLiteral("--status"), QStringLiteral("--scan")}},
                              1);
    if (!opts)
        return 2;
    // Each --set splits at its first '=', so "Note=a=b" sets caption "Note" to "a=b"; all
    // assignments are checked here, before the card is opened.
    std::vector<std::pair<QString, QString>> assignments;
    for (const QString& set : opts->values(QStringLiteral("--set"))) {
        const qsizetype eq = set.indexOf(QLatin1Char('='));
        if (eq < 0) {
            ctx.err << "--set needs CAPTION=VALUE" << Qt::endl;
            return ctx.usageError();
        }
        assignments.emplace_back(set.left(eq), set.mid(eq + 1));
    }
    std::optional<long long> serial;
    if (const auto text = opts->value(QStringLiteral("--serial"))) {
        auto parsed = ParseSerial(*text);
        if (!parsed)
            return Failed(ctx, parsed.error());
        serial = parsed.value();
    }
    const std::optional<QString> scan = opts->value(QStringLiteral("--scan"));
    // Both options would fill photo A, so they are refused together; --photo2 combines with either
    // one.
    if (scan && opts->value(QStringLiteral("--photo"))) {
        ctx.err << "--photo and --scan both give photo A" << Qt::endl;
        return ctx.usageError();
    }
    std::optional<int> status;
    if (const auto text = opts->value(QStringLiteral("--status"))) {
        bool ok = false;
        const int value = text->toInt(&ok);
        // Only 0, 1, 2 and 4 pass; 3 or any non-number fails with exit status 1.
        if (!ok || (value != 0 && value != 1 && value != 2 && value != 4))
            return Failed(ctx, QStringLiteral("The print status must be 0, 1, 2 or 4, not \"%1\".").arg(*text));
        status = value;
    }

    LoadedCard card(ctx);
    if (!card.load(opts->positional().first()))
        return 1;
    CardState& s = card.state();
    const cardstore::CardEnv& env = card.env();
    // No free serial: the message shows, and only an explicit serial saves.
    if (auto cleared = cardstore::ClearCard(s, env); !cleared && !serial)
        return Failed(ctx, cleared.failure());
    // The state is marked as holding no loaded record before the new values go in.
    s.loadedRecord = -1;
    if (serial)
        s.currentSerial = *serial;
    // Assignments apply in the order given, so a caption repeated with --set keeps its last value;
    // an unknown caption stops the command before anything is saved.
    for (const auto& [caption, value] : assignments) {
        const std::optional<int> slot = FindSlot(s, caption);
        if (!slot)
            return Failed(ctx, NoSuchField(s, caption));
        s.fields.values[*slot] = value;
    }
    // The scan runs before the photo files are loaded; since --photo is refused with --scan, photo
    // A has only one source.
    if (scan) {
        if (auto scanned = ScanIntoSlot(s, s, env, *scan); !scanned)
            return Failed(ctx, scanned.error());
    }
    const std::pair<int, const char*> photoOptions[] = {{1, "--photo"}, {2, "--photo2"}};
    for (const auto& [slot, option] : photoOptions) {
        if (const auto file = opts->path(QLatin1String(option))) {
            if (auto loaded = LoadPhoto(s, slot, *file); !loaded)
                return Failed(ctx, loaded.error());
        }
    }
    if (status)
        s.printStatus = *status;
    // With --no-check the validity check is skipped; otherwise a failed check returns 1, its
    // message given through the reporter.
    if (!opts->flag(QStringLiteral("--no-check")) && !render::CardValidity::Read(env).check(s, env.reporter))
        return 1;

    // The reporter answers yes to prompts only while SaveRecord runs, and only with --overwrite;
    // it is reset right after. nextFreeIfTaken is set only when no --serial was given, so an
    // automatic serial may move on to a free one while an explicit one does not.
    ctx.reporter.answerYes(opts->flag(QStringLiteral("--overwrite")));
    const platform::Status saved = cardstore::SaveRecord(s, env, {.savePhotos = true, .nextFreeIfTaken = !serial});
    ctx.reporter.answerYes(false);
    if (!saved)
        return Failed(ctx, saved.failure());
    // The serial printed is the one in the state after saving, without zero padding.
    ctx.out << s.currentSerial << Qt::endl;
    return 0;
}

int ShowCommand(CliContext& ctx)
{
    const auto opts = Options(ctx, {.flags = {QStringLiteral("--json")}, .valued = {}}, 2);
    if (!opts)
        return 2;
    // The serial is checked before the card is opened, so a malformed serial fails without
    // touching the store.
    const auto serial = ParseSerial(opts->positional()[1]);
    if (!serial)
        return Failed(ctx, serial.error());

    LoadedCard card(ctx);
    if (!card.load(opts->positional().first()))
        return 1;
    CardState& s = card.state();
    const cardstore::CardEnv& env = card.env();
    s.currentSerial = serial.value();
    // The record fills the state's fields; FindRecord is a second lookup only for the row's
    // modified time, which stays empty when it returns no row.
    if (auto loaded = cardstore::LoadRecordBySerial(s, env, serial.value()); !loaded)
        return Failed(ctx, loaded.failure());
    auto row = s.records->FindRecord(serial.value());
    if (!row)
        return Failed(ctx, row.error());
    const QString modified = row.value() ? row.value()->modified : QString();
    const QStringList photos = PhotoFiles(s, env, serial.value());
    // A card without a signature buffer reports 0 points.
    const int signaturePoints = s.signatureBuffer ? s.signatureBuffer->count : 0;

    // In JSON the values come in slot order without their captions; the text form pairs each value
    // with its caption.
    if (opts->flag(QStringLiteral("--json"))) {
        QJsonArray values;
        for (int slot = 0; slot < s.userFieldCount && slot < cardstore::MaxSlots; ++slot)
            values.append(s.fields.values[slot]);
        const QJsonObject j{
            {QStringLiteral("serial"), serial.value()},
            {QStringLiteral("values"), values},
            {QStringLiteral("status"), s.printStatus},
            {QStringLiteral("modified"), modified},
            {QStringLiteral("photos"), QJsonArray::fromStringList(photos)},
            {QStringLiteral("signaturePoints"), signaturePoints},
        };
        ctx.out << QJsonDocument(j).toJson(QJsonDocument::Indented);
        return 0;
    }
    ctx.out << "Serial: " << SerialText(serial.value()) << Qt::endl;
    for (int slot = 0; slot < s.userFieldCount && slot < cardstore::MaxSlots; ++slot)
        ctx.out << s.fields.captions[slot] << ": " << s.fields.values[slot] << Qt::endl;
    ctx.out << "Print status: " << s.printStatus << Qt::endl;
    ctx.out << "Modified: " << modified << Qt::endl;
    for (const QString& photo : photos)
        ctx.out << "Photo: " << photo << Qt::endl;
    ctx.out << "Signature points: " << signaturePoints << Qt::endl;
    return 0;
}

int RecordsCommand(CliContext& ctx)
{
    const auto opts = Options(ctx, {.flags = {QStringLiteral("--json")}, .valued = {QStringLiteral("--in"), QStringLiteral("--for")}}, 1);
    if (!opts)
        return 2;
    const std::optional<QString> in = opts->value(QStringLiteral("--in"));
    const std::optional<QString> text = opts->value(QStringLiteral("--for"));
    // Giving only one of the two is bad usage, exit status 2.
    if (in.has_value() != text.has_value()) {
        ctx.err << "--in and --for go together" << Qt::endl;
        return ctx.usageError();
    }

    LoadedCard card(ctx);
    if (!card.load(opts->positional().first()))
        return 1;
    CardState& s = card.state();
    const cardstore::CardEnv& env = card.env();

    platform::Result<std::vector<cardstore::RecordRow>> rows = std::vector<cardstore::RecordRow>();
    if (in) {
        // "Serial #" searches the serial (column 0); a slot's caption its
        // USERINFO column, slot + 1.
        const auto isSerial = [&](Qt::CaseSensitivity cs) {
            return in->compare(QLatin1String("Serial #"), cs) == 0 || in->compare(QLatin1String("serial"), cs) == 0;
        };
        std::optional<int> column;
        // Order of tests: exact "Serial #" or "serial", then any field caption (exact, then
        // case-blind), then the serial names without regard to case. So "serial" searches column
        // 0, but "SERIAL" searches a field captioned "Serial" if the card has one.
        if (isSerial(Qt::CaseSensitive))
            column = 0;
        else if (const auto slot = FindSlot(s, *in))
            column = *slot + 1;
        else if (isSerial(Qt::CaseInsensitive))
            column = 0;
        if (!column)
            return Failed(ctx, NoSuchField(s, *in));
        // One row more than the limit is asked for so that a longer result can be detected without
        // counting every match.
        rows = s.records->FindRecords({.column = *column, .text = *text, .limit = ListLimit + 1});
    } else {
        rows = s.records->AllRecords(1, ListLimit + 1);
    }
    if (!rows)
        return Failed(ctx, rows.error());
    std::vector<cardstore::RecordRow>& list = rows.value();
    // When the extra row came back, the list is cut to ListLimit and a note follows the output on
    // standard error.
    const bool cut = list.size() > static_cast<size_t>(ListLimit);
    if (cut)
        list.resize(ListLimit);

    const int country = env.regional.countryCode;
    if (opts->flag(QStringLiteral("--json"))) {
        QJsonArray array;
        for (const cardstore::RecordRow& row : list)
            array.append(QJsonObject{
                {QStringLiteral("serial"), row.serial},
                {QStringLiteral("values"), QJsonArray::fromStringList(DisplayValues(row, country))},
                {QStringLiteral("status"), row.flags},
                {QStringLiteral("modified"), row.modified},
            });
        ctx.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else {
        // Each line is the padded serial, then tab-separated escaped values; the stream is flushed
        // at the end because '\n' does not flush it.
        for (const cardstore::RecordRow& row : list) {
            ctx.out << SerialText(row.serial);
            for (const QString& value : DisplayValues(row, country))
                ctx.out << '\t' << EscapedField(value);
            ctx.out << '\n';
        }
        ctx.out.flush();
    }
    if (cut)
        ctx.err << "Only the first " << ListLimit << " records are listed." << Qt::endl;
    return 0;
}

int DeleteCommand(CliContext& ctx)
{
    const auto opts = Options(ctx, {}, 2);
    if (!opts)
        return 2;
    const auto serial = ParseSerial(opts->positional()[1]);
    if (!serial)
        return Failed(ctx, serial.error());

    LoadedCard card(ctx);
    if (!card.load(opts->positional().first()))
        return 1;
    const auto deleted = cardstore::DeleteRecord(card.state(), card.env(), serial.value());
    if (!deleted)
        return Failed(ctx, deleted.failure());
    // A false value means the store held no record with that serial, which is reported on standard
    // error with exit status 1, unlike a store failure.
    if (deleted.value())
        return 0;
    ctx.err << "There is no card record with the serial " << SerialText(serial.value()) << "." << Qt::endl;
    return 1;
}

int NextSerialCommand(CliContext& ctx)
{
    const auto opts = Options(ctx, {}, 1);
    if (!opts)
        return 2;
    LoadedCard card(ctx);
    if (!card.load(opts->positional().first()))
        return 1;
    CardState& s = card.state();
    // The free serial is sought from the card's serial start and increment, and printed unpadded.
    const auto next = s.records->NextFreeSerial(s.serial.start, s.serial.inc);
    if (!next)
        return Failed(ctx, next.error());
    ctx.out << next.value() << Qt::endl;
    return 0;
}

} // namespace cli
