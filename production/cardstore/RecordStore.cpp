#include "cardstore/RecordStore.h"

#include "cardstore/PhotoReadAhead.h"
#include "cardstore/RecordFiles.h"
#include "platform/core/FilePaths.h"
#include "settings/ProgramSettings.h"
#include "render/formats/DateText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>

namespace cardstore {

namespace {

using platform::Message;

platform::Error Show(const CardEnv& env, const QString& text, Message::Icon icon = Message::Icon::None)
{
    return platform::ShowFailure(env.reporter, Message{platform::ProgramCaption(), text, icon});
}

platform::Error ShowEngineError(const CardEnv& env, const QString& text) { return Show(env, text, Message::Icon::Stop); }

bool HasRecords(CardState& s) { return s.open && s.records.has_value(); }

// The stored form of the card date; an empty date stays empty. A text that
// is not a date (refused by a save before) is stored as the words give it.
QString StoredDate(const QString& display, int countryCode)
{
    if (display.trimmed().isEmpty())
        return {};
    return render::TypedDateToStored(display, countryCode).value_or(render::DisplayToStored(display, countryCode));
}

QString DisplayDate(const QString& stored, int countryCode)
{
    return stored.trimmed().isEmpty() ? QString() : render::StoredToDisplay(stored, countryCode);
}

// The picture a save writes for a photo slot without one: 384 × 256, black.
// stored: the picture's size in its file (image may be smaller).
bool IsBlankPhoto(const QImage& image, QSize stored)
{
    if (stored != QSize(384, 256))
        return false;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (qRed(image.pixel(x, y)) > 8 || qGreen(image.pixel(x, y)) > 8 || qBlue(image.pixel(x, y)) > 8)
                return false;
    return true;
}

// A photo read ahead into the slot, as ReadPhotoFile reads one: false, the
// slot without a picture and its error flag set, when it could not be read.
bool TakePhoto(PhotoSlot& slot, const ReadAheadPhoto& photo)
{
    slot.clearPicture();
    slot.error = !photo.read;
    slot.drawn = photo.read ? photo.picture.image : QImage();
    return photo.read;
}

// ---- the record's file journal (see RecoverRecordFiles) --------------------

QString JournalPath(const CardState& s, const CardEnv& env, long long serial, bool create);

} // namespace

QByteArray RecordDigest(const RecordRow& row)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(row.serial));
    hash.addData(QByteArrayView("\x1f", 1));
    hash.addData(row.modified.toUtf8());
    hash.addData(QByteArrayView("\x1f", 1));
    hash.addData(QByteArray::number(row.flags));
    for (const QString& v : row.values) {
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(v.toUtf8());
    }
    return hash.result().toHex();
}

