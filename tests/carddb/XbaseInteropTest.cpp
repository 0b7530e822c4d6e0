// Card databases of the dBASE and FoxPro kinds checked against readers and
// writers that share no code with ours: Perl's XBase module, python3-dbf and
// pgdbf.
#include "carddb/CardStorage.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using carddb::ColumnType;
using carddb::DatabaseKind;
using carddb::StoredRow;

// Prefers /usr/bin/python3 over whichever python3 comes first on the PATH.
QString Python()
{
    // The system interpreter, which has python3-dbf.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Runs a program in a directory; its standard output, or a failed test.
QByteArray RunTool(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(program, args);
    // Waits up to 60 seconds. A hang or a nonzero exit fails the test with the tool's stderr, but
    // whatever output there is still gets returned.
    const bool finished = process.waitForFinished(60000);
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " failed: " << err.toStdString();
    return process.readAllStandardOutput();
}

// One record as a reader printed it: fields separated by 0x1F.
using Record = QStringList;
// Blank lines are skipped, including the empty piece after the final newline.
std::vector<Record> Records(const QByteArray& output)
{
    std::vector<Record> records;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.isEmpty())
            records.push_back(QString::fromUtf8(line).split(QChar(0x1F)));
    }
    return records;
}

bool Truthy(const QString& s)
{
    // Covers the different ways the tools print a true logical or a deletion mark.
    return s == QLatin1String("1") || s == QLatin1String("True") || s == QLatin1String("t") || s == QLatin1String("T");
}

// Takes the table path as its one argument. It prints each record from get_record, deletion flag
// first, with fields joined by 0x1F, undefined values as empty, and cp1252 text turned into UTF-8.
const char* PerlReader = R"(
use XBase; use Encode;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
for my $i (0 .. $t->last_record) {
  my @r = $t->get_record($i) or die $t->errstr;
  print join("\x1f", map { defined $_ ? encode("UTF-8", decode("cp1252", $_)) : "" } @r), "\n";
})";

// Puts '1' or '0' for the deletion mark first, matching the Perl reader's layout. It strips
// trailing padding from each value.
const char* PythonReader = R"(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
for r in t:
    vals = ['1' if dbf.is_deleted(r) else '0'] + ['' if v is None else str(v).rstrip() for v in r]
    sys.stdout.buffer.write(('\x1f'.join(vals) + '\n').encode('utf-8'))
t.close())";

// A row as written and as every reader must give it back.
struct Person {
    QString name;
    double serial;
    bool active;
    QString notes;
};

// Spans several blocks of every memo layout.
const QString LongMemo = QStringLiteral("Grüße aus Köln für 5 € ").repeated(30) + QStringLiteral("Ende");

// The second row holds empty and zero values. The third fills all 254 characters of NAME and
// carries the long memo.
std::vector<Person> Live()
{
    return {
        {QStringLiteral("Zoë Straße €5"), 12, true, QStringLiteral("neu € ß")},
        {QString(), 0, false, QString()},
        {QString(254, QLatin1Char('x')), -2.5, true, LongMemo},
    };
}

// Parameterised over six xbase kinds. Each test writes into a card subdirectory of its own
// TempHome.
class XbaseInterop : public ::testing::TestWithParam<DatabaseKind> {
protected:
    QString dir() const { return QDir(home.dir()).filePath(QStringLiteral("card")); }

