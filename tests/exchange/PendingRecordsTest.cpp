/*
 * Tests how records waiting for printing are listed into an InterfaceGrid, how the serials whose
 * status cell reads Ready are picked, and how a card is marked printed. The records come from the
 * import file and card that ExchangeFixture provides.
 */
#include "ExchangeFixture.h"

#include "exchange/PendingRecords.h"

using namespace exchange;

namespace {

class PendingRecordsTest : public ExchangeFixture {};

} // namespace

// Refresh lists the records waiting for printing with their status; Print
// badges takes only the "Ready" rows (of the selection when asked) and a
// printed card's status alone goes to 0.
TEST_F(PendingRecordsTest, ListingAndReadyRows)
{
    // Four lines give four new records with serials 1 to 4, and only a1 carries a Team value, so
    // T1 shows in column 4 of row 1.
    writeImport("\"a1\",\"x^Team^T1\"\n\"a2\"\n\"a3\"\n\"a4\"\n");
    ASSERT_EQ(poll().taken.size(), 4u);
    // Serials 1, 3 and 4 get statuses 1, 4 and 0, while serial 2 keeps the status 2 its import
    // gave it, so three records are pending and serial 4 drops out.
    ASSERT_TRUE(s.records->SetPrintStatus(1, 1).value());
    ASSERT_TRUE(s.records->SetPrintStatus(3, 4).value());
    ASSERT_TRUE(s.records->SetPrintStatus(4, 0).value());

    InterfaceGrid list{grid};
    ExchangeRecords records(s, env());
    // Column 0 holds the serial as eight digits, column 1 the status text, column 2 the date,
    // column 3 the key and column 4 the Team value, and row 4 is the summary row after the three
    // pending ones.
    ASSERT_EQ(ListPendingRecords(records, list).value(), 3);
    EXPECT_EQ(list.cell(1, 0), "00000001");
    EXPECT_EQ(list.cell(1, 1), "Ready");
    EXPECT_EQ(list.cell(1, 3), "a1");
    EXPECT_EQ(list.cell(1, 4), "T1");
    EXPECT_EQ(list.cell(1, 2), render::TodayText(1));
    EXPECT_EQ(list.cell(2, 1), "Photo required");
    EXPECT_EQ(list.cell(3, 1), "  ") << "status 4 shows two blanks";
    EXPECT_EQ(list.cell(4, 0), " ");
    EXPECT_EQ(list.cell(4, 1), "3 Found");
    EXPECT_EQ(list.cell(4, 3), "") << "the rows of an earlier listing are gone";
    EXPECT_EQ(list.rowCount(), 4);

    // ReadySerials reads the grid text, not the store, so hand edits count, and only the exact
    // text Ready is taken.
    list.setCell(2, 1, QStringLiteral("Ready"));
    list.setCell(3, 1, QStringLiteral("ready with new photo"));
    EXPECT_EQ(ReadySerials(list, {}, false), (std::vector<long long>{1, 2}));
    // With the flag true, only the selection {2, 3} is searched, which leaves serial 2; with it
    // false the selection is ignored.
    EXPECT_EQ(ReadySerials(list, {2, 3}, true), (std::vector<long long>{2}));
    EXPECT_EQ(ReadySerials(list, {2, 3}, false), (std::vector<long long>{1, 2}));

    const auto before = *s.records->FindRecord(1).value();
    // MarkPrinted changes only the flags and leaves the modified stamp as it was, so the next
    // listing counts two pending records, serials 2 and 3.
    ASSERT_TRUE(MarkPrinted(records, 1).ok());
    const auto after = *s.records->FindRecord(1).value();
    EXPECT_EQ(after.flags, 0);
    EXPECT_EQ(after.modified, before.modified);
    EXPECT_EQ(ListPendingRecords(records, list).value(), 2);
}
