#pragma once

#include "platform/core/Result.h"
#include "platform/sqlite/SqliteDatabase.h"

#include <QString>

#include <optional>
#include <vector>

namespace cardstore {

// Highest serial a card record can have.
constexpr long long MaxSerial = 99999999;

QString NoFreeSerialText();   // "Error - Cannot locate next free record"

// One CONTENTS row.
struct RecordRow {
    long long serial = 0;
    QString modified;              // QVX_MODTM, "YYYYMMDDhhmmss"
    int flags = 0;                 // QVX_FLAGS, the print status
    std::vector<QString> values;   // USERINFO1 … USERINFOn; USERINFO1 in stored form
};

// A search of the records as the database screen runs it.
struct RecordQuery {
    // 0: the serial equals the number that text reads as; k ≥ 1: USERINFOk
    // starts with text, where "*" stands for any run of characters, "?" and
    // an apostrophe for any one character, without regard to case.
    int column = 0;
    QString text;
    int limit = 5000;
    long long after = 0;   // only records with a greater serial
};

// The CONTENTS records of the loaded card: QVX_SERIAL, QVX_MODTM, QVX_FLAGS and
// USERINFO1 … USERINFOn (n = the card's user field count, at most 64 bound).
// Owns its own connection, which may be to another card's database
// (ContentsDB).
class DatabaseContents {
public:
    // Fails when the file cannot be opened, has no CONTENTS table or lacks
    // QVX_SERIAL, QVX_MODTM or QVX_FLAGS. A USERINFO column it lacks reads
    // blank (see hasColumn).
    static platform::Result<DatabaseContents> Open(const QString& path, int userFieldCount);

    int boundColumns() const { return m_bound; }
    platform::SqliteDatabase& sql() { return m_db; }

    // The first serial at or after start, in steps of inc, that no record
    // has (serials ≤ 0, such as the scratch record, are never records).
    // start and inc below 1 count as 1. Fails with NoFreeSerialText() when
    // the search passes MaxSerial.
    platform::Result<long long> NextFreeSerial(long long start, long long inc);

    // Called after CONTENTS was changed through sql(); changes made through
    // other connections are noticed by themselves.
    void serialsChanged() { m_serialsLoaded = false; }

    // The record with this serial (through the SORTED index); nullopt when
    // there is none.
    platform::Result<std::optional<RecordRow>> FindRecord(long long serial);

    // Writes row under row.serial in one transaction: changes the record with
    // that serial, or adds one. removeSerial, when given and different, is
    // deleted in the same transaction (a record moved to a new serial).
    // Values longer than their column accepts are refused, nothing written.
    platform::Status WriteRecord(const RecordRow& row, std::optional<long long> removeSerial = std::nullopt);
    // The same, but only when no record has row.serial: the check and the
    // write are one transaction, so no other connection can take the serial
    // in between. false (nothing written) when the serial is taken.
    platform::Result<bool> InsertRecord(const RecordRow& row, std::optional<long long> removeSerial = std::nullopt);

    // Sets QVX_FLAGS of the record alone (the values are left as stored,
    // however long). false when there is no such record.
    platform::Result<bool> SetPrintStatus(long long serial, int flags);

    // true when a record was deleted.
    platform::Result<bool> DeleteRecord(long long serial);

    // Matching records in serial order, at most query.limit; serials ≤ 0 never.
    platform::Result<std::vector<RecordRow>> FindRecords(const RecordQuery& query);
    // The record whose USERINFOk equals key without regard to (ASCII) case
    // or trailing blanks, the lowest serial when several do; nullopt when
    // none. Wildcard characters in key are plain characters.
    platform::Result<std::optional<RecordRow>> FindByKey(int column, const QString& key);
    // Records with a print status above 0 in serial order, at most limit.
    platform::Result<std::vector<RecordRow>> FlaggedRecords(int limit = 5000);
    // Every record in serial order from a serial on, at most limit.
    platform::Result<std::vector<RecordRow>> AllRecords(long long fromSerial = 1, int limit = 5000);

    // Characters column USERINFOk accepts: its Text size, at most the 255 that
    // are read back; 0 when the table lacks the column.
    int columnLimit(int column) const;
    // False for a USERINFOk the CONTENTS table lacks: its field reads blank.
    bool hasColumn(int column) const;

private:
    DatabaseContents(platform::SqliteDatabase db, int bound, std::vector<int> limits);
    platform::Result<bool> writeRow(const RecordRow& row, std::optional<long long> removeSerial, bool insertOnly);
    platform::Status refreshSerials();
    std::vector<int> writtenColumns() const;   // the USERINFO columns present, 1-based
    void serialAdded(long long serial);
    void serialRemoved(long long serial);
    QString selectColumns() const;
    RecordRow readRow(platform::SqliteStatement& stmt) const;
    platform::Result<std::vector<RecordRow>> collect(platform::SqliteStatement& stmt, int limit) const;
    platform::Result<std::optional<RecordRow>> first(platform::SqliteStatement& stmt) const;

    platform::SqliteDatabase m_db;
    int m_bound = 1;
    std::vector<int> m_limits;   // per USERINFO column, index 0 = USERINFO1
    // Every record serial > 0, ascending: an in-memory copy of the SORTED index
    // so that the gap search is a binary search, not a walk over the rows.
    std::vector<long long> m_serials;
    bool m_serialsLoaded = false;
    long long m_dataVersion = -1;
};

} // namespace cardstore
