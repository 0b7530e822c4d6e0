/*
 * Tests parsing of import lines and the poll that turns each line into a new or updated record,
 * keyed by the KeyID field. It covers the status each line leaves, the grid rows each poll writes,
 * photo pickup and the refusal of malformed lines. It also covers the retry question while another
 * process holds the file lock, and the skipping of lines an interrupted poll had already
 * committed.
 */
#include "ExchangeFixture.h"

#include "exchange/ExchangeRecords.h"
#include "exchange/ImportFile.h"
#include "exchange/ImportLine.h"
#include "cardstore/RecordFiles.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

using namespace exchange;

namespace {

class UniversalInterfaceTest : public ExchangeFixture {};

// Builds one import line: the key in quotes, then each entry as a quoted x^caption^value field
// after a comma, ending in CR LF.
QByteArray Line(const QByteArray& key, const QList<QByteArray>& entries = {})
{
    QByteArray line = '"' + key + '"';
    for (const QByteArray& e : entries)
        line += ",\"x^" + e + '"';
    return line + "\r\n";
}

} // namespace

TEST(ImportLineTest, FieldsCaptionsAndRefusals)
{
    // A field splits at its first two carets into prefix, caption and value, so the value may hold
    // more carets and spaces. The prefix is not checked, and a CR after the last quote is
    // accepted.
    auto ok = ParseImportLine("\"1234\",\"x^Team^Blue\",\"pre^Dept^Sales ^ East\"\r");
    ASSERT_TRUE(ok.ok()) << ok.error().toStdString();
    EXPECT_EQ(ok.value().key, "1234");
    ASSERT_EQ(ok.value().entries.size(), 2u);
    EXPECT_EQ(ok.value().entries[1].caption, "Dept");
    EXPECT_EQ(ok.value().entries[1].value, "Sales ^ East");
    // Bytes are read as UTF-8 when they form valid UTF-8 and otherwise as Latin-1, so both
    // spellings give the same key.
    EXPECT_EQ(ParseImportLine("\"K\xc3\xa9\"").value().key, QStringLiteral("K\u00e9"));   // UTF-8
    EXPECT_EQ(ParseImportLine("\"K\xe9\"").value().key, QStringLiteral("K\u00e9"));       // else Latin-1

    // Each of these is refused: an empty line, an unquoted key, a field with only one caret, an
    // unclosed key, an unclosed field, a space before the comma, and fields with no comma between
    // them.
    const char* refused[] = {"", "1234,\"x^a^b\"", "\"1234\",\"Team^Blue\"", "\"1234", "\"1234\",\"x^a^b",
                             "\"1234\" ,\"x^a^b\"", "\"1234\"\"x^a^b\""};
    for (const char* line : refused)
        EXPECT_FALSE(ParseImportLine(line).ok()) << line;
    // Counting its quotes, a 2,499-byte line passes and a 2,500-byte line is refused as longer.
    EXPECT_TRUE(ParseImportLine('"' + QByteArray(2498, 'k') + '"').error().contains(QStringLiteral("longer")));
    EXPECT_TRUE(ParseImportLine('"' + QByteArray(2497, 'k') + '"').ok());
    // A 100-character caption is refused.
    EXPECT_FALSE(ParseImportLine("\"1\",\"x^" + QByteArray(100, 'c') + "^v\"").ok());

    // The first argument matches without regard to case, and a caption without a plus also matches
    // one with a plus. A caption with a plus does not match one without, and a shorter prefix
    // never matches.
    EXPECT_TRUE(CaptionMatches(QStringLiteral("name"), QStringLiteral("Name+")));
    EXPECT_TRUE(CaptionMatches(QStringLiteral("NAME"), QStringLiteral("Name")));
    EXPECT_FALSE(CaptionMatches(QStringLiteral("Name+"), QStringLiteral("Name")));
    EXPECT_FALSE(CaptionMatches(QStringLiteral("Nam"), QStringLiteral("Name+")));
}

