/*
 * Tests reading worksheets from .xls, .xlsx and .csv fixtures, turning numbers and date serials
 * into text, and mapping headings to card captions. It also tests importing rows as new records
 * and the import and interface command-line verbs. The fixture's import helper loads the Staff
 * card when needed, reads one sheet, builds its preview and imports it into the card in s with the
 * given options.
 */
#include "ExchangeFixture.h"

#include "exchange/SpreadsheetImport.h"
#include "exchange/Worksheet.h"
#include "cardstore/RecordFiles.h"
#include "render/formats/DateText.h"
#include "tests/cli/CliRun.h"

using namespace exchange;

namespace {

// VELK_FIXTURES is a string literal macro naming the fixture directory, and the file name is
// appended after a slash.
QString Fixture(const char* name) { return QStringLiteral(VELK_FIXTURES "/") + QLatin1String(name); }

class SpreadsheetTest : public ExchangeFixture {
protected:
    // The Staff card is loaded only when none is started, so several imports in one test add to
    // the same store and their serials continue.
    SpreadsheetReport import(const char* file, int sheet, SpreadsheetOptions options = {})
    {
        if (!s.isStarted())
            load(s, QStringLiteral("Staff"));
        auto worksheet = ReadWorksheet(Fixture(file), sheet);
        EXPECT_TRUE(worksheet.ok()) << worksheet.error().toStdString();
        ExchangeRecords records(s, env());
        return ImportSpreadsheetRows(records, MakePreview(worksheet.value()), options);
    }
};

} // namespace

// The three readers give the same cells for the same worksheet.
TEST(WorksheetTest, ReadersAgree)
{
    // These are rows 1 to 4 as every reader must give them, with row 3 empty; the sheet has six
    // rows in all.
    const QList<QStringList> expected{
        {"Staff No", "Name+", "Team", "Note"},
        {"1234", QStringLiteral("Zo\u00eb Ann"), "Blue", "with, comma"},
        {},
        {"1234", "12.5", "2024-02-29", "x"},
    };
    for (const char* file : {"staff.xls", "staff.xlsx", "staff.csv"}) {
        SCOPED_TRACE(file);
        // A CSV file counts as one worksheet, and each workbook fixture has two.
        EXPECT_EQ(CountWorksheets(Fixture(file)).value(), QByteArray(file).endsWith("csv") ? 1 : 2);
        auto sheet = ReadWorksheet(Fixture(file), 0);
        ASSERT_TRUE(sheet.ok()) << sheet.error().toStdString();
        ASSERT_EQ(sheet.value().rows.size(), 6u);
        for (int r = 0; r < expected.size(); ++r)
            EXPECT_EQ(sheet.value().rows[r], expected[r]) << "row " << r + 1;
        // Row 5 holds a 300-character value, which the import later refuses as longer than 255
        // characters.
        EXPECT_EQ(sheet.value().rows[4][1].size(), 300);
    }
    // The second sheets differ by format: the .xlsx one has Eve in row 2, and the .xls one has a
    // lowercase staff no heading and a Dept column.
    EXPECT_EQ(ReadWorksheet(Fixture("staff.xlsx"), 1).value().rows[1], (QStringList{"9", "Eve", "Sales"}));
    EXPECT_EQ(ReadWorksheet(Fixture("staff.xls"), 1).value().rows[0], (QStringList{"staff no", "Name", "Dept"}));

    // In inline.xlsx an empty middle cell is read as an empty string, and another cell reads as
    // the text TRUE.
    auto inlined = ReadWorksheet(Fixture("inline.xlsx"), 0);
    ASSERT_TRUE(inlined.ok()) << inlined.error().toStdString();
    ASSERT_EQ(inlined.value().rows.size(), 3u);
    EXPECT_EQ(inlined.value().rows[0], (QStringList{"Staff No", "", "Team"}));
    EXPECT_EQ(inlined.value().rows[2], (QStringList{"2", "", "TRUE"}));
    // Index 2 is past the last sheet of a two-sheet workbook, so the read fails.
    EXPECT_FALSE(ReadWorksheet(Fixture("staff.xlsx"), 2).ok());
}

TEST(WorksheetTest, NumbersDatesAndBadFiles)
{
    // Whole numbers lose their decimal part. Date serials such as 45351 give 2024-02-29, and a
    // fraction of .75 gives 18:00:00. The two flags choose whether the date part and the time part
    // are written.
    EXPECT_EQ(NumberText(1234.0), "1234");
    EXPECT_EQ(NumberText(-0.25), "-0.25");
    EXPECT_EQ(DateSerialText(45351, true, false), "2024-02-29");
    EXPECT_EQ(DateSerialText(45351.75, true, true), "2024-02-29 18:00:00");
    EXPECT_EQ(DateSerialText(0.5, false, true), "12:00:00");

    // Each file has a worksheet extension but content the reader cannot parse, such as the CSV
    // with a quote that is never closed, and every read must fail.
    testsupport::TempHome tmp;
    tmp.write(QStringLiteral("notes.xls"), "just text");
    tmp.write(QStringLiteral("open.csv"), "a,\"b\n");
    tmp.write(QStringLiteral("broken.xlsx"), "PK\x03\x04 and nothing");
    for (const char* name : {"notes.xls", "open.csv", "broken.xlsx"})
        EXPECT_FALSE(ReadWorksheet(tmp.file(QLatin1String(name)), 0).ok()) << name;
}

