/*
 * Starts the session on card "Staff" by writing LastDB to the program ini and loading the startup
 * state, then asserts that the card is started. photoObjects must be set before SetUp, because
 * that is when the card is created. addRecords inserts rows straight into the CONTENTS table
 * inside one transaction, using one prepared statement that is rebound for each row, and then
 * tells the record store that its serials changed. addNumbered and exists build on it for bulk
 * data and existence checks.
 */
#pragma once

#include "cardstore/RecordStore.h"
#include "platform/sqlite/SqliteDatabase.h"
#include "tests/workstation/SessionFixture.h"

#include <vector>

namespace testsupport {

// The session started on card "Staff" (the card date in slot 0, "Name" in
// slot 1; no photo unless asked for), with records written straight into its
// CONTENTS.
class DatabaseFixture : public SessionFixture {
protected:
    int photoObjects = 0;   // set before SetUp runs

    void SetUp() override
    {
        addCard(QStringLiteral("Staff"), photoObjects);
        writeProgramIni("[General]\nLastDB=Staff\n");
        ASSERT_TRUE(session->loadStartupState());
        ASSERT_TRUE(session->card().isStarted());
    }

    cardstore::CardState& card() { return session->card(); }

    // Date defaults to "01,02,2003" and flags to 0, so callers can give only a serial and a name.
    struct Rec {
        long long serial;
        QString name;
        QString date = QStringLiteral("01,02,2003");
        int flags = 0;
    };
    void addRecords(const std::vector<Rec>& records)
    {
        platform::SqliteDatabase& db = card().records->sql();
        platform::SqliteTransaction tx(db);
        // Every row gets the same fixed modification time; USERINFO1 takes the date (slot 0) and
        // USERINFO2 the name (slot 1).
        auto stmt = db.prepare(QStringLiteral("INSERT INTO [CONTENTS] ([QVX_SERIAL], [QVX_MODTM], [QVX_FLAGS], "
                                              "[USERINFO1], [USERINFO2]) VALUES (?, '20010101000000', ?, ?, ?)"));
        ASSERT_TRUE(stmt.ok()) << stmt.error().toStdString();
        for (const Rec& r : records) {
            stmt.value().bind(1, static_cast<double>(r.serial)).bind(2, r.flags).bind(3, r.date).bind(4, r.name);
            ASSERT_TRUE(stmt.value().step().ok());
            // The statement is reset after each step so that it can be stepped again with the next
            // row's bindings.
            ASSERT_TRUE(stmt.value().reset().ok());
        }
        ASSERT_TRUE(tx.commit().ok());
        // The rows went in without the record store, so it is told afterwards that its serials
        // changed.
        card().records->serialsChanged();
    }
    // Records 1 … n named "Person k".
    void addNumbered(int n, int first = 1)
    {
        std::vector<Rec> records;
        // Serials run from first to first+n−1; addNumbered(3, 5) gives 5, 6 and 7.
        for (int k = first; k < first + n; ++k)
            records.push_back({k, QStringLiteral("Person %1").arg(k)});
        addRecords(records);
    }
    bool exists(long long serial) { return card().records->FindRecord(serial).value().has_value(); }
};

} // namespace testsupport