// The key slot is found by KeyID in any case; a new key gets status 2 even
// with values, a changed visible value 1, a changed invisible one nothing;
// each poll's rows go below the last poll's, over its "Found" row.
TEST_F(UniversalInterfaceTest, LinesCreateAndUpdateRecordsByKey)
{
    // Key 1234 is new, so its record gets status 2 even with values. The file is deleted once
    // everything is taken, and the grid gets row 1 plus a 1 Found row.
    writeImport(Line("1234", {"Team^Blue", "Dept^Sales"}));
    PollResult first = poll();
    ASSERT_EQ(first.outcome, PollResult::Outcome::Done) << reporter.texts().join('|').toStdString();
    ASSERT_EQ(first.taken.size(), 1u);
    auto row = byKey(QStringLiteral("1234"));
    ASSERT_TRUE(row);
    EXPECT_EQ(value(*row, TeamCol), "Blue");
    EXPECT_EQ(value(*row, DeptCol), "Sales");
    EXPECT_EQ(row->flags, 2);
    EXPECT_FALSE(QFile::exists(importPath()));
    EXPECT_EQ(grid.cell(1, 0), "00000001");
    EXPECT_EQ(grid.cell(1, 1), "Photo required");
    EXPECT_EQ(grid.cell(1, 3), "1234");
    EXPECT_EQ(grid.cell(1, 4), "Blue");
    EXPECT_EQ(grid.cell(2, 1), "1 Found");

    // Status 0 is set first so that each of the next lines shows the status it leaves.
    ASSERT_TRUE(s.records->SetPrintStatus(1, 0).value());
    // For the same key, a change to the unshown Note leaves status 0, and setting Team to its
    // current Blue also leaves 0, but Team Red sets status 1.
    writeImport(Line("1234", {"Note^hidden"}) + Line("1234", {"Team^Blue"}) + Line("1234", {"Team^Red"}));
    PollResult second = poll();
    ASSERT_EQ(second.taken.size(), 3u);
    EXPECT_EQ(second.taken[0].status, 0);
    EXPECT_EQ(second.taken[1].status, 0);   // the same value again
    EXPECT_EQ(second.taken[2].status, 1);
    // The second poll's rows start at row 2, over the old summary row, and the new summary counts
    // all four rows so far.
    EXPECT_EQ(grid.cell(2, 1), "Reprint not needed");
    EXPECT_EQ(grid.cell(4, 1), "Ready");
    EXPECT_EQ(grid.cell(5, 1), "4 Found");
    EXPECT_EQ(grid.rowCount(), 5);
    row = byKey(QStringLiteral("1234"));
    EXPECT_EQ(row->serial, 1);
    EXPECT_EQ(value(*row, TeamCol), "Red");
    EXPECT_EQ(value(*row, DeptCol), "Sales") << "values the line does not name are kept";
    EXPECT_EQ(value(*row, NoteCol), "hidden");
}

TEST_F(UniversalInterfaceTest, CaptionsWithAPlusAndShortKeys)
{
    // The caption name fills both Name+ and Name, Name+ fills only Name+, and the third line with
    // key 7 finds the record the first line made.
    writeImport(Line("7", {"name^Ann"}) + Line("8", {"Name+^Bob"}) + Line("7", {"Team^A"}));
    ASSERT_EQ(poll().taken.size(), 3u);
    auto seven = byKey(QStringLiteral("7"));
    ASSERT_TRUE(seven);
    EXPECT_EQ(value(*seven, NamePlusCol), "Ann");
    EXPECT_EQ(value(*seven, NameCol), "Ann");
    EXPECT_EQ(value(*seven, TeamCol), "A") << "key 7, searched as \"7 \", found its record again";
    auto eight = byKey(QStringLiteral("8"));
    EXPECT_EQ(value(*eight, NamePlusCol), "Bob");
    EXPECT_EQ(value(*eight, NameCol), "");
    EXPECT_EQ(s.records->AllRecords().value().size(), 2u);
}

TEST_F(UniversalInterfaceTest, WildcardKeysNeverTouchAnotherRecord)
{
    writeImport(Line("Smith", {"Team^Blue"}));
    poll();
    // Each key holds a character that is a wildcard in SQL LIKE or glob matching. Each must make a
    // record of its own with status 2 and leave Smith's Team as Blue.
    writeImport(Line("%", {"Team^X"}) + Line("Smith%", {"Team^X"}) + Line("_mith", {"Team^X"}) +
                Line("Smit?", {"Team^X"}) + Line("Smit*", {"Team^X"}) + Line("S[m]ith", {"Team^X"}));
    const PollResult result = poll();
    ASSERT_EQ(result.taken.size(), 6u);
    for (const TakenRecord& r : result.taken)
        EXPECT_EQ(r.status, 2) << r.key.toStdString() << " made a record of its own";
    EXPECT_EQ(value(*byKey(QStringLiteral("Smith")), TeamCol), "Blue");
}