    // The live rows, a deleted one between them, and a memo changed after
    // it was first written.
    void writeOurs()
    {
        carddb::StorageOptions options;
        options.create = true;
        auto db = carddb::OpenCardStorage(GetParam(), dir(), options);
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.value()->createTable({QStringLiteral("CONTENTS"), {
            {QStringLiteral("NAME"), ColumnType::Text, 254},
            {QStringLiteral("SERIAL"), ColumnType::Double, 0},
            {QStringLiteral("ACTIVE"), ColumnType::Boolean, 0},
            {QStringLiteral("NOTES"), ColumnType::Memo, 0},
        }}).ok());
        auto row = [](const Person& p) {
            StoredRow r;
            r.set(QStringLiteral("NAME"), p.name).set(QStringLiteral("SERIAL"), p.serial)
                .set(QStringLiteral("ACTIVE"), p.active).set(QStringLiteral("NOTES"), p.notes);
            return r;
        };
        const auto live = Live();
        // The first row starts with 'old memo', which updateRow replaces later, so readers must
        // see only the new memo.
        auto first = db.value()->appendRow(QStringLiteral("CONTENTS"), row({live[0].name, 12, true, QStringLiteral("old memo")}));
        ASSERT_TRUE(first.ok());
        auto gone = db.value()->appendRow(QStringLiteral("CONTENTS"), row({QStringLiteral("gone"), 3, true, QStringLiteral("x")}));
        ASSERT_TRUE(gone.ok());
        ASSERT_TRUE(db.value()->appendRows(QStringLiteral("CONTENTS"), {row(live[1]), row(live[2])}).ok());
        // Removing by the id that appendRow returned leaves a deleted record at index 1, between
        // the live ones.
        ASSERT_TRUE(db.value()->removeRow(QStringLiteral("CONTENTS"), gone.value()).ok());
        StoredRow change;
        change.id = first.value();
        // Lower-case 'notes' against the NOTES column: the update is expected to match field names
        // without regard to case.
        change.set(QStringLiteral("notes"), live[0].notes);
        ASSERT_TRUE(db.value()->updateRow(QStringLiteral("CONTENTS"), change).ok());
        ASSERT_TRUE(db.value()->close().ok());
    }

    QString dbf() const { return QDir(dir()).filePath(QStringLiteral("contents.dbf")); }
    QString memo() const
    {
        // FoxPro kinds keep memos in .fpt and the dBASE kinds in .dbt. The kind is told by the
        // prefix of its name.
        const bool fox = carddb::KindInfo(GetParam()).name.startsWith(QLatin1String("Foxpro"));
        return QDir(dir()).filePath(fox ? QStringLiteral("contents.fpt") : QStringLiteral("contents.dbt"));
    }

    // Records with the deletion mark first.
    static void ExpectWithDeleted(const std::vector<Record>& got)
    {
        // Three live rows plus the deleted one at index 1.
        ASSERT_EQ(got.size(), 4u);
        EXPECT_TRUE(Truthy(got[1][0]));
        EXPECT_EQ(got[1][1], QStringLiteral("gone"));
        std::vector<Record> live = {got[0], got[2], got[3]};
        for (auto& r : live) {
            EXPECT_FALSE(Truthy(r[0]));
            // Dropping the deletion column leaves the four-field shape that ExpectLive checks.
            r.removeFirst();
        }
        ExpectLive(live);
    }

    static void ExpectLive(const std::vector<Record>& got)
    {
        const auto want = Live();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(got[i].size(), 4) << i;
            EXPECT_EQ(got[i][0], want[i].name) << i;
            EXPECT_EQ(got[i][1].toDouble(), want[i].serial) << i;
            EXPECT_EQ(Truthy(got[i][2]), want[i].active) << i;
            EXPECT_EQ(got[i][3], want[i].notes) << i;
        }
    }

    testsupport::TempHome home;
};

TEST_P(XbaseInterop, PerlXBaseReadsWhatWeWrite)
{
    writeOurs();
    ExpectWithDeleted(Records(RunTool(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromLatin1(PerlReader), dbf()}, dir())));
}

TEST_P(XbaseInterop, PgdbfReadsWhatWeWrite)
{
    // pgdbf knows the memo blocks of dBASE III and FoxPro only.
    if (GetParam() == DatabaseKind::DbaseIV || GetParam() == DatabaseKind::DbaseV)
        GTEST_SKIP() << "pgdbf does not read dBASE IV memo files";
    writeOurs();
    // Passes cp1252 as the text encoding and names the memo file with -m.
    const QByteArray sql = RunTool(QStringLiteral("pgdbf"), {QStringLiteral("-s"), QStringLiteral("cp1252"), QStringLiteral("-m"),
                                                          memo(), dbf()}, dir());
    // The rows are the lines of its COPY block; deleted rows are left out.
    const QList<QByteArray> lines = sql.split('\n');
    std::vector<Record> rows;
    bool inCopy = false;
    for (const QByteArray& line : lines) {
        // Only lines between the \COPY header and the \. terminator are data. They are
        // tab-separated and have no deletion column, so ExpectLive applies directly.
        if (line.startsWith("\\COPY")) {
            inCopy = true;
        } else if (line == "\\.") {
            inCopy = false;
        } else if (inCopy) {
            rows.push_back(QString::fromUtf8(line).split(QLatin1Char('\t')));
        }
    }
    ExpectLive(rows);
}

TEST_P(XbaseInterop, Python3DbfReadsWhatWeWrite)
{
    // python3-dbf takes 0x8B for a table with Visual FoxPro memo blocks in
    // the .dbt, not dBASE IV's, so it cannot judge those two kinds.
    if (GetParam() == DatabaseKind::DbaseIV || GetParam() == DatabaseKind::DbaseV)
        GTEST_SKIP() << "python3-dbf does not read dBASE IV memo files";
    writeOurs();
    ExpectWithDeleted(Records(RunTool(Python(), {QStringLiteral("-c"), QString::fromLatin1(PythonReader), dbf()}, dir())));
}

std::string KindName(const ::testing::TestParamInfo<DatabaseKind>& info)
{
    QString name = carddb::KindInfo(info.param).name;
    // Dots are removed because gtest parameter names may hold only letters, digits and
    // underscores. For example, 'Foxpro2.5' becomes 'Foxpro25'.
    return name.remove(QLatin1Char('.')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, XbaseInterop,
                         ::testing::Values(DatabaseKind::Dbase, DatabaseKind::DbaseIV, DatabaseKind::DbaseV,
                                           DatabaseKind::Foxpro2, DatabaseKind::Foxpro25, DatabaseKind::Foxpro26),
                         KindName);

} // namespace

