/*
 * Wraps the loaded card's CardState and its record store for the imports. It maps entry slots to
 * USERINFO columns, loads and saves the card in hand, writes new records and photo files, and
 * keeps each import's progress in a QVX_IMPORT table in the same SQLite database. begin holds one
 * transaction in m_transaction until commit or rollback, so the saves made in between share it.
 * The store calls dereference m_state.records without checking it, so the card's records must be
 * loaded before they are used.
 */
#include "exchange/ExchangeRecords.h"

#include "carddb/Schema.h"
#include "cardstore/RecordFiles.h"
#include "cardstore/RecordStore.h"
#include "platform/core/FilePaths.h"
#include "render/formats/DateText.h"

#include <QFile>

namespace exchange {

using cardstore::RecordRow;

// The write settings are read from the registry once, here, and reused by every save and writeNew.
ExchangeRecords::ExchangeRecords(cardstore::CardState& state, const cardstore::CardEnv& env)
    : m_state(state)
    , m_env(env)
    , m_writeSettings(cardstore::ReadRecordWriteSettings(env.registry))
{
}

std::optional<int> ExchangeRecords::columnOf(int slot) const
{
    const auto& f = m_state.fields;
    // Slot k is user field k + 1, and slotOf gives a 0-based position, so the column is one more.
    // Example: slot 0 is field 1, and when slotOf(1) is 0 the column is 1.
    const int fieldIndex = slot + 1;
    if (slot < 0 || fieldIndex >= cardstore::MaxSlots || !f.mapped[fieldIndex])
        return std::nullopt;
    const int column = f.slotOf(fieldIndex) + 1;
    // Column 1 belongs to slot 0 (the card date); any other slot that lands there, or beyond the
    // user field count, has no column.
    if (column > m_state.userFieldCount || (column == 1 && slot != 0))
        return std::nullopt;
    return column;
}

int ExchangeRecords::limitOf(int slot) const
{
    const auto column = columnOf(slot);
    // Gives 0 both when the slot has no column and when no records are loaded.
    return column && m_state.records ? m_state.records->columnLimit(*column) : 0;
}

bool ExchangeRecords::slotVisible(int slot) const
{
    for (const cardstore::CardObject& o : m_state.objects) {
        if (!o.visible)
            continue;
        // A visible date object shows slot 0 whatever its field number is.
        if (o.kind == carddb::FieldType::UserField && m_state.fields.slotOf(o.fieldNumber) == slot)
            return true;
        if (o.kind == carddb::FieldType::Date && slot == 0)
            return true;
    }
    return false;
}

platform::Result<std::optional<RecordRow>> ExchangeRecords::findByKey(int column, const QString& key)
{
    return m_state.records->FindByKey(column, key);
}

platform::Result<long long> ExchangeRecords::nextFreeSerial(long long start, long long inc)
{
    return m_state.records->NextFreeSerial(start, inc);
}

void ExchangeRecords::load(const RecordRow& row)
{
    // The serial is set before loading, so LoadRecord sees the row's serial as the card's current
    // one.
    m_state.currentSerial = row.serial;
    (void)cardstore::LoadRecord(m_state, m_env, row, row.serial, false);   // shows nothing; a missing photo is no failure here
}

platform::Status ExchangeRecords::save()
{
    // The prompt flag is switched off only for this save and is restored whatever the result.
    m_state.overwritePromptOff = true;
    platform::Status result = cardstore::SaveRecord(m_state, m_env, {.savePhotos = false, .settings = m_writeSettings});
    m_state.overwritePromptOff = false;
    return result;
}

platform::Status ExchangeRecords::writeNew(long long serial)
{
    RecordRow row = cardstore::FillRecordFields(m_state, m_env, serial, m_writeSettings);
    // flags holds the print status, and 0 is NotNeeded.
    row.flags = 0;
    return m_state.records->WriteRecord(row);
}

platform::Status ExchangeRecords::storePhoto(long long serial)
{
    cardstore::PhotoSlot* photo = m_state.photo(1);
    if (!photo)
        return platform::Fail(QStringLiteral("The card has no photo."));
    // The working area is widened to the whole picture so that the file holds all of it.
    photo->image.setWorkingArea({0, 0, photo->image.width() - 1, photo->image.height() - 1});
    auto staged = cardstore::WritePhotoFile(m_state, m_env.registry, 1, serial);
    if (!staged)
        return platform::Fail(staged.error());
    // The photo is first written under a staged name and then moved over the final one; if the
    // move fails, the staged file is removed so it does not linger.
    if (auto placed = platform::ReplaceFile(staged.value().staged, staged.value().final); !placed) {
        QFile::remove(staged.value().staged);
        return platform::Fail(placed.error());
    }
    return {};
}

void ExchangeRecords::copyPhoto(const QString& file, long long serial)
{
    // Each photo object of the card gets a copy. A slot whose path cannot be built is skipped, and
    // a failed copy or move only removes the staged file, with no error reported.
    for (int slot = 1; slot <= m_state.photoObjects(); ++slot) {
        const cardstore::RecordPath path =
            cardstore::RecordFilePath(m_state, m_state, m_env.registry, slot, serial, QStringLiteral(".JPG"), {});
        if (path.error)
            continue;
        const QString staged = cardstore::StagedName(path.path);
        // A staged file left over from before would make QFile::copy fail, so it is removed first.
        QFile::remove(staged);
        if (!QFile::copy(file, staged) || !platform::ReplaceFile(staged, path.path))
            QFile::remove(staged);
    }
}

QStringList ExchangeRecords::slotValues(const RecordRow& row) const
{
    QStringList values;
    const int country = m_env.regional.countryCode;
    for (int k = 0; k < m_state.userFieldCount && k < cardstore::MaxSlots; ++k) {
        const int column = m_state.fields.slotOf(k + 1);
        // slotOf gives the index into row.values; a row with fewer values yields an empty text.
        const QString value = column < static_cast<int>(row.values.size()) ? row.values[column] : QString();
        // Only slot 0 is converted, from stored to display form for the regional country; a blank
        // date is left as it is.
        values << (k == 0 && !value.trimmed().isEmpty() ? render::StoredToDisplay(value, country) : value);
    }
    return values;
}

platform::Result<std::vector<RecordRow>> ExchangeRecords::flaggedRecords(int limit)
{
    return m_state.records->FlaggedRecords(limit);
}

platform::Result<bool> ExchangeRecords::setPrintStatus(long long serial, int status)
{
    return m_state.records->SetPrintStatus(serial, status);
}

platform::Status ExchangeRecords::begin()
{
    // The transaction opens on the records' own database, so later saves run inside it.
    m_transaction = std::make_unique<platform::SqliteTransaction>(sql());
    if (!m_transaction->begun()) {
        // On failure the status from begun is returned and no transaction is kept, so a later
        // commit reports success with nothing to do.
        const platform::Status failed = m_transaction->begun();
        m_transaction.reset();
        return failed;
    }
    return {};
}

platform::Status ExchangeRecords::commit()
{
    if (!m_transaction)
        return {};
    platform::Status done = m_transaction->commit();
    // A failed commit goes through rollback, which also tells the store that its serials changed.
    if (!done)
        rollback();
    m_transaction.reset();
    return done;
}

void ExchangeRecords::rollback()
{
    // The transaction is released first, so serialsChanged runs outside it.
    m_transaction.reset();
    // The serials the rolled-back saves added are not records after all.
    m_state.records->serialsChanged();
}

platform::Status ExchangeRecords::ensureProgressTable()
{
    // The result is cached per object: after one success the CREATE is not sent again, and a
    // failure leaves the flag false so the next call tries again.
    if (m_progressTable)
        return {};
    auto made = sql().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [QVX_IMPORT] ([FILEKEY] TEXT PRIMARY KEY, "
                                          "[FILEID] TEXT, [CONSUMED] INTEGER, [DIGEST] TEXT)"));
    m_progressTable = made.ok();
    return made;
}