TEST_F(UniversalInterfaceTest, IncomingPhotoIsStoredThenDeleted)
{
    // With photoImport set to 1, the poll looks in the unidata folder for a photo named after the
    // key plus a, here 1234a.
    setInterface({.photoImport = 1});
    QImage face(60, 80, QImage::Format_RGB888);
    face.fill(Qt::red);
    ASSERT_TRUE(face.save(unidata() + QStringLiteral("/1234a.jpg")));
    ASSERT_TRUE(face.save(unidata() + QStringLiteral("/1234a.png")));   // .jpg is tried first
    writeImport(Line("1234", {"Team^Blue"}) + Line("5678", {"Team^Green"}));
    const PollResult result = poll();
    ASSERT_EQ(result.taken.size(), 2u);
    // The key with a photo gets status 4 and ready with new photo, and only the .jpg file is taken
    // and deleted while the .png stays. The key without a photo keeps status 2.
    EXPECT_EQ(result.taken[0].status, 4);
    EXPECT_EQ(grid.cell(1, 1), "ready with new photo");
    EXPECT_EQ(result.taken[1].status, 2);
    EXPECT_FALSE(QFile::exists(unidata() + QStringLiteral("/1234a.jpg")));
    EXPECT_TRUE(QFile::exists(unidata() + QStringLiteral("/1234a.png")));
    // The stored photo is read back from the record's .JPG path, and its centre pixel must still
    // be strongly red.
    const QString stored = cardstore::RecordFilePath(s, s, cardstore::CardRegistry(tmp.home()), 1, 1, QStringLiteral(".JPG"),
                                                     {.createDirectories = false})
                               .path;
    const QImage back(stored);
    ASSERT_FALSE(back.isNull()) << stored.toStdString();
    EXPECT_GT(qRed(back.pixel(30, 40)), 200);
}

// A key that could name a file elsewhere takes no photo; its line is still
// taken and the reason reported.
TEST_F(UniversalInterfaceTest, KeysThatAreNoFileNameTakeNoPhoto)
{
    setInterface({.photoImport = 1});
    QImage face(20, 20, QImage::Format_RGB888);
    face.fill(Qt::blue);
    // xa.jpg sits beside the unidata folder and ya.jpg in a subfolder of it, so the keys ../x and
    // sub/y would reach them if used as file names.
    ASSERT_TRUE(face.save(tmp.dir() + QStringLiteral("/xa.jpg")));
    QDir().mkpath(unidata() + QStringLiteral("/sub"));
    ASSERT_TRUE(face.save(unidata() + QStringLiteral("/sub/ya.jpg")));
    // The keys contain a parent step, a slash, a backslash or a colon. Each line is still taken as
    // a new record and both photos stay. Each key gives one problem, and all four go into a single
    // message.
    writeImport(Line("../x") + Line("sub/y") + Line("sub\\y") + Line("a:b"));
    const PollResult result = poll();
    ASSERT_EQ(result.taken.size(), 4u);
    for (const TakenRecord& r : result.taken)
        EXPECT_EQ(r.status, 2) << r.key.toStdString();
    EXPECT_TRUE(QFile::exists(tmp.dir() + QStringLiteral("/xa.jpg")));
    EXPECT_TRUE(QFile::exists(unidata() + QStringLiteral("/sub/ya.jpg")));
    ASSERT_EQ(result.problems.size(), 4);
    EXPECT_TRUE(result.problems[0].startsWith(QStringLiteral("Line 1: no photo taken: the key \"../x\"")));
    EXPECT_EQ(reporter.messages.size(), 1u) << "one message for the poll";
}

// Lines without a defined meaning are refused whole, reported with their line
// number and never taken again; the lines around them are taken.
TEST_F(UniversalInterfaceTest, MalformedLinesAreRefusedOnce)
{
    const QByteArray bad[] = {"\n", "1234,\"x^Team^A\"\n", "\"1234\",\"Team^A\"\n", "\"1234\n",
                              '"' + QByteArray(2600, 'k') + "\"\n", "\"1234\",\"x^Team^" + QByteArray(300, 'v') + "\"\n"};
    QByteArray text;
    for (const QByteArray& line : bad)
        text += line + Line("ok" + QByteArray::number(text.count('\n')));
    // The last line has no line feed but is still taken, which makes seven taken lines against six
    // problems.
    writeImport(text + "\"last\"");   // no line feed at the end
    const PollResult result = poll();
    EXPECT_EQ(result.taken.size(), std::size(bad) + 1);
    ASSERT_EQ(result.problems.size(), static_cast<qsizetype>(std::size(bad)));
    for (int i = 0; i < result.problems.size(); ++i)
        EXPECT_TRUE(result.problems[i].startsWith(QStringLiteral("Line %1: not taken").arg(1 + 2 * i)))
            << result.problems[i].toStdString();
    EXPECT_FALSE(QFile::exists(importPath()));
    EXPECT_EQ(s.records->AllRecords().value().size(), std::size(bad) + 1);
    // The refused lines went with the deleted file, so a second poll takes nothing.
    EXPECT_TRUE(poll().taken.empty());
}