namespace {

// Tables written by the other programs, with the deleted row third.
const char* PythonWriter = R"(
import dbf, sys
path, kind, width = sys.argv[1], sys.argv[2], int(sys.argv[3])
memo = ('Grüße aus Köln für 5 € ' * 30) + 'Ende'
t = dbf.Table(path, 'NAME C(%d); SERIAL N(19,5); ACTIVE L; NOTES M' % width, dbf_type=kind, codepage='cp1252')
t.open(dbf.READ_WRITE)
for r in [('Zoë Straße €5', 12, True, memo), ('', 0, False, ''), ('gone', 3, True, 'x'), ('y' * width, -2.5, True, 'neu € ß')]:
    t.append(r)
dbf.delete(t[2])
t.close())";

// Takes the table path, XBase version, memo file name and NAME width. It gives text as cp1252 byte
// escapes, sets records by index and deletes record 2 after all four are written.
const char* PerlWriter = R"(
use XBase;
my ($path, $version, $memo, $width) = @ARGV;
my $t = XBase->create("name" => $path, "version" => $version, "memofile" => $memo,
  "field_names" => ["NAME", "SERIAL", "ACTIVE", "NOTES"], "field_types" => ["C", "N", "L", "M"],
  "field_lengths" => [$width, 19, 1, 10], "field_decimals" => [0, 5, 0, 0]) or die XBase->errstr;
$t->set_record(0, "Zo\xeb Stra\xdfe \x805", 12, 1, ("Gr\xfc\xdfe aus K\xf6ln f\xfcr 5 \x80 " x 30) . "Ende") or die $t->errstr;
$t->set_record(1, "", 0, 0, "") or die $t->errstr;
$t->set_record(2, "gone", 3, 1, "x") or die $t->errstr;
$t->set_record(3, "y" x $width, -2.5, 1, "neu \x80 \xdf") or die $t->errstr;
$t->delete_record(2) or die $t->errstr;
$t->close;)";

// width is the NAME length passed to the script and later checked against the column size read
// back.
struct Writer {
    const char* what;
    QString program;
    QStringList args;   // after the script; the table path comes first
    int width;
};

TEST(XbaseInterop, TablesWrittenByOtherProgramsAreRead)
{
    // Each writer uses the width its arguments ask for: 255 for the dBASE III and dBASE IV tables,
    // 254 for FoxPro.
    const Writer writers[] = {
        {"python3-dbf dBASE III", Python(), {QStringLiteral("db3"), QStringLiteral("255")}, 255},
        {"python3-dbf FoxPro", Python(), {QStringLiteral("fp"), QStringLiteral("254")}, 254},
        {"Perl dBASE III", QStringLiteral("perl"), {QStringLiteral("3"), QStringLiteral("person.dbt"), QStringLiteral("255")}, 255},
        {"Perl dBASE IV memo", QStringLiteral("perl"), {QStringLiteral("4"), QStringLiteral("person.dbt"), QStringLiteral("255")}, 255},
        {"Perl FoxPro memo", QStringLiteral("perl"), {QStringLiteral("5"), QStringLiteral("person.fpt"), QStringLiteral("254")}, 254},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        testsupport::TempHome home;
        const bool perl = w.program == QLatin1String("perl");
        RunTool(w.program,
                QStringList{perl ? QStringLiteral("-e") : QStringLiteral("-c"),
                            QString::fromUtf8(perl ? PerlWriter : PythonWriter), QStringLiteral("person.dbf")} + w.args,
                home.dir());

        // Every table is opened as DatabaseKind::Dbase, whatever wrote it. The test expects each
        // writer's version and memo layout to be read through that kind.
        auto db = carddb::OpenCardStorage(DatabaseKind::Dbase, home.dir());
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        auto rows = db.value()->readRows(QStringLiteral("PERSON"));
        ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
        // The deleted third record is left out, so want[2] is the writer's fourth record.
        ASSERT_EQ(rows->size(), 3u);
        const Person want[] = {
            {QStringLiteral("Zoë Straße €5"), 12, true, LongMemo},
            {QString(), 0, false, QString()},
            {QString(w.width, QLatin1Char('y')), -2.5, true, QStringLiteral("neu € ß")},
        };
        for (int i = 0; i < 3; ++i) {
            const StoredRow& r = rows.value()[std::size_t(i)];
            // Lower-case names are looked up against the upper-case columns the writers created.
            EXPECT_EQ(r.text(QStringLiteral("name")), want[i].name) << i;
            EXPECT_EQ(r.number(QStringLiteral("serial")), want[i].serial) << i;
            EXPECT_EQ(r.boolean(QStringLiteral("active")), want[i].active) << i;
            EXPECT_EQ(r.text(QStringLiteral("notes")), want[i].notes) << i;
        }
        auto def = db.value()->tableDef(QStringLiteral("person"));
        ASSERT_TRUE(def.ok());
        // The NAME width comes back as written, for example 255 for the dBASE III tables.
        EXPECT_EQ(def->columns[0].size, w.width);
    }
}

} // namespace
