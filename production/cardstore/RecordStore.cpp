#include "cardstore/RecordStore.h"

#include "cardstore/RecordFiles.h"
#include "platform/core/FilePaths.h"
#include "platform/core/ProfileFile.h"
#include "render/formats/DateText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cardstore {

namespace {

using platform::Message;

platform::Error Show(const CardEnv& env, const QString& text, Message::Icon icon = Message::Icon::None)
{
    return platform::ShowFailure(env.reporter, Message{platform::ProgramCaption(), text, icon});
}

platform::Error ShowEngineError(const CardEnv& env, const QString& text) { return Show(env, text, Message::Icon::Stop); }

bool HasRecords(CardState& s) { return s.open && s.records.has_value(); }

// The stored form of the card date; an empty date stays empty.
QString StoredDate(const QString& display, int countryCode)
{
    return display.trimmed().isEmpty() ? QString() : render::DisplayToStored(display, countryCode);
}

QString DisplayDate(const QString& stored, int countryCode)
{
    return stored.trimmed().isEmpty() ? QString() : render::StoredToDisplay(stored, countryCode);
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

QString JournalPath(const CardState& s, const CardEnv& env, long long serial, bool create)
{
    return RecordFilePath(s, env.registry, 1, serial, QStringLiteral(".PND"),
                          {.withLetter = false, .createDirectories = create, .findExisting = false})
        .path;
}

platform::Status WriteJournal(const QString& path, const RecordRow& row, const std::vector<StagedFile>& files)
{
    QSaveFile journal(path);
    if (!journal.open(QIODevice::WriteOnly))
        return platform::Fail(QStringLiteral("Cannot write ") + path);
    journal.write(RecordDigest(row) + '\n');
    for (const StagedFile& f : files)
        journal.write(f.staged.toUtf8() + '\t' + f.final.toUtf8() + '\n');
    if (!journal.commit())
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
        paths << RecordFilePath(s, env.registry, slot, serial, QStringLiteral(".JPG"), {.createDirectories = false}).path;
    for (int slot = 1; slot <= 2; ++slot)
        paths << RecordFilePath(s, env.registry, slot, serial, QStringLiteral(".SIG"),
                                {.withLetter = false, .createDirectories = false})
                     .path;
    paths.removeDuplicates();
    return paths;
}

void RecoverRecordFiles(CardState& s, const CardEnv& env, long long serial)
{
    if (!HasRecords(s))
        return;
    const QStringList finals = RecordFinalPaths(s, env, serial);
    const QString journalPath = JournalPath(s, env, serial, false);
    QFile journal(journalPath);
    if (!journal.open(QIODevice::ReadOnly)) {
        // Staged files without a journal: the save stopped before its row.
        for (const QString& final : finals)
            QFile::remove(StagedName(final));
        return;
    }
    const QList<QByteArray> lines = journal.readAll().split('\n');
    journal.close();
    // Only the record's own files are ever renamed or removed, whatever the
    // journal names.
    std::vector<StagedFile> files;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> pair = lines[i].split('\t');
        if (pair.size() != 2)
            continue;
        const StagedFile f{QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1])};
        if (finals.contains(f.final) && f.staged == StagedName(f.final))
            files.push_back(f);
    }
    auto row = s.records->FindRecord(serial);
    if (!row)
        return;   // the database cannot tell; keep everything for a later look
    if (row.value() && !lines.isEmpty() && RecordDigest(*row.value()) == lines[0].trimmed()) {
        if (!CommitFiles(files))
            return;   // keep the journal: a later load tries again
    } else {
        DiscardFiles(files);
    }
    QFile::remove(journalPath);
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
            photo->image.release();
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
                            bool showErrors)
{
    if (!row && serial != ScratchSerial)
        return Show(env, QStringLiteral("Problem reading this cards details."));
    if (row)
        RecoverRecordFiles(s, env, serial);
    if (s.signature)
        ReadSignatureFile(s, env.registry, serial);

    const int country = env.regional.countryCode;
    for (int k = 0; k < s.userFieldCount && k < MaxSlots; ++k) {
        const int column = s.fields.slotOf(k + 1);
        const QString value = row && column < static_cast<int>(row->values.size()) ? row->values[column] : QString();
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
                photo->image.release();   // no scratch record: nothing to show or report
            } else if (ReadPhotoFile(s, env.registry, slot, serial)) {
                empty = false;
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

platform::Status LoadRecordBySerial(CardState& s, const CardEnv& env, long long serial)
{
    return LoadCurrentRow(s, env, serial, true);
}

platform::Status LoadCurrentRow(CardState& s, const CardEnv& env, long long serial, bool showErrors)
{
    if (!HasRecords(s))
        return platform::Fail(QStringLiteral("No card is loaded."));
    auto row = s.records->FindRecord(serial);
    if (!row)
        return ShowEngineError(env, row.error());
    return LoadRecord(s, env, row.value(), serial, showErrors);
}

RecordRow FillRecordFields(CardState& s, const CardEnv& env, long long serial)
{
    RecordRow row;
    row.serial = serial;
    row.modified = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const platform::ProfileFile ini(env.registry.home().programIni());
    if (ini.readInt(QStringLiteral("Database"), QStringLiteral("DateSave"), 0) == 1)
        s.fields.values[0] = render::TodayText(env.regional.countryCode);

    const int count = std::clamp(s.userFieldCount, 1, MaxSlots);
    row.values.assign(count, QString());
    row.values[0] = StoredDate(s.fields.values[0], env.regional.countryCode);
    for (int k = 1; k < count; ++k) {
        const int column = s.fields.slotOf(k + 1);
        if (column > 0 && column < count)
            row.values[column] = s.fields.values[k];
    }
    row.flags = s.printStatus;
    return row;
}

platform::Status SaveRecord(CardState& s, const CardEnv& env, const SaveOptions& options)
{
    if (!HasRecords(s))
        return platform::Fail(QStringLiteral("No card is loaded."));
    const long long serial = s.currentSerial;
    if (serial <= 0 && serial != ScratchSerial)
        return Show(env, NoFreeSerialText(), Message::Icon::Stop);
    if (s.loadedRecord != serial && serial != ScratchSerial && !s.overwritePromptOff) {
        auto existing = s.records->FindRecord(serial);
        if (!existing)
            return ShowEngineError(env, existing.error());
        if (existing.value()) {
            const Message question{platform::InternalCaption(), OverwriteQuestionText(), Message::Icon::Information,
                                   Message::Buttons::YesNo, Message::Answer::No};
            if (env.reporter.show(question) != Message::Answer::Yes)
                return platform::Shown(OverwriteQuestionText());
        }
    }
    RecoverRecordFiles(s, env, serial);
    const RecordRow row = FillRecordFields(s, env, serial);
    for (int column = 0; column < static_cast<int>(row.values.size()); ++column) {
        const int limit = s.records->columnLimit(column + 1);
        if (row.values[column].size() > limit)
            return Show(env,
                        QStringLiteral("%1 is %2 characters long; the card database accepts at most %3.")
                            .arg(s.fields.captions[column])
                            .arg(row.values[column].size())
                            .arg(limit),
                        Message::Icon::Exclamation);
    }

    // Every file is staged before the row is touched: a file that cannot be
    // written leaves the record and its files as they were.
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

    // The record this card was loaded from, when it moves to a new serial.
    std::optional<long long> moved;
    if (s.loadedRecord != serial && serial > 0) {
        auto old = s.records->FindRecord(s.loadedRecord);
        if (old && old.value())
            moved = s.loadedRecord;
    }

    const QString journal = JournalPath(s, env, serial, true);
    if (!staged.empty()) {
        if (auto written = WriteJournal(journal, row, staged); !written) {
            DiscardFiles(staged);
            return ShowEngineError(env, written.error());
        }
    }
    if (auto written = s.records->WriteRecord(row, moved); !written) {
        DiscardFiles(staged);
        QFile::remove(journal);
        return ShowEngineError(env, written.error());
    }
    s.loadedRecord = serial;
    if (auto committed = CommitFiles(staged); !committed) {
        // The row stands; the journal stays so that a later load puts the
        // files in place.
        return ShowEngineError(env, committed.error());
    }
    QFile::remove(journal);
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
    return SaveRecord(s, env, {.savePhotos = true});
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
    QFile::remove(JournalPath(s, env, serial, false));
    DeleteRecordFiles(s, env.registry, serial);
    return true;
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