namespace {

// Empty when create is set and the record's directory cannot be made or
// lies outside the photo directory.
QString JournalPath(const CardState& s, const CardEnv& env, long long serial, bool create)
{
    const RecordPath path = RecordFilePath(s, s, env.registry, 1, serial, QStringLiteral(".PND"),
                                           {.withLetter = false, .createDirectories = create, .findExisting = false});
    return path.error ? QString() : path.path;
}

platform::Status WriteJournal(const QString& path, const RecordRow& row, const std::vector<StagedFile>& files)
{
    if (path.isEmpty())
        return platform::Fail(QStringLiteral("Cannot write the record's journal."));
    QByteArray journal = RecordDigest(row) + '\n';
    for (const StagedFile& f : files)
        journal += f.staged.toUtf8() + '\t' + f.final.toUtf8() + '\n';
    if (!ClearStagedPath(path) || !platform::WriteNewFile(path, journal))
        return platform::Fail(QStringLiteral("Cannot write ") + path);
    return {};
}

// Renames every staged file into place; the first failure is returned and
// the files not renamed keep their staged names. A staged file that is gone
// was renamed before a crash cut the save short.
platform::Status CommitFiles(const std::vector<StagedFile>& files)
{
    platform::Status result;
    for (const StagedFile& f : files) {
        if (!QFileInfo::exists(f.staged))
            continue;
        if (auto replaced = platform::ReplaceFile(f.staged, f.final); !replaced && result)
            result = replaced;
    }
    return result;
}

void DiscardFiles(const std::vector<StagedFile>& files)
{
    for (const StagedFile& f : files)
        QFile::remove(f.staged);
}

// The region of a slot's picture that is stored.
void SetStoredRegion(const CardState& s, PhotoSlot& photo)
{
    if (s.wholePhoto || photo.crop.isNull() || photo.image.isNull()) {
        photo.image.setWorkingArea({0, 0, photo.image.width() - 1, photo.image.height() - 1});
        return;
    }
    photo.image.setWorkingArea({photo.crop.left(), photo.crop.top(), photo.crop.right(), photo.crop.bottom()});
}

// current serial := the next free serial; 0 (no save accepts it) when none is.
platform::Status TakeNextSerial(CardState& s, const CardEnv& env)
{
    if (!HasRecords(s))
        return {};
    auto next = s.records->NextFreeSerial(s.serial.start, s.serial.inc);
    if (!next) {
        s.currentSerial = 0;
        return Show(env, next.error(), Message::Icon::Stop);
    }
    s.currentSerial = next.value();
    return {};
}

} // namespace

QString OverwriteQuestionText() { return QStringLiteral("Badge exists do you wish to overwrite?"); }

// The files a save of serial may stage: the photo of each slot and the
// signature (formed through either slot, whichever was current).
QStringList RecordFinalPaths(const CardState& s, const CardEnv& env, long long serial)
{
    QStringList paths;
    for (int slot = 1; slot <= s.photoObjects(); ++slot)
        paths << RecordFilePath(s, s, env.registry, slot, serial, QStringLiteral(".JPG"), {.createDirectories = false}).path;
    for (int slot = 1; slot <= 2; ++slot)
        paths << RecordFilePath(s, s, env.registry, slot, serial, QStringLiteral(".SIG"),
                                {.withLetter = false, .createDirectories = false})
                     .path;
    paths.removeDuplicates();
    return paths;
}

bool RecoverRecordFiles(CardState& s, const CardEnv& env, long long serial, Leftovers leftovers)
{
    if (!HasRecords(s))
        return false;
    // Each save writes a journal of its own; only those no running save owns
    // are acted on. One under the plain name was written by an older version,
    // which may be saving still on another workstation: it is acted on only
    // once it has been left alone as long as another host's files, and never
    // through a link.
    const QString plainJournal = JournalPath(s, env, serial, false);
    if (RecordRunCache* run = s.runCache.get()) {
        // A run looks at each record directory once: one that holds no
        // staged file or journal then needs no look per record.
        const QString directory = QFileInfo(plainJournal).path();
        if (run->cleanDirectories.contains(directory))
            return false;
        const QStringList left = QDir(directory).entryList({QStringLiteral("*~new-*"), QStringLiteral("*.PND")},
                                                            QDir::Files | QDir::System | QDir::Hidden);
        if (left.isEmpty()) {
            run->cleanDirectories.insert(directory);
            return false;
        }
    }
    if (RecordRunCache* run = s.runCache.get())
        run->listings.forget();   // leftovers are put in place or removed below
    const QStringList finals = RecordFinalPaths(s, env, serial);
    QStringList journals = LeftoverStagedFiles(plainJournal);
    const QFileInfo plain(plainJournal);
    bool kept = false;
    bool placed = false;
    if (plain.isFile() && !plain.isSymLink()) {
        if (plain.lastModified().secsTo(QDateTime::currentDateTime()) >= ForeignLeftoverSeconds)
            journals << plainJournal;
        else
            kept = true;   // its save may still run: leave its files too
    }
    for (const QString& journalPath : journals) {
        QFile journal(journalPath);
        if (!journal.open(QIODevice::ReadOnly)) {
            kept = true;
            continue;
        }
        const QList<QByteArray> lines = journal.readAll().split('\n');
        journal.close();
        // Only the record's own files are ever renamed or removed, whatever
        // the journal names.
        std::vector<StagedFile> files;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> pair = lines[i].split('\t');
            if (pair.size() != 2)
                continue;
            const StagedFile f{QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1])};
            if (finals.contains(f.final) && IsStagedNameOf(f.staged, f.final))
                files.push_back(f);
        }
        auto row = s.records->FindRecord(serial);
        if (!row)
            return placed;   // the database cannot tell; keep everything for a later look
        if (leftovers == Leftovers::PutInPlace && row.value() && !lines.isEmpty()
            && RecordDigest(*row.value()) == lines[0].trimmed()) {
            if (!CommitFiles(files)) {
                kept = true;   // keep the journal: a later load tries again
                continue;
            }
            placed = placed || !files.empty();
        } else {
            DiscardFiles(files);
        }
        QFile::remove(journalPath);
    }
    if (kept)
        return placed;
    // Staged files without a journal: a save that stopped before its row.
    for (const QString& final : finals)
        for (const QString& staged : LeftoverStagedFiles(final))
            QFile::remove(staged);
    return placed;
}

