#pragma once

#include "platform/core/Result.h"
#include "platform/sqlite/SqliteDatabase.h"

#include <QString>

#include <vector>

namespace cardstore {

// Highest serial a card record can have.
constexpr long long MaxSerial = 99999999;

QString NoFreeSerialText();   // "Error - Cannot locate next free record"

// The CONTENTS records of the loaded card: QVX_SERIAL, QVX_MODTM, QVX_FLAGS and
// USERINFO1 … USERINFOn (n = the card's user field count, at most 64 bound).
// Owns its own connection, which may be to another card's database
// (ContentsDB).
class DatabaseContents {
public:
    // Fails when the file cannot be opened or CONTENTS lacks one of the
    // columns bound for userFieldCount slots.
    static platform::Result<DatabaseContents> Open(const QString& path, int userFieldCount);

    int boundColumns() const { return m_bound; }
    platform::SqliteDatabase& sql() { return m_db; }

    // The first serial at or after start, in steps of inc, that no record
    // has (serials ≤ 0, such as the scratch record, are never records).
    // start and inc below 1 count as 1. Fails with NoFreeSerialText() when
    // the search passes MaxSerial.
    platform::Result<long long> NextFreeSerial(long long start, long long inc);

    // Called after this connection changed CONTENTS; changes made through
    // other connections are noticed by themselves.
    void serialsChanged() { m_serialsLoaded = false; }

private:
    DatabaseContents(platform::SqliteDatabase db, int bound);
    platform::Status refreshSerials();

    platform::SqliteDatabase m_db;
    int m_bound = 1;
    // Every record serial > 0, ascending: an in-memory copy of the SORTED index
    // so that the gap search is a binary search, not a walk over the rows.
    std::vector<long long> m_serials;
    bool m_serialsLoaded = false;
    long long m_dataVersion = -1;
};

} // namespace cardstore
