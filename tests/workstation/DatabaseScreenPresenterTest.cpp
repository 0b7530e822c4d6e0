/*
 * Tests DatabaseScreenPresenter and its grid model over records written by DatabaseFixture. The
 * grid has a serial column plus one per user field, shows matches in serial order, and ends with a
 * summary row of "N match(s)" that has no serial; after reset, its only row is "New search". The
 * tests cover search by serial, text and date, the row caps, deleting after a question, keeping
 * selected rows, loading one row or starting a batch, the 1000-record selection limit, the stored
 * search column, date patterns, and the clamping of print options. Errors are observed through the
 * fixture's RecordingReporter.
 */
#include "tests/workstation/DatabaseFixture.h"

#include "workstation/BatchPrintOptions.h"
#include "workstation/DatabaseScreenPresenter.h"
#include "workstation/DateSearchPattern.h"

using testsupport::DatabaseFixture;
using workstation::DatabaseExit;
using workstation::DatabaseGridModel;
using workstation::DatabaseScreenPresenter;

namespace {

QString Cell(const DatabaseGridModel& m, int row, int column) { return m.index(row, column).data().toString(); }

class DatabaseScreen : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        presenter = std::make_unique<DatabaseScreenPresenter>(*session);
    }
    DatabaseGridModel& grid() { return presenter->model(); }
    // Collects only the match rows; the summary row sits at index matchCount and has no serial.
    std::vector<long long> shown()
    {
        std::vector<long long> serials;
        for (int row = 0; row < grid().matchCount(); ++row)
            serials.push_back(*grid().serialAt(row));
        return serials;
    }
    std::unique_ptr<DatabaseScreenPresenter> presenter;
};

TEST_F(DatabaseScreen, GridShowsSerialsDatesAndTheSummaryRow)
{
    addRecords({{42, QStringLiteral("Ada"), QStringLiteral("03,05,2001")}, {7, QStringLiteral("Bo")}});
    presenter->displayAll();
    DatabaseGridModel& m = grid();
    ASSERT_EQ(m.columnCount(), card().userFieldCount + 1);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Serial #"));
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Name"));
    ASSERT_EQ(m.rowCount(), 3);
    // 7 comes before 42 although 42 was inserted first, so rows follow the serial.
    EXPECT_EQ(Cell(m, 0, 0), QStringLiteral("00000007"));
    EXPECT_EQ(Cell(m, 1, 0), QStringLiteral("00000042"));
    EXPECT_EQ(Cell(m, 1, 1), QStringLiteral("Mar 05 2001"));
    EXPECT_EQ(Cell(m, 1, 2), QStringLiteral("Ada"));
    EXPECT_EQ(Cell(m, 2, 0), QStringLiteral(" "));
    EXPECT_EQ(Cell(m, 2, 1), QStringLiteral("2 match(s)"));
    EXPECT_FALSE(m.serialAt(2).has_value());

    presenter->reset();
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(Cell(m, 0, 1), QStringLiteral("New search"));
    EXPECT_FALSE(m.serialAt(0).has_value());
}