platform::Status NewRecord(CardState& s, const CardEnv& env)
{
    platform::Status taken = TakeNextSerial(s, env);
    for (int k = 0; k < s.userFieldCount && k < MaxSlots; ++k) {
        if (k == 0 || s.fields.flags[k] >= FieldTables::FeedsDateSpecial)
            s.fields.values[k] = render::TodayText(env.regional.countryCode);
        else
            s.fields.values[k].clear();
    }
    s.printStatus = 0;
    return taken;
}

platform::Status ClearCard(CardState& s, const CardEnv& env)
{
    platform::Status taken = NewRecord(s, env);
    for (auto& photo : s.photos) {
        if (photo) {
            photo->clearPicture();
            photo->crop = QRect();
        }
    }
    if (s.signatureBuffer)
        s.signatureBuffer->clear();
    s.cardSaved = false;
    s.wholePhoto = true;
    s.photoAEmpty = true;
    s.photoBEmpty = true;
    return taken;
}

platform::Status ReserveSerial(CardState& s, const CardEnv& env) { return TakeNextSerial(s, env); }

platform::Status ReserveSerialIfNew(CardState& s, const CardEnv& env)
{
    if (s.loadedRecord == -1)
        return ReserveSerial(s, env);
    return {};
}

platform::Status LoadRecord(CardState& s, const CardEnv& env, const std::optional<RecordRow>& row, long long serial,
                            bool showErrors, const RecordPhotos* photos)
{
    if (!row && serial != ScratchSerial)
        return Show(env, QStringLiteral("Problem reading this cards details."));
    // Photos read before leftovers were put in place are not the record's.
    if (row && RecoverRecordFiles(s, env, serial))
        photos = nullptr;
    if (s.signature)
        ReadSignatureFile(s, env.registry, serial);

    const int country = env.regional.countryCode;
    // Entry slot k lives in USERINFO(k + 1), so each slot keeps its own
    // column even when the design's field numbers have gaps.
    for (int k = 0; k < s.userFieldCount && k < MaxSlots; ++k) {
        const QString value = row && k < static_cast<int>(row->values.size()) ? row->values[k] : QString();
        s.fields.values[k] = k == 0 ? DisplayDate(value, country) : value;
    }
    s.printStatus = row ? row->flags : 0;
    s.loadedRecord = s.currentSerial;

    if (s.hasPhoto) {
        s.photoAEmpty = true;
        s.photoBEmpty = true;
        const int remembered = s.currentPhotoSlot;
        for (int slot = 1; slot <= s.photoObjects(); ++slot) {
            PhotoSlot* photo = s.photo(slot);
            if (!photo)
                continue;
            s.currentPhotoSlot = slot;
            bool& empty = slot == 1 ? s.photoAEmpty : s.photoBEmpty;
            if (!row) {
                photo->clearPicture();   // no scratch record: nothing to show or report
            } else if (const ReadAheadPhoto* ahead = photos ? &photos->bySlot[static_cast<size_t>(slot - 1)] : nullptr;
                       ahead ? TakePhoto(*photo, *ahead) : ReadPhotoFile(s, env.registry, slot, serial).ok()) {
                // The blank picture a save writes for a slot without a photo
                // stands for no photo: an empty frame shows nothing.
                if (IsBlankPhoto(photo->picture(), ahead ? ahead->picture.stored : photo->image.image().size())) {
                    photo->clearPicture();
                } else {
                    empty = false;
                }
            } else if (showErrors) {
                Show(env, slot == 1 ? QStringLiteral("Problem reading the photo for this card.")
                                    : QStringLiteral("Problem reading the second photo for this card."));
            } else {
                empty = false;
            }
            photo->crop = QRect();
        }
        s.currentPhotoSlot = remembered;
    }
    s.currentSerial = serial;
    return {};
}

