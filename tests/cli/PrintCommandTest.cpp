/*
 * Runs the print command against a card built by makeCard and checks how it handles failures and
 * options. A serial that cannot be read is reported and the rest is still printed. A serial range
 * clears ready statuses and a list of serials leaves them. A PDF that cannot be written fails the
 * run, and bad usage is refused. A named paper type is used without being saved as the current
 * layout. The statuses() helper reads the flags of every row straight from the card's database, so
 * the print status can be checked after each run. A separate test checks how PdfDocumentPath
 * numbers the second and later PDF documents.
 */
#include "tests/cli/PrintCliFixture.h"

#include "cardstore/DatabaseContents.h"
#include "printing/QtPrintDevice.h"

#include <QFileInfo>

namespace {

class PrintCommand : public PrintCliTest {
protected:
    std::vector<int> statuses()
    {
        // statuses() returns an empty vector when the database or its rows cannot be read, after
        // recording the failure, so the comparison in the caller fails too.
        auto records = cardstore::DatabaseContents::Open(tmp.file(QStringLiteral("Cards/Test/card.mdb")), 1);
        EXPECT_TRUE(records.ok()) << records.error().toStdString();
        std::vector<int> flags;
        if (!records)
            return flags;
        const auto rows = records.value().AllRecords();
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        if (rows)
            for (const auto& row : rows.value())
                flags.push_back(row.flags);
        return flags;
    }
};

TEST_F(PrintCommand, AnUnreadableRecordIsReportedAndTheRunGoesOn)
{
    makeCard(2);
    const auto run = print({QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--serial"), QStringLiteral("7"),
                            QStringLiteral("--serial"), QStringLiteral("2"), QStringLiteral("--pdf"), pdf(QStringLiteral("sheet.pdf")),
                            QStringLiteral("--layout"), QStringLiteral("10,15,5,5,54,86,4,2")});
    // Status 1 marks a run that went on after a failed record, unlike the status 2 of refused
    // usage.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Problem attempting to read this card."))) << run.err.toStdString();
    // Records 1 and 2 share the sheet, at positions 1 and 2.
    EXPECT_EQ(run.out, pdf(QStringLiteral("sheet.pdf")) + QLatin1Char('\n'));
    const QImage image = page(pdf(QStringLiteral("sheet.pdf")));
    // Ink above 0.95 at both corners means the first card was drawn at 10, 15 mm and the second
    // one 59 mm to its right.
    EXPECT_GT(BlockInk(image, 10, 15), 0.95);
    EXPECT_GT(BlockInk(image, 69, 15), 0.95);
    // Exactly zero ink at 10, 106 mm shows nothing was placed below the first row, so the
    // unreadable serial 7 took up no position.
    EXPECT_EQ(BlockInk(image, 10, 106), 0.0);
}

TEST_F(PrintCommand, ARangeClearsReadyStatusesAListLeavesThem)
{
    makeCard({.records = 3, .backBlock = false, .statuses = {1, 2, 4}});
    const QStringList common{QStringLiteral("--pdf"), pdf(QStringLiteral("x.pdf")), QStringLiteral("--layout"),
                             QStringLiteral("0,0,0,0,0,0,0,0")};
    const auto list = print(QStringList{QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--serial"),
                                        QStringLiteral("2")} + common);
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    // Printing the serials as a list leaves every status as it was.
    EXPECT_EQ(statuses(), (std::vector<int>{1, 2, 4}));

    // A value longer than the 255 characters read back (written by another
    // tool into a Memo column) is left whole when the status is reset.
    const QString memo(300, QLatin1Char('m'));
    {
        auto records = cardstore::DatabaseContents::Open(tmp.file(QStringLiteral("Cards/Test/card.mdb")), 1);
        ASSERT_TRUE(records.ok());
        // The long value is written with SQL directly, bypassing the card store, so the following
        // range print meets a value it did not write.
        auto set = records.value().sql().prepare(QStringLiteral("UPDATE CONTENTS SET USERINFO1 = ? WHERE QVX_SERIAL = 2"));
        ASSERT_TRUE(set.ok());
        set.value().bind(1, memo);
        ASSERT_TRUE(set.value().step().ok());
    }

    const auto range = print(QStringList{QStringLiteral("--serials"), QStringLiteral("1-3")} + common);
    ASSERT_EQ(range.status, 0) << range.err.toStdString();
    // After the range print, statuses 1 and 2 are cleared to 0 and status 4 is kept.
    EXPECT_EQ(statuses(), (std::vector<int>{0, 0, 4}));
    auto records = cardstore::DatabaseContents::Open(tmp.file(QStringLiteral("Cards/Test/card.mdb")), 1);
    ASSERT_TRUE(records.ok());
    auto stored = records.value().sql().prepare(QStringLiteral("SELECT USERINFO1 FROM CONTENTS WHERE QVX_SERIAL = 2"));
    ASSERT_TRUE(stored.ok());
    ASSERT_TRUE(stored.value().step().ok());
    // The full 300 characters survive, so resetting the status did not rewrite USERINFO1 with a
    // shortened value.
    EXPECT_EQ(stored.value().value(0).toString(), memo);
}

TEST_F(PrintCommand, ADocumentThatCannotBeWrittenFailsTheRun)
{
    makeCard(2);
    // The directory does not exist, so writing the document fails.
    const QString target = pdf(QStringLiteral("missing/dir/x.pdf"));
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-2"), QStringLiteral("--pdf"), target});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Problem attempting to print this card."))) << run.err.toStdString();
    // Standard output stays empty because no document was finished.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    // No ".part" file is left next to the target either.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
}

