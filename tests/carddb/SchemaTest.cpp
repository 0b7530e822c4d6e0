/*
 * Tests the schema helpers: MmToThou's truncation and clamping, the case-insensitive lookup of
 * database kinds by name, and the column types that CreateTableSql declares. The last test does
 * not use the storage code. It creates each table on an in-memory RawSqlite connection and stores
 * a quoted '007' in one column at a time to see what SQLite keeps.
 */
#include "carddb/Schema.h"

#include "tests/carddb/RawSqlite.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using carddb::ColumnType;

TEST(Schema, MmToThouTruncatesTowardZero)
{
    const struct {
        double mm;
        int thou;
    } cases[] = {
        {0, 0}, {85.6, 3370}, {54, 2125}, {0.02, 0}, {-1.5, -59}, {1e12, std::numeric_limits<int>::max()},
    };
    // 85.6 mm is 3370.08 thou, so 3370, and 54 mm is 2125.98, so 2125. -1.5 mm is -59.06, which
    // goes to -59 and not -60. 1e12 clamps to the int maximum.
    for (const auto& c : cases)
        EXPECT_EQ(carddb::MmToThou(c.mm), c.thou) << c.mm;
}

TEST(Schema, KindNamesMatchWithoutRegardToCase)
{
    EXPECT_EQ(carddb::KindFromName(QStringLiteral("access97")), carddb::DatabaseKind::Access97);
    EXPECT_EQ(carddb::KindFromName(QStringLiteral("FOXPRO2.5")), carddb::DatabaseKind::Foxpro25);
    // 'Access' alone names no kind, so the match is on the whole name, apart from case.
    EXPECT_EQ(carddb::KindFromName(QStringLiteral("Access")), std::nullopt);
    for (const auto& info : carddb::DatabaseKinds())
        EXPECT_EQ(carddb::KindInfo(info.kind).name, info.name);
}

// Every Text and Memo column keeps digits as written; Double columns take
// numbers. Checked on tables made from CreateTableSql by a plain connection.
TEST(Schema, DeclaredTypesKeepTextAsText)
{
    carddbtest::RawSqlite raw(QStringLiteral(":memory:"));
    const std::vector<carddb::TableDef> tables = {
        carddb::CtrlTable(), carddb::ObjectsTable(), carddb::CardSizeTable(),
        carddb::ContentsTable(2, carddb::DatabaseKind::Access97),
        carddb::ContentsTable(2, carddb::DatabaseKind::Access11),
    };
    int n = 0;
    for (auto table : tables) {
        // Numbering the names keeps the two ContentsTable variants from colliding in the one
        // database.
        table.name += QString::number(++n);
        ASSERT_EQ(raw.exec(carddb::CreateTableSql(table).toUtf8()), QString());
        for (const auto& column : table.columns) {
            SCOPED_TRACE((table.name + QLatin1Char('.') + column.name).toStdString());
            const QByteArray where = ("[" + table.name + "]").toUtf8();
            const QByteArray col = ("[" + column.name + "]").toUtf8();
            // The table is emptied before each insert so that scalar reads this column's row and
            // not an earlier one.
            ASSERT_EQ(raw.exec("DELETE FROM " + where + "; INSERT INTO " + where + " (" + col + ") VALUES ('007')"),
                      QString());
            const QString stored = raw.scalar("SELECT typeof(" + col + ") || ' ' || " + col + " FROM " + where);
            const bool text = column.type == ColumnType::Text || column.type == ColumnType::Memo;
            // typeof shows what was stored: text columns keep '007', Double gives the real 7.0,
            // and every other type is expected to give the integer 7.
            EXPECT_EQ(stored, text ? "text 007" : column.type == ColumnType::Double ? "real 7.0" : "integer 7");
        }
    }
}

} // namespace