platform::Status LoadRecordBySerial(CardState& s, const CardEnv& env, long long serial, const RecordPhotos* photos)
{
    return LoadCurrentRow(s, env, serial, true, photos);
}

platform::Status LoadCurrentRow(CardState& s, const CardEnv& env, long long serial, bool showErrors,
                                const RecordPhotos* photos)
{
    if (!HasRecords(s))
        return platform::Fail(QStringLiteral("No card is loaded."));
    auto row = s.records->FindRecord(serial);
    if (!row)
        return ShowEngineError(env, row.error());
    return LoadRecord(s, env, row.value(), serial, showErrors, photos);
}

RecordWriteSettings ReadRecordWriteSettings(const CardRegistry& registry)
{
    return RecordWriteSettings{settings::ProgramSettings(registry.home().programIni()).dateSave()};
}

RecordRow FillRecordFields(CardState& s, const CardEnv& env, long long serial, const RecordWriteSettings& settings)
{
    RecordRow row;
    row.serial = serial;
    row.modified = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (settings.dateSave)
        s.fields.values[0] = render::TodayText(env.regional.countryCode);

    const int count = std::clamp(s.userFieldCount, 1, MaxSlots);
    row.values.assign(count, QString());
    row.values[0] = StoredDate(s.fields.values[0], env.regional.countryCode);
    for (int k = 1; k < count; ++k)   // slot k in USERINFO(k + 1), whatever its field number
        row.values[k] = s.fields.values[k];
    row.flags = s.printStatus;
    return row;
}