platform::Result<std::optional<ImportProgress>> ExchangeRecords::progress(const QString& importPath)
{
    // No table yet means no import has recorded progress, which gives an empty result rather than
    // a failure.
    if (!sql().tableExists(QStringLiteral("QVX_IMPORT")))
        return std::optional<ImportProgress>();
    auto stmt = sql().prepare(QStringLiteral("SELECT [FILEID], [CONSUMED], [DIGEST] FROM [QVX_IMPORT] WHERE [FILEKEY] = ?"));
    if (!stmt)
        return platform::Fail(stmt.error());
    stmt.value().bind(1, importPath);
    auto row = stmt.value().step();
    if (!row)
        return platform::Fail(row.error());
    // No row for the path likewise gives an empty result.
    if (!row.value())
        return std::optional<ImportProgress>();
    return std::optional<ImportProgress>(ImportProgress{stmt.value().value(0).toString(),
                                                        stmt.value().value(1).toLongLong(),
                                                        stmt.value().value(2).toString().toLatin1()});
}

platform::Status ExchangeRecords::setProgress(const QString& importPath, const ImportProgress& p)
{
    if (auto made = ensureProgressTable(); !made)
        return made;
    // INSERT OR REPLACE on the FILEKEY primary key keeps one row per import path, overwritten by
    // each call.
    auto stmt = sql().prepare(QStringLiteral("INSERT OR REPLACE INTO [QVX_IMPORT] ([FILEKEY], [FILEID], [CONSUMED], [DIGEST]) "
                                             "VALUES (?, ?, ?, ?)"));
    if (!stmt)
        return platform::Fail(stmt.error());
    // The hex digest is stored as Latin-1 text, and progress reads it back with toLatin1.
    stmt.value().bind(1, importPath).bind(2, p.fileId).bind(3, p.consumed).bind(4, QString::fromLatin1(p.digest));
    if (auto done = stmt.value().step(); !done)
        return platform::Fail(done.error());
    return {};
}

platform::Status ExchangeRecords::clearProgress(const QString& importPath)
{
    // Without the table there is nothing to clear, which counts as success.
    if (!sql().tableExists(QStringLiteral("QVX_IMPORT")))
        return {};
    auto stmt = sql().prepare(QStringLiteral("DELETE FROM [QVX_IMPORT] WHERE [FILEKEY] = ?"));
    if (!stmt)
        return platform::Fail(stmt.error());
    stmt.value().bind(1, importPath);
    if (auto done = stmt.value().step(); !done)
        return platform::Fail(done.error());
    return {};
}

} // namespace exchange