TEST_F(UniversalInterfaceTest, NothingToTakeOrNoKeySlot)
{
    writeImport("");
    EXPECT_TRUE(poll().taken.empty());
    EXPECT_FALSE(QFile::exists(importPath())) << "an empty import file is deleted";

    // A KeyID that names no field stops the poll with NoKeySlot and leaves the import file exactly
    // as written.
    setInterface({.keyId = QStringLiteral("Badge")});
    s = cardstore::CardState();
    writeImport(Line("1"));
    EXPECT_EQ(poll().outcome, PollResult::Outcome::NoKeySlot);
    EXPECT_EQ(importText(), Line("1"));

    // An inactive interface returns Done without reading the file.
    setInterface({.active = 0});
    s = cardstore::CardState();
    EXPECT_EQ(poll().outcome, PollResult::Outcome::Done);
    EXPECT_EQ(importText(), Line("1")) << "an inactive card takes nothing";
}

// While another process holds the lock the question is asked; Retry tries
// again, Cancel leaves the file alone.
TEST_F(UniversalInterfaceTest, LockedImportFileAsksToRetry)
{
    // The other ImportFile takes the lock on the file first.
    writeImport(Line("1234"));
    ImportFile other;
    ASSERT_EQ(other.open(importPath()), ImportFile::Opened::Locked);

    // A Cancel answer ends the poll as Cancelled, after one message and with the file untouched.
    reporter.answer = platform::Message::Answer::Cancel;
    EXPECT_EQ(poll().outcome, PollResult::Outcome::Cancelled);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text, "Cannot open import.pid exclusively.\n\nRetry ?");
    EXPECT_EQ(reporter.messages[0].buttons, platform::Message::Buttons::RetryCancel);
    EXPECT_EQ(importText(), Line("1234"));

    // This reporter always answers Retry and releases the held lock on the second question, so the
    // poll's third try opens the file.
    struct ReleasingReporter : platform::Reporter {
        ImportFile* held;
        int asked = 0;
        platform::Message::Answer show(const platform::Message&) override
        {
            if (++asked == 2)
                held->close();
            return platform::Message::Answer::Retry;
        }
    } releasing;
    releasing.held = &other;
    const cardstore::CardEnv retryEnv{cardstore::CardRegistry(tmp.home()), releasing, platform::RegionalSettings{}, {}};
    UniversalInterface face(s, retryEnv);
    EXPECT_EQ(face.PollImportFile(grid).taken.size(), 1u);
    EXPECT_EQ(releasing.asked, 2);
}

// Lines a poll committed before it was cut short are still at the file's
// start; the next poll drops them instead of taking them again, unless the
// file is no longer the one they were committed from.
TEST_F(UniversalInterfaceTest, CommittedLinesLeftInTheFileAreNotTakenAgain)
{
    const QByteArray done = Line("1") + Line("2");
    // The test runs twice: once with stored progress whose hash matches the file's first two
    // lines, and once with the hash of different lines.
    for (const bool sameFile : {true, false}) {
        SCOPED_TRACE(sameFile);
        QFile::remove(importPath());
        writeImport(done + Line("3"));
        load(s, QStringLiteral("Staff"));
        const int fd = ::open(QFile::encodeName(importPath()).constData(), O_RDONLY);
        ExchangeRecords records(s, env());
        ImportProgress progress{FileIdentity(fd), done.size(),
                                QCryptographicHash::hash(sameFile ? done : Line("9") + Line("2"), QCryptographicHash::Sha256).toHex()};
        ::close(fd);
        ASSERT_TRUE(records.setProgress(QFileInfo(importPath()).absoluteFilePath(), progress).ok());
        const PollResult result = poll();
        // On a mismatch all three lines are taken, and in both runs the file and its progress
        // entry are gone afterwards.
        ASSERT_EQ(result.taken.size(), sameFile ? 1u : 3u);
        EXPECT_EQ(result.taken.back().key, "3");
        EXPECT_FALSE(QFile::exists(importPath()));
        EXPECT_FALSE(records.progress(QFileInfo(importPath()).absoluteFilePath()).value());
        // The card database is removed and made again so the second run starts with no records.
        cardstore::CloseCard(s, env());
        QFile::remove(tmp.file(QStringLiteral("Cards/Staff/card.mdb")));
        makeCard({});
    }
}