TEST_F(PrintCommand, BadUsageIsRefused)
{
    makeCard(1);
    const QString out = pdf(QStringLiteral("x.pdf"));
    // Every case is a usage error: two kinds of serial option mixed, a descending range, neither
    // or both of --pdf and --printer, an unaccepted mode, a layout of three numbers, an unknown
    // paper and an out-of-range start position.
    const QStringList cases[] = {
        {QStringLiteral("--pdf"), out},                                                     // no serials
        {QStringLiteral("--serials"), QStringLiteral("1-2"), QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--pdf"), out},
        {QStringLiteral("--serials"), QStringLiteral("5-3"), QStringLiteral("--pdf"), out},
        {QStringLiteral("--serial"), QStringLiteral("1")},                                  // no printer
        {QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--pdf"), out, QStringLiteral("--printer"), QStringLiteral("Q")},
        {QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--pdf"), out, QStringLiteral("--mode"), QStringLiteral("2")},
        {QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--pdf"), out, QStringLiteral("--layout"), QStringLiteral("1,2,3")},
        {QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--pdf"), out, QStringLiteral("--paper"), QStringLiteral("Nope")},
        {QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--pdf"), out, QStringLiteral("--layout"),
         QStringLiteral("10,15,5,5,54,86,4,2"), QStringLiteral("--start-position"), QStringLiteral("9")},
    };
    for (const QStringList& args : cases) {
        const auto run = print(args);
        EXPECT_EQ(run.status, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
    // The file is checked after all cases, so any refused run that still wrote the PDF makes this
    // fail.
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(PrintCommand, APaperTypeIsReadWithoutChangingTheLayoutInForce)
{
    makeCard(2);
    // The layout is stored under "Lumo-8" and requested below as "lumo-8", so the paper name is
    // matched without regard to case.
    setIni(QStringLiteral("PageLayout"), QStringLiteral("Lumo-8"), QStringLiteral("10,15,5,5,54,86,4,2"));
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-2"), QStringLiteral("--pdf"), pdf(QStringLiteral("lumo.pdf")),
                            QStringLiteral("--paper"), QStringLiteral("lumo-8")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QImage image = page(pdf(QStringLiteral("lumo.pdf")));
    EXPECT_GT(BlockInk(image, 10, 15), 0.95);
    EXPECT_GT(BlockInk(image, 69, 15), 0.95);
    // The paper's layout was used for this run only; no CurrentLayout key was written to the
    // program's ini file.
    EXPECT_FALSE(platform::ProfileFile(tmp.home().programIni()).hasKey(QStringLiteral("PageLayout"), QStringLiteral("CurrentLayout")));
}

TEST(PdfDocumentPath, NumbersFollowingDocumentsBeforeTheExtension)
{
    const struct {
        const char* first;
        int number;
        const char* path;
    } cases[] = {
        {"/o/out.pdf", 1, "/o/out.pdf"},
        {"/o/out.pdf", 2, "/o/out-2.pdf"},
        {"/o/out.x.pdf", 12, "/o/out.x-12.pdf"},
        {"/o.d/out", 3, "/o.d/out-3"},
    };
    // Number 1 keeps the path unchanged. Higher numbers insert "-N" before the last extension
    // only. A dot in a directory name is not taken as an extension, so "/o.d/out" becomes
    // "/o.d/out-3".
    for (const auto& c : cases)
        EXPECT_EQ(printing::QtPrintDevice::PdfDocumentPath(QString::fromLatin1(c.first), c.number), QString::fromLatin1(c.path));
}

} // namespace