TEST(WorksheetTest, PreviewColumnsAndMap)
{
    // Preview columns are lettered like spreadsheet columns: 0 is A, 26 is AA and PreviewColumns -
    // 1 is BM, which makes 65 columns.
    EXPECT_EQ(PreviewColumnName(0), "A");
    EXPECT_EQ(PreviewColumnName(26), "AA");
    EXPECT_EQ(PreviewColumnName(PreviewColumns - 1), "BM");
    const QStringList captions{"Date", "Staff No", "Name+", "Name"};
    // ColumnMap gives, for each caption, the index of the first heading that matches it without
    // regard to case, or -1 if none does. A heading with a plus feeds only the caption with the
    // plus, while a bare heading feeds both.
    const ColumnMap plus = MapColumns({"x", "STAFF NO", "Name+", "Name+"}, captions);
    EXPECT_EQ(plus[1], 1);
    EXPECT_EQ(plus[2], 2) << "the first matching column";
    EXPECT_EQ(plus[3], -1) << "a heading Name+ does not feed Name";
    const ColumnMap bare = MapColumns({"name"}, captions);
    EXPECT_EQ(bare[2], 0);
    EXPECT_EQ(bare[3], 0);
    EXPECT_EQ(bare[0], -1);
}

// Rows become new records with today's date and the placeholder photo; an
// empty row uses no serial; a row that cannot be written is reported with
// its row number; importing again makes every card again.
TEST_F(SpreadsheetTest, RowsBecomeNewRecords)
{
    // A small green JPEG serves as the placeholder photo stored for new records.
    QImage dummy(16, 16, QImage::Format_RGB888);
    dummy.fill(Qt::green);
    ASSERT_TRUE(dummy.save(tmp.file(QStringLiteral("dummy.jpg"))));
    load(s, QStringLiteral("Staff"));
    SpreadsheetOptions options;
    options.placeholderPhoto = tmp.file(QStringLiteral("dummy.jpg"));
    int progressed = 0;
    options.progress = [&](int row) { progressed = row; };
    // This value on the card in hand is checked after the import to show that the import puts it
    // back.
    s.fields.values[2] = QStringLiteral("in hand");

    // On sheet 0 of staff.xlsx the last progress call passes 5. The empty row 3 is skipped without
    // using a serial, and row 5 fails on its long value. That leaves three records, the last from
    // sheet row 6 with serial 3.
    const SpreadsheetReport first = import("staff.xlsx", 0, options);
    EXPECT_EQ(progressed, 5);
    EXPECT_EQ(first.skipped, 1);
    ASSERT_EQ(first.failures, QStringList{QStringLiteral("Row 5: the value for Name+ is longer than 255 characters")});
    ASSERT_EQ(first.records.size(), 3u);
    EXPECT_EQ(first.records[2].serial, 3);
    EXPECT_EQ(first.records[2].sheetRow, 6);
    EXPECT_EQ(s.fields.values[2], "in hand") << "the card in hand is restored";

    const auto rows = s.records->AllRecords().value();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(value(rows[0], NamePlusCol), QStringLiteral("Zo\u00eb Ann"));
    EXPECT_EQ(value(rows[0], NameCol), "") << "a heading Name+ does not feed Name";
    EXPECT_EQ(value(rows[0], TeamCol), "Blue");
    EXPECT_EQ(value(rows[0], NoteCol), "with, comma");
    // The Date column gets today's date converted from display form to stored form, and the new
    // records get status 0.
    EXPECT_EQ(value(rows[0], DateCol), render::DisplayToStored(render::TodayText(1), 1));
    EXPECT_EQ(rows[0].flags, 0);
    // The placeholder must exist as the .JPG record file; createDirectories false builds the path
    // without making any folder.
    EXPECT_TRUE(QFile::exists(cardstore::RecordFilePath(s, s, cardstore::CardRegistry(tmp.home()), 1, 3, QStringLiteral(".JPG"),
                                                        {.createDirectories = false})
                                  .path));

    // Importing the same rows again, from the CSV, makes new records from serial 4 onward, so the
    // store holds six.
    const SpreadsheetReport again = import("staff.csv", 0, options);
    ASSERT_EQ(again.records.size(), 3u);
    EXPECT_EQ(again.records[0].serial, 4);
    EXPECT_EQ(s.records->AllRecords().value().size(), 6u);

    // Sheet 2 of the .xls has a bare Name heading, which fills both Name+ and Name.
    const SpreadsheetReport named = import("staff.xls", 1, options);
    ASSERT_EQ(named.records.size(), 1u);
    const auto eve = s.records->FindRecord(named.records[0].serial).value();
    ASSERT_TRUE(eve);
    EXPECT_EQ(value(*eve, NamePlusCol), "Eve") << "a heading Name feeds Name+";
    EXPECT_EQ(value(*eve, NameCol), "Eve");
}