TEST_F(DatabaseScreen, SearchFindsBySerialOrStartOfValue)
{
    addRecords({{4, QStringLiteral("O'Neil"), QStringLiteral("03,05,2001")},
                {42, QStringLiteral("OXNeil"), QStringLiteral("03,17,2001")},
                {142, QStringLiteral("ONeil"), QStringLiteral("04,05,2001")},
                {420, QStringLiteral("Smith"), QStringLiteral("03,05,2002")},
                {421, QStringLiteral("smythe")},
                {422, QStringLiteral("Osmond")},
                {423, QStringLiteral("x'); DELETE FROM CONTENTS; --")}});
    struct Case {
        int column;
        QString text;
        std::vector<long long> expected;
    };
    const Case cases[] = {
        {0, QStringLiteral("00000042"), {42}},
        {0, QStringLiteral("42abc"), {42}},
        {0, QStringLiteral("nothing"), {}},
        {2, QStringLiteral("o'n"), {4, 42}},   // the apostrophe stands for any one character
        {2, QStringLiteral("sm"), {420, 421}},
        {2, QStringLiteral("*mo"), {422}},
        {2, QStringLiteral("x'); DELETE"), {423}},
        {1, workstation::DateSearchPattern({3, std::nullopt, 2001}), {4, 42}},
        {1, workstation::DateSearchPattern({std::nullopt, 5, std::nullopt}), {4, 142, 420}},
    };
    for (const Case& c : cases) {
        presenter->chooseSearchColumn(c.column);
        presenter->search(c.text);
        EXPECT_EQ(shown(), c.expected) << c.column << " " << c.text.toStdString();
        EXPECT_EQ(Cell(grid(), grid().matchCount(), 1),
                  QStringLiteral("%1 match(s)").arg(c.expected.size()));
    }
    // Record 423 survives its own search text, and no search raised a message.
    EXPECT_TRUE(exists(423));
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(DatabaseScreen, DisplayAllStopsAt4999RowsAndSearchAt5000)
{
    addNumbered(5001);
    presenter->displayAll();
    // With 5001 records, display-all stops at 4999 rows but a search stops at 5000, ending at
    // serial 5000.
    EXPECT_EQ(grid().matchCount(), 4999);
    EXPECT_EQ(Cell(grid(), 4999, 1), QStringLiteral("4999 match(s)"));
    presenter->chooseSearchColumn(2);
    presenter->search(QStringLiteral("person"));
    EXPECT_EQ(grid().matchCount(), 5000);
    EXPECT_EQ(shown().back(), 5000);
}

TEST_F(DatabaseScreen, DeletingThreeOfTenRowsAfterYes)
{
    addNumbered(10);
    presenter->displayAll();
    // Records 1–10 fill rows 0–9, so rows 1, 4 and 8 are serials 2, 5 and 9.
    const std::vector<int> rows{1, 4, 8};

    reporter.answer = platform::Message::Answer::No;
    presenter->deleteSelected(rows);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text, workstation::DeleteQuestionText());
    // The question defaults to No, and a No answer leaves all ten records.
    EXPECT_EQ(reporter.messages[0].defaultAnswer, platform::Message::Answer::No);
    EXPECT_EQ(grid().matchCount(), 10);
    EXPECT_TRUE(exists(2));

    reporter.answer = platform::Message::Answer::Yes;
    presenter->deleteSelected(rows);
    EXPECT_EQ(grid().matchCount(), 7);
    EXPECT_EQ(Cell(grid(), 7, 1), QStringLiteral("7 match(s)"));
    EXPECT_EQ(shown(), (std::vector<long long>{1, 3, 4, 6, 7, 8, 10}));
    for (const long long gone : {2, 5, 9})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_TRUE(exists(10));

    // The summary row and "New search" delete nothing and ask nothing.
    reporter.messages.clear();
    // After the deletion, row 7 is the summary row; after reset, row 0 is "New search"; neither
    // deletes anything or asks.
    presenter->deleteSelected({7});
    presenter->reset();
    presenter->deleteSelected({0});
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(DatabaseScreen, ShowOnlySelectedKeepsTheSelectedRows)
{
    addNumbered(6);
    presenter->displayAll();
    // Rows 5, 0 and 2 are serials 6, 1 and 3; row 6 is the summary row and is dropped, and the
    // kept rows show in serial order.
    presenter->showOnlySelected({5, 0, 6, 2});
    EXPECT_EQ(shown(), (std::vector<long long>{1, 3, 6}));
    EXPECT_EQ(Cell(grid(), 3, 1), QStringLiteral("3 match(s)"));
}

TEST_F(DatabaseScreen, LoadCardLoadsOneRowOrStartsABatch)
{
    addRecords({{5, QStringLiteral("Ada")}, {6, QStringLiteral("Bo")}, {9, QStringLiteral("Cy")}});
    presenter->displayAll();

    EXPECT_EQ(presenter->loadSelected({1}), DatabaseExit::Advanced);
    EXPECT_EQ(card().currentSerial, 6);
    EXPECT_EQ(card().fields.values[1], QStringLiteral("Bo"));
    EXPECT_FALSE(session->frameTitle().contains(QStringLiteral("[Batch mode]")));
    EXPECT_FALSE(session->entry().batch.active());

    // Rows {2, 0} load serial 5 first and queue 9, so rows are taken in grid order, not in the
    // order given.
    EXPECT_EQ(presenter->loadSelected({2, 0}), DatabaseExit::Advanced);
    EXPECT_EQ(card().currentSerial, 5);
    EXPECT_EQ(card().fields.values[1], QStringLiteral("Ada"));
    EXPECT_TRUE(session->frameTitle().contains(QStringLiteral("[Batch mode]")));
    EXPECT_TRUE(session->entry().batch.active());
    EXPECT_EQ(session->entry().batch.peek(), 9);
    EXPECT_EQ(session->entry().batch.remaining(), 1);

    // A double click loads its row and ends batch mode.
    EXPECT_EQ(presenter->loadRow(2), DatabaseExit::Advanced);
    EXPECT_EQ(card().currentSerial, 9);
    EXPECT_FALSE(session->frameTitle().contains(QStringLiteral("[Batch mode]")));
    EXPECT_EQ(presenter->loadRow(3), DatabaseExit::Stay);   // the summary row
    EXPECT_EQ(presenter->loadSelected({3}), DatabaseExit::Stay);
    EXPECT_TRUE(reporter.messages.empty()) << reporter.texts().join('|').toStdString();
}

TEST_F(DatabaseScreen, AFirstRecordThatCannotBeLoadedAbortsTheBatch)
{
    addRecords({{5, QStringLiteral("Ada")}, {6, QStringLiteral("Bo")}});
    presenter->displayAll();
    // The first record of the batch is gone, so the batch aborts with a message and leaves the
    // card empty, with serial 0 and loadedRecord −1.
    ASSERT_TRUE(card().records->DeleteRecord(5).ok());   // gone behind the grid's back
    EXPECT_EQ(presenter->loadSelected({0, 1}), DatabaseExit::Advanced);
    EXPECT_TRUE(reporter.texts().contains(QStringLiteral("Batch upload aborting.")));
    EXPECT_EQ(card().currentSerial, 0);
    EXPECT_EQ(card().loadedRecord, -1);
    EXPECT_FALSE(session->frameTitle().contains(QStringLiteral("[Batch mode]")));
}

TEST_F(DatabaseScreen, SelectionsBeyondAThousandTakeTheFirstThousand)
{
    addNumbered(1001);
    presenter->displayAll();
    std::vector<int> all;
    // Rows 0–1001 are 1002 rows: 1001 records plus the summary row at 1001.
    for (int row = 0; row <= 1001; ++row)   // the summary row included
        all.push_back(row);

    EXPECT_EQ(presenter->previewSelected(all), DatabaseExit::CardPreview);
    ASSERT_EQ(session->cardPreviewList().size(), 1000u);
    EXPECT_EQ(session->cardPreviewList().back(), 1000);
    EXPECT_EQ(reporter.texts(), QStringList{QStringLiteral("Only 1000 selected records can be upload at any one time.")});

    reporter.messages.clear();
    presenter->loadSelected(all);
    // Loading takes the same first 1000: serial 1 is loaded and 999 stay queued, with one limit
    // message.
    EXPECT_EQ(session->entry().batch.remaining(), 999);
    EXPECT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(card().currentSerial, 1);

    EXPECT_EQ(presenter->previewSelected({1001}), DatabaseExit::Stay);
}

TEST_F(DatabaseScreen, SearchInChoiceIsStoredAndTheDateOpensTheDialog)
{
    EXPECT_EQ(presenter->searchInEntries(), (QStringList{QStringLiteral("Serial #"), card().fields.captions[0],
                                                         QStringLiteral("Name")}));
    // Choosing column 2 returns false and stores 2 in the program ini, where a new presenter reads
    // it; column 1, the date, returns true; −3 returns false and falls back to column 0.
    EXPECT_FALSE(presenter->chooseSearchColumn(2));
    EXPECT_EQ(settings::ProgramSettings(tmp.home().programIni()).lastSearchColumn(), 2);
    EXPECT_EQ(DatabaseScreenPresenter(*session).searchColumn(), 2);
    EXPECT_TRUE(presenter->chooseSearchColumn(1));
    EXPECT_FALSE(presenter->chooseSearchColumn(-3));
    EXPECT_EQ(presenter->searchColumn(), 0);

    // A stored value of 9 is out of range, and a new presenter starts on column 0.
    writeProgramIni("[General]\nLastDB=Staff\nLastDbSettings=9\n");
    EXPECT_EQ(DatabaseScreenPresenter(*session).searchColumn(), 0);
}

TEST(DateSearchPattern, AnyBoxesGiveQuestionMarks)
{
    using workstation::DateChoice;
    const std::pair<DateChoice, QString> cases[] = {
        {{3, std::nullopt, 2001}, QStringLiteral("03,??,2001")},
        {{12, 31, 1980}, QStringLiteral("12,31,1980")},
        {{std::nullopt, std::nullopt, std::nullopt}, QStringLiteral("??,??,????")},
    };
    for (const auto& [choice, pattern] : cases)
        EXPECT_EQ(workstation::DateSearchPattern(choice), pattern);
}

TEST_F(DatabaseScreen, PrintOptionDefaultsAndClamping)
{
    // The fixture's ini has no PageLayout, which gives 45 and 100; with Index=3 the defaults
    // become 10 and 10000.
    EXPECT_EQ(workstation::DefaultPrintOptions(session->settings()).printTime, 45);
    EXPECT_EQ(workstation::DefaultPrintOptions(session->settings()).pauseAfter, 100);
    writeProgramIni("[General]\nLastDB=Staff\n[PageLayout]\nIndex=3\n");
    EXPECT_EQ(workstation::DefaultPrintOptions(session->settings()).printTime, 10);
    EXPECT_EQ(workstation::DefaultPrintOptions(session->settings()).pauseAfter, 10000);

    // Traced: negative times keep their size (−30 → 30, and −300 → 200 below), 0 becomes 10, and
    // anything above 200 becomes 200; a pause of zero or below becomes −1, and one above 10000
    // becomes 10000.
    const std::pair<int, int> times[] = {{-30, 30}, {0, 10}, {1, 1}, {199, 199}, {250, 200}};
    for (const auto& [typed, stored] : times)
        EXPECT_EQ(workstation::ClampPrintTime(typed), stored) << typed;
    const std::pair<int, int> pauses[] = {{0, -1}, {-5, -1}, {1, 1}, {9999, 9999}, {12000, 10000}};
    for (const auto& [typed, stored] : pauses)
        EXPECT_EQ(workstation::ClampPauseAfter(typed), stored) << typed;

    workstation::BatchPrintOptions options;
    options.printTime = -300;
    options.pauseAfter = 0;
    // Stored values pass through the same clamps, so −300 reads back as 200 and 0 reads back as
    // −1.
    ASSERT_TRUE(workstation::StorePrintOptions(session->settings(), options).ok());
    EXPECT_EQ(workstation::DefaultPrintOptions(session->settings()).printTime, 200);
    EXPECT_EQ(workstation::DefaultPrintOptions(session->settings()).pauseAfter, -1);
}

} // namespace
