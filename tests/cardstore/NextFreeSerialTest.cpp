/*
 * Tests the record store's NextFreeSerial, which returns the lowest serial at or after a start,
 * stepping by an increment, that no record holds. The fixture fills the CONTENTS table with chosen
 * serials directly through SQL and then calls serialsChanged so the store knows its serials moved
 * behind it. The cases cover gaps, the scratch serial -1, start and step below 1, a row written by
 * a second connection, and the last serial.
 */
#include "CardFixture.h"

#include "platform/sqlite/SqliteDatabase.h"

using namespace cardstore;

namespace {

class NextFreeSerialTest : public CardFixture {
protected:
    void SetUp() override
    {
        addCard(QStringLiteral("Serials"), carddb::CardBuilder());
        load(state, QStringLiteral("Serials"));
    }
    void records(std::initializer_list<long long> serials)
    {
        auto& sql = state.records->sql();
        // Every call empties the table first, so each case sees only its own serials.
        ASSERT_TRUE(sql.exec(QStringLiteral("DELETE FROM CONTENTS")).ok());
        // One prepared insert is bound, stepped and reset once per serial, so the same statement
        // can be bound again for the next serial. Serials are bound as doubles.
        auto insert = sql.prepare(QStringLiteral("INSERT INTO CONTENTS (QVX_SERIAL, USERINFO1) VALUES (?, '')"));
        ASSERT_TRUE(insert.ok());
        for (long long s : serials) {
            insert.value().bind(1, static_cast<double>(s));
            ASSERT_TRUE(insert.value().step().ok());
            ASSERT_TRUE(insert.value().reset().ok());
        }
        // Needed because the rows went in through raw SQL rather than through the store.
        state.records->serialsChanged();
    }
    CardState state;
};

} // namespace

TEST_F(NextFreeSerialTest, FillsTheFirstGapAtOrAfterStart)
{
    struct Case {
        std::initializer_list<long long> serials;
        long long start, inc, expected;
    };
    // A worked case is {1, 2, 3, 5} with start 1 and step 2. The search tries 1, 3 and 5, all of
    // them held, and answers 7 even though 4 is free. With start 100 and step 1 on {100, 102}, it
    // answers 101.
    const Case cases[] = {
        {{}, 1, 1, 1},
        {{-1}, 1, 1, 1},            // the scratch record is no record
        {{-1}, 100, 1, 100},
        {{1, 2, 3, 5}, 1, 1, 4},
        {{1, 2, 3, 5}, 1, 2, 7},
        {{100, 102}, 100, 1, 101},
        {{1, 2, 3, 4, 5}, 1, 1, 6},
        {{2, 3}, 1, 1, 1},
        {{5, 10, 15}, 5, 5, 20},
        {{1, 2, 4}, 0, 0, 3},       // start and inc below 1 count as 1
    };
    for (const Case& c : cases) {
        records(c.serials);
        const auto next = state.records->NextFreeSerial(c.start, c.inc);
        ASSERT_TRUE(next.ok()) << next.error().toStdString();
        EXPECT_EQ(next.value(), c.expected) << "start " << c.start << " inc " << c.inc;
    }
    std::vector<long long> many;
    records({});
    auto& sql = state.records->sql();
    // One recursive insert adds 150 consecutive serials. Starting at 100, the search must walk
    // past every held serial up to 150 and answer 151.
    ASSERT_TRUE(sql.exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < 150) "
                                        "INSERT INTO CONTENTS (QVX_SERIAL, USERINFO1) SELECT x, '' FROM n")).ok());
    state.records->serialsChanged();
    EXPECT_EQ(state.records->NextFreeSerial(100, 1).value(), 151);
}

TEST_F(NextFreeSerialTest, NoticesRecordsWrittenByAnotherProgram)
{
    records({1});
    EXPECT_EQ(state.records->NextFreeSerial(1, 1).value(), 2);
    // A second connection to the same card file writes serial 2 and never calls serialsChanged.
    // The answer 3 shows that the store still sees rows it did not write.
    auto other = platform::SqliteDatabase::Open(tmp.file(QStringLiteral("Cards/Serials/card.mdb")), {});
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.value().exec(QStringLiteral("INSERT INTO CONTENTS (QVX_SERIAL, USERINFO1) VALUES (2, '')")).ok());
    EXPECT_EQ(state.records->NextFreeSerial(1, 1).value(), 3);
}

TEST_F(NextFreeSerialTest, NeverPassesTheLastSerial)
{
    // With 99999998 and 99999999 taken, nothing is free at or after 99999998, so the call fails
    // with the message below. Starting at 99999997 still finds that serial. With step 10 from
    // 99999989, the next try after the held 99999999 would be 100000009, which lies past the last
    // serial.
    records({99999998, 99999999});
    const auto next = state.records->NextFreeSerial(99999998, 1);
    ASSERT_FALSE(next.ok());
    EXPECT_EQ(next.error(), QStringLiteral("Error - Cannot locate next free record"));
    EXPECT_EQ(state.records->NextFreeSerial(99999997, 1).value(), 99999997);
    records({99999989, 99999999});
    EXPECT_FALSE(state.records->NextFreeSerial(99999989, 10).ok());
}