TEST_F(SpreadsheetTest, SerialsFromTheTypedStartAndIncrement)
{
    load(s, QStringLiteral("Staff"));
    // A record saved at serial 105 sits inside the range the import will walk.
    s.currentSerial = 105;
    s.loadedRecord = -1;
    ASSERT_TRUE(cardstore::SaveRecord(s, env()).ok());
    SpreadsheetOptions options;
    // With start 100 and step 5, 100 is free and 105 is taken, so the second row goes to 110 and
    // the third to 115.
    options.start = 100;
    options.inc = 5;
    const SpreadsheetReport report = import("staff.csv", 0, options);
    ASSERT_EQ(report.records.size(), 3u);
    EXPECT_EQ(report.records[0].serial, 100);
    EXPECT_EQ(report.records[1].serial, 110);
    EXPECT_EQ(report.records[2].serial, 115);

    // A dry run reports the serials it would use, 120 to 130, but the store keeps its four
    // records.
    options.dryRun = true;
    const SpreadsheetReport dry = import("staff.csv", 0, options);
    ASSERT_EQ(dry.records.size(), 3u);
    EXPECT_EQ(dry.records[0].serial, 120);
    EXPECT_EQ(dry.records[2].serial, 130);
    EXPECT_EQ(s.records->AllRecords().value().size(), 4u) << "a dry run writes nothing";
}

TEST_F(SpreadsheetTest, CommandLine)
{
    // A dry run over the .xls prints one tab-separated line per row it could import and reports
    // row 5 on stderr with status 1. next-serial still answers 1 afterwards.
    const auto dry = testsupport::Cli(tmp, {"import", "Staff", Fixture("staff.xls"), "--dry-run"});
    EXPECT_EQ(dry.status, 1) << dry.err.toStdString();   // row 5 cannot be written
    EXPECT_TRUE(dry.err.contains(QStringLiteral("Row 5: ")));
    const QStringList lines = dry.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("00000001\t"))) << lines[0].toStdString();
    // Tabs separate every card field, so fields no heading fills show as empty text between tabs.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\t1234\tBlue\t\tZo\u00eb Ann\t\twith, comma"))) << lines[0].toStdString();
    EXPECT_EQ(testsupport::Cli(tmp, {"next-serial", "Staff"}).out.trimmed(), "1");

    // --sheet counts from 1, so 2 is the second sheet and 3 does not exist, giving status 1. --inc
    // 0 is refused with status 2 instead.
    const auto written = testsupport::Cli(tmp, {"import", "Staff", Fixture("staff.xlsx"), "--sheet", "2", "--start", "50"});
    EXPECT_EQ(written.status, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.startsWith(QStringLiteral("00000050\t"))) << written.out.toStdString();
    EXPECT_TRUE(written.err.contains(SpreadsheetCompleteText()));
    EXPECT_EQ(testsupport::Cli(tmp, {"import", "Staff", Fixture("staff.xlsx"), "--sheet", "3"}).status, 1);
    EXPECT_EQ(testsupport::Cli(tmp, {"import", "Staff", Fixture("staff.xlsx"), "--inc", "0"}).status, 2);

    // The interface verb polls the import file and prints the serial, status text and key of each
    // line it takes; both keys are new, so both show Photo required.
    writeImport("\"1234\",\"x^Team^Blue\"\n\"50\",\"x^Team^Red\"\n");
    const auto polled = testsupport::Cli(tmp, {"interface", "Staff"});
    EXPECT_EQ(polled.status, 0) << polled.err.toStdString();
    EXPECT_EQ(polled.out, "00000001\tPhoto required\t1234\n00000002\tPhoto required\t50\n");
    // A KeyID that names no field makes the verb fail with status 1 and name that KeyID in the
    // error, and an inactive interface also gives status 1.
    setInterface({.keyId = QStringLiteral("Badge")});
    writeImport("\"1\"\n");
    const auto noKey = testsupport::Cli(tmp, {"interface", "Staff"});
    EXPECT_EQ(noKey.status, 1);
    EXPECT_TRUE(noKey.err.contains(QStringLiteral("KeyID \"Badge\""))) << noKey.err.toStdString();
    setInterface({.active = 0});
    EXPECT_EQ(testsupport::Cli(tmp, {"interface", "Staff"}).status, 1);
}
