#pragma once

#include "carddb/CardRows.h"
#include "platform/core/Result.h"
#include "platform/sqlite/SqliteDatabase.h"

#include <vector>

namespace carddb {

// An open card database (card.mdb) of one of the Access kinds. Reads the
// design tables of any database that follows the card database format: plain
// SQLite with those tables and columns, any column-name case, no extra
// metadata. Columns missing from a row, and NULLs, read as blanks (empty, 0,
// false); Boolean columns accept -1/0, 1/0, "true"/"false" and "yes"/"no";
// numbers stored as text are parsed. Text columns are cut at MaxBoundText
// characters as the production program binds them; Memo columns are whole.
class CardDatabase {
public:
    // Opens an existing file, not exclusive, not read-only. Fails with the
    // engine's description ("unable to open database file", "file is not a
    // database", "no such table: CTRL") when the file is missing, is not an
    // SQLite database or lacks CTRL or OBJECTS. CONTENTS is not needed: the
    // records may live in another card's database.
    static platform::Result<CardDatabase> Open(const QString& path);

    // The first CTRL row; an empty table gives no value (ok() with nullopt).
    platform::Result<std::optional<HeaderRow>> readHeader();
    // Every OBJECTS row in stored order.
    platform::Result<std::vector<ObjectRow>> readObjects();
    // No value when the database has no CARDSIZE table or it is empty.
    platform::Result<std::optional<CardSizeRow>> readCardSize();

    platform::SqliteDatabase& sql() { return m_db; }
    const QString& path() const { return m_db.path(); }

private:
    explicit CardDatabase(platform::SqliteDatabase db) : m_db(std::move(db)) {}
    platform::SqliteDatabase m_db;
};

} // namespace carddb