namespace {

// Writes every file of the record of serial under this process's staged
// names. A file that cannot be written discards the others: nothing of the
// record is touched.
platform::Result<std::vector<StagedFile>> StageFiles(CardState& s, const CardEnv& env, long long serial,
                                                     const SaveOptions& options)
{
    std::vector<StagedFile> staged;
    if (s.hasPhoto && options.savePhotos) {
        const int remembered = s.currentPhotoSlot;
        for (int slot = 1; slot <= s.photoObjects(); ++slot) {
            PhotoSlot* photo = s.photo(slot);
            if (!photo)
                continue;
            s.currentPhotoSlot = slot;
            SetStoredRegion(s, *photo);
            auto written = WritePhotoFile(s, env.registry, slot, serial);
            if (!written) {
                s.currentPhotoSlot = remembered;
                DiscardFiles(staged);
                return Show(env, QStringLiteral("Unable to save the photo for this card."));
            }
            staged.push_back(written.value());
        }
        s.currentPhotoSlot = remembered;
    }
    if (s.signature) {
        auto written = WriteSignatureFile(s, env.registry, serial);
        if (!written) {
            DiscardFiles(staged);
            return ShowEngineError(env, written.error());
        }
        staged.push_back(written.value());
    }
    return staged;
}

enum class RowWrite {
    Written,
    SerialTaken,   // a new record's serial belongs to another record
};

// Stages the files, writes the journal and the row. A new record (its
// serial not the loaded one) is only inserted where no record is; then the
// staged files are thrown away again.
platform::Result<RowWrite> WriteRowWithFiles(CardState& s, const CardEnv& env, const RecordRow& row, bool overwrite,
                                             const SaveOptions& options, std::optional<long long> moved)
{
    const long long serial = row.serial;
    RecoverRecordFiles(s, env, serial, Leftovers::Discard);
    auto staged = StageFiles(s, env, serial, options);
    if (!staged)
        return staged.failure();
    const QString journalPath = JournalPath(s, env, serial, true);
    const QString journal = journalPath.isEmpty() ? QString() : StagedName(journalPath);
    if (RecordRunCache* run = s.runCache.get()) {
        run->listings.forget();
        if (!staged.value().empty())   // files of this save may be left behind
            run->cleanDirectories.remove(QFileInfo(journal).path());
    }
    if (!staged.value().empty()) {
        if (auto written = WriteJournal(journal, row, staged.value()); !written) {
            DiscardFiles(staged.value());
            return ShowEngineError(env, written.error());
        }
    }
    const auto undo = [&] {
        DiscardFiles(staged.value());
        if (!staged.value().empty())
            QFile::remove(journal);
    };
    if (overwrite) {
        if (auto written = s.records->WriteRecord(row, moved); !written) {
            undo();
            return ShowEngineError(env, written.error());
        }
    } else {
        auto inserted = s.records->InsertRecord(row, moved);
        if (!inserted || !inserted.value()) {
            undo();
            if (!inserted)
                return ShowEngineError(env, inserted.error());
            return RowWrite::SerialTaken;
        }
    }
    s.loadedRecord = serial;
    if (auto committed = CommitFiles(staged.value()); !committed) {
        // The row stands; the journal stays so that a later load puts the
        // files in place.
        return ShowEngineError(env, committed.error());
    }
    if (!staged.value().empty())
        QFile::remove(journal);
    return RowWrite::Written;
}

// How often a new record moves on to the next free serial when other saves
// keep taking the one it found.
constexpr int SerialAttempts = 1000;

} // namespace

