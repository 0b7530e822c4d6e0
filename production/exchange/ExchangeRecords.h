#pragma once

#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"
#include "cardstore/DatabaseContents.h"
#include "cardstore/RecordStore.h"
#include "platform/core/Result.h"
#include "platform/sqlite/SqliteDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The record store as the imports use it: every call the exchange makes on
// the loaded card's records goes through here.
namespace exchange {

// How far the records of the import file have been committed: the first
// consumed bytes of the file identified by fileId, and their SHA-256. Kept
// in the card's database and committed with the records, so that after a
// crash the lines already taken are known even though the file still has
// them.
struct ImportProgress {
    QString fileId;
    qint64 consumed = 0;
    QByteArray digest;   // hex
};

class ExchangeRecords {
public:
    ExchangeRecords(cardstore::CardState& state, const cardstore::CardEnv& env);

    cardstore::CardState& state() { return m_state; }
    const cardstore::CardState& state() const { return m_state; }
    const cardstore::CardEnv& env() const { return m_env; }
    bool ready() const { return m_state.isStarted(); }

    // The 1-based USERINFO column that holds entry slot slot; nullopt when
    // no user field maps to the slot.
    std::optional<int> columnOf(int slot) const;
    // Characters entry slot slot accepts (0 when it has no column).
    int limitOf(int slot) const;
    // Whether the object that shows entry slot slot is visible on the card.
    bool slotVisible(int slot) const;

    platform::Result<std::optional<cardstore::RecordRow>> findByKey(int column, const QString& key);
    platform::Result<long long> nextFreeSerial(long long start, long long inc);
    // Loads row into the card in hand without messages; its print status too.
    void load(const cardstore::RecordRow& row);
    // Writes the card in hand as the record of its current serial, without
    // photos and without asking.
    platform::Status save();
    // Writes the card's entry values as a new record under serial (print
    // status 0), no photo or signature files.
    platform::Status writeNew(long long serial);
    // Stores the picture of photo slot 1 as the serial's photo file.
    platform::Status storePhoto(long long serial);
    // Copies file as the serial's photo of slot 1 and 2 (those the card has).
    void copyPhoto(const QString& file, long long serial);

    // The entry values of row by slot, the card date in display form.
    QStringList slotValues(const cardstore::RecordRow& row) const;
    platform::Result<std::vector<cardstore::RecordRow>> flaggedRecords(int limit);
    platform::Result<bool> setPrintStatus(long long serial, int status);

    // One transaction over several saves; nested saves are its savepoints.
    platform::Status begin();
    platform::Status commit();
    void rollback();

    platform::Result<std::optional<ImportProgress>> progress(const QString& importPath);
    platform::Status setProgress(const QString& importPath, const ImportProgress& progress);
    platform::Status clearProgress(const QString& importPath);

private:
    platform::SqliteDatabase& sql() { return m_state.records->sql(); }
    platform::Status ensureProgressTable();

    cardstore::CardState& m_state;
    cardstore::CardEnv m_env;   // a copy: callers often pass a temporary
    cardstore::RecordWriteSettings m_writeSettings;
    std::unique_ptr<platform::SqliteTransaction> m_transaction;
    bool m_progressTable = false;
};

} // namespace exchange