platform::Status SaveRecord(CardState& s, const CardEnv& env, const SaveOptions& options)
{
    if (!HasRecords(s))
        return platform::Fail(QStringLiteral("No card is loaded."));
    if (s.currentSerial <= 0 && s.currentSerial != ScratchSerial)
        return Show(env, NoFreeSerialText(), Message::Icon::Stop);

    // The record this card was loaded from, when it moves to a new serial.
    std::optional<long long> moved;
    if (s.loadedRecord != s.currentSerial && s.currentSerial > 0 && s.loadedRecord > 0) {
        auto old = s.records->FindRecord(s.loadedRecord);
        if (old && old.value())
            moved = s.loadedRecord;
    }
    if (s.currentSerial != ScratchSerial && !s.fields.values[0].trimmed().isEmpty()
        && !render::TypedDateToStored(s.fields.values[0], env.regional.countryCode)) {
        const QString caption = s.fields.captions[0].isEmpty() ? QStringLiteral("Date") : s.fields.captions[0];
        return Show(env, QStringLiteral("%1 is not a date: \"%2\". Type it as %3.")
                             .arg(caption, s.fields.values[0],
                                  env.regional.countryCode == 1 ? QStringLiteral("Jan 05 2001 or 01/05/2001")
                                                                : QStringLiteral("05 Jan 2001 or 05/01/2001")),
                    Message::Icon::Exclamation);
    }
    bool overwrite = s.loadedRecord == s.currentSerial || s.currentSerial == ScratchSerial || s.overwritePromptOff;
    const RecordWriteSettings writeSettings = options.settings ? *options.settings : ReadRecordWriteSettings(env.registry);
    for (int attempt = 0;; ++attempt) {
        const RecordRow row = FillRecordFields(s, env, s.currentSerial, writeSettings);
        for (int column = 0; column < static_cast<int>(row.values.size()); ++column) {
            const int limit = s.records->columnLimit(column + 1);
            if (row.values[column].size() > limit && !s.records->hasColumn(column + 1))
                return Show(env,
                            QStringLiteral("%1 cannot be saved: the card database has no column %2 for it.")
                                .arg(s.fields.captions[column], QStringLiteral("USERINFO%1").arg(column + 1)),
                            Message::Icon::Exclamation);
            if (row.values[column].size() > limit)
                return Show(env,
                            QStringLiteral("%1 is %2 characters long; the card database accepts at most %3.")
                                .arg(s.fields.captions[column])
                                .arg(row.values[column].size())
                                .arg(limit),
                            Message::Icon::Exclamation);
        }
        auto written = WriteRowWithFiles(s, env, row, overwrite, options, moved);
        if (!written)
            return written.failure();
        if (written.value() == RowWrite::Written)
            break;
        if (options.nextFreeIfTaken && attempt < SerialAttempts) {
            if (auto taken = TakeNextSerial(s, env); !taken)
                return taken;
            continue;
        }
        const Message question{platform::InternalCaption(), OverwriteQuestionText(), Message::Icon::Information,
                               Message::Buttons::YesNo, Message::Answer::No};
        if (env.reporter.show(question) != Message::Answer::Yes)
            return platform::Shown(OverwriteQuestionText());
        overwrite = true;
    }
    // The old serial's files go only when the record's new ones are all in
    // place.
    if (moved)
        DeleteRecordFiles(s, env.registry, *moved);
    s.cardSaved = true;
    return {};
}

platform::Status AddRecord(CardState& s, const CardEnv& env)
{
    if (auto taken = TakeNextSerial(s, env); !taken)
        return taken;
    return SaveRecord(s, env, {.savePhotos = true, .nextFreeIfTaken = true});
}

platform::Result<bool> DeleteRecord(CardState& s, const CardEnv& env, long long serial)
{
    if (!HasRecords(s))
        return false;
    auto deleted = s.records->DeleteRecord(serial);
    if (!deleted)
        return ShowEngineError(env, deleted.error());
    if (!deleted.value())
        return false;
    if (RecordRunCache* run = s.runCache.get())
        run->listings.forget();
    const QString plainJournal = JournalPath(s, env, serial, false);
    QFile::remove(plainJournal);
    for (const QString& journal : LeftoverStagedFiles(plainJournal))
        QFile::remove(journal);
    DeleteRecordFiles(s, env.registry, serial);
    return true;
}

RecordRun::RecordRun(RecordState& state)
    : m_state(state)
{
    if (!m_state.runCache) {
        m_state.runCache = std::make_shared<RecordRunCache>();
        m_owner = true;
    }
}

RecordRun::~RecordRun()
{
    if (m_owner)
        m_state.runCache.reset();
}

ParkedCard ParkCard(CardState& s, const CardEnv& env)
{
    ParkedCard parked{s.currentSerial};
    s.currentSerial = ScratchSerial;
    s.overwritePromptOff = true;
    (void)SaveRecord(s, env, {.savePhotos = true});   // shows its own failure
    s.overwritePromptOff = false;
    return parked;
}

void TakeBackCard(CardState& s, const CardEnv& env, const ParkedCard& parked)
{
    s.currentSerial = ScratchSerial;
    (void)LoadRecordBySerial(s, env, ScratchSerial);   // both show their own failures
    (void)DeleteRecord(s, env, ScratchSerial);
    s.currentSerial = parked.serial;
}

} // namespace cardstore
