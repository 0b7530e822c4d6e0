/*
 * Checks the record commands of the command-line tool (save, show, records, delete and
 * next-serial) on the default card, each test in a fresh temporary home. The helpers wrap common
 * calls: Save returns the serial the command printed, ShowJson and Serials parse the JSON output,
 * Picture writes a solid-colour image, and CountryCode reads the regional setting that decides how
 * dates are shown. The tests check each command's standard output, standard error and exit status:
 * 0 for success, 1 for a refused or failed action and 2 for bad usage.
 */
#include "tests/cli/CliRun.h"

#include "platform/core/RegionalSettings.h"
#include "render/formats/DateText.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::Cli;
using testsupport::CliRun;

namespace {

const QString Card = u"Velkarion Lite Default"_s;   // Date, Name, Department; one photo

// Saves a record of the default card; the serial it printed.
long long Save(const testsupport::TempHome& tmp, const QStringList& options)
{
    const CliRun run = Cli(tmp, QStringList{u"save"_s, Card} + options);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // toLongLong gives 0 for output that is not a number, which matches no serial a test expects.
    return run.out.trimmed().toLongLong();
}

QJsonObject ShowJson(const testsupport::TempHome& tmp, long long serial)
{
    const CliRun run = Cli(tmp, {u"show"_s, Card, QString::number(serial), u"--json"_s});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Output that is not a JSON object yields an empty object, so the caller's field checks fail
    // instead of crashing.
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

QList<long long> Serials(const CliRun& run)
{
    QList<long long> serials;
    // Output that is not a JSON array gives an empty list.
    for (const QJsonValue& v : QJsonDocument::fromJson(run.out.toUtf8()).array())
        serials << v.toObject()[u"serial"_s].toInteger();
    return serials;
}

QString Picture(const testsupport::TempHome& tmp, const QString& name, QSize size)
{
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(QColor(200, 40, 40));
    const QString path = tmp.file(name);
    // QImage::save chooses the file format from the suffix, so the same helper writes both PNG and
    // JPEG pictures.
    EXPECT_TRUE(picture.save(path));
    return path;
}

int CountryCode(const testsupport::TempHome& tmp)
{
    // Dates are written and shown in the display form of this country code, so the tests build
    // their expected text from it instead of hard-coding one format.
    return platform::ReadRegionalSettings(tmp.home().programIni()).countryCode;
}

} // namespace

TEST(CliRecords, SaveThenShowRoundTrip)
{
    testsupport::TempHome tmp;
    // The stored form "01,05,2001" is turned into the display form that save accepts and show
    // prints.
    const QString date = render::StoredToDisplay(u"01,05,2001"_s, CountryCode(tmp));
    const QString picture = Picture(tmp, u"in/face.png"_s, {120, 80});
    // The caption "name" is written in lower case, so field captions are matched without regard to
    // case.
    ASSERT_EQ(Save(tmp, {u"--set"_s, u"Date="_s + date, u"--set"_s, u"name=Ann"_s, u"--set"_s,
                         u"Department=Sales"_s, u"--status"_s, u"4"_s, u"--photo"_s, picture}),
              1);

    const QJsonObject shown = ShowJson(tmp, 1);
    EXPECT_EQ(shown[u"serial"_s].toInteger(), 1);
    EXPECT_EQ(shown[u"values"_s].toArray().toVariantList(), (QVariantList{date, u"Ann"_s, u"Sales"_s}));
    EXPECT_EQ(shown[u"status"_s].toInt(), 4);
    // Only the length of the modification stamp is checked, since its value depends on the clock.
    EXPECT_EQ(shown[u"modified"_s].toString().size(), 14);
    EXPECT_EQ(shown[u"signaturePoints"_s].toInt(), 0);
    const QJsonArray photos = shown[u"photos"_s].toArray();
    ASSERT_EQ(photos.size(), 1);
    QImageReader reader(photos[0].toString());
    // The PNG input is kept as a JPEG of unchanged size, 120 × 80.
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.read().size(), QSize(120, 80));

    // The date is stored in stored form, which the date column's search matches.
    const CliRun byDate = Cli(tmp, {u"records"_s, Card, u"--in"_s, u"Date"_s, u"--for"_s, u"01,05,2001"_s});
    // The search text is given in stored form while the row shows the display form. The serial is
    // padded to eight digits and the columns are separated by tabs.
    EXPECT_EQ(byDate.out, u"00000001\t"_s + date + u"\tAnn\tSales\n"_s);

    const CliRun plain = Cli(tmp, {u"show"_s, Card, u"1"_s});
    EXPECT_TRUE(plain.out.startsWith(u"Serial: 00000001\nDate: "_s + date + u"\nName: Ann\nDepartment: Sales\n"_s))
        << plain.out.toStdString();
}

TEST(CliRecords, SerialOfAnotherRecordAsksBeforeOverwriting)
{
    testsupport::TempHome tmp;
    ASSERT_EQ(Save(tmp, {u"--set"_s, u"Name=Ann"_s}), 1);

    const CliRun refused = Cli(tmp, {u"save"_s, Card, u"--serial"_s, u"1"_s, u"--set"_s, u"Name=Bob"_s});
    // Without --overwrite the save is refused with status 1, prints no serial and leaves Ann in
    // place.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, QString());
    EXPECT_EQ(refused.err, u"Badge exists do you wish to overwrite?\n"_s);
    EXPECT_EQ(ShowJson(tmp, 1)[u"values"_s].toArray()[1].toString(), u"Ann"_s);

    const CliRun replaced =
        Cli(tmp, {u"save"_s, Card, u"--serial"_s, u"1"_s, u"--set"_s, u"Name=Bob"_s, u"--overwrite"_s});
    EXPECT_EQ(replaced.status, 0) << replaced.err.toStdString();
    EXPECT_EQ(replaced.out, u"1\n"_s);
    EXPECT_EQ(ShowJson(tmp, 1)[u"values"_s].toArray()[1].toString(), u"Bob"_s);
    // The overwrite replaced the record, so there is still only serial 1.
    EXPECT_EQ(Serials(Cli(tmp, {u"records"_s, Card, u"--json"_s})), (QList<long long>{1}));
}

TEST(CliRecords, SearchesAsTheDatabaseScreen)
{
    testsupport::TempHome tmp;
    // The six names are saved in order as serials 1 to 6, which the expected serial lists in the
    // cases refer to.
    for (const QString& name : {u"Ann O'Neil"_s, u"anna"_s, u"Bob"_s, u"Ann OxNeil"_s, u"100% sure"_s, u"1000"_s})
        Save(tmp, {u"--set"_s, u"Name="_s + name});
    // Serial 42 holds a tab in its name, to check how plain output keeps one line per record.
    Save(tmp, {u"--serial"_s, u"42"_s, u"--set"_s, u"Name=Zed\tTab"_s});

    const struct {
        QString in;
        QString text;
        QList<long long> serials;
    } cases[] = {
        {u"Name"_s, u"ann"_s, {1, 2, 4}},        // prefix, without regard to case
        {u"name"_s, u"A*l"_s, {1, 4}},           // "*" any run; caption without regard to case
        {u"Name"_s, u"?ob"_s, {3}},              // "?" any one character
        {u"Name"_s, u"Ann O'N"_s, {1, 4}},       // an apostrophe is any one character
        {u"Name"_s, u"nn"_s, {}},                // a prefix, not a part
        {u"Name"_s, u"100%"_s, {5}},             // "%" is a character, not a wildcard
        {u"Serial #"_s, u"00000042"_s, {42}},
        {u"serial"_s, u"3"_s, {3}},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(tmp, {u"records"_s, Card, u"--in"_s, c.in, u"--for"_s, c.text, u"--json"_s});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(Serials(run), c.serials) << c.in.toStdString() << " " << c.text.toStdString();
    }

    const CliRun all = Cli(tmp, {u"records"_s, Card, u"--json"_s});
    // Records are listed by ascending serial, with 42 after the gap.
    EXPECT_EQ(Serials(all), (QList<long long>{1, 2, 3, 4, 5, 6, 42}));
    const CliRun plain = Cli(tmp, {u"records"_s, Card, u"--in"_s, u"Serial #"_s, u"--for"_s, u"42"_s});
    const QString today = render::TodayText(CountryCode(tmp));
    // The Date column shows today because record 42 was saved without one. The tab in the name is
    // printed as backslash-t, and the empty Department leaves a trailing tab.
    EXPECT_EQ(plain.out, u"00000042\t"_s + today + u"\tZed\\tTab\t\n"_s);   // one line per record
}

// A photo path typed relative is taken from the shell's working directory,
// however short its name (a dot at the start of "p.jpg" included).
TEST(CliRecords, RelativePhotoPathIsTakenFromWorkingDirectory)
{
    testsupport::TempHome tmp;
    // The two pictures have different sizes, so the size of a saved photo shows which file was
    // read.
    Picture(tmp, u"cwd/p.jpg"_s, {50, 20});
    Picture(tmp, u"cwd/in/face.png"_s, {60, 30});
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.file(u"cwd"_s)));
    const struct {
        QString typed;
        QSize size;
    } cases[] = {{u"p.jpg"_s, {50, 20}}, {u"in/face.png"_s, {60, 30}}, {u"./in/../p.jpg"_s, {50, 20}}};
    QList<long long> saved;
    // Only EXPECT is used inside the loop, so the working directory is always restored at the next
    // step.
    for (const auto& c : cases) {
        const CliRun run = Cli(tmp, {u"save"_s, Card, u"--photo"_s, c.typed});
        EXPECT_EQ(run.status, 0) << c.typed.toStdString() << ": " << run.err.toStdString();
        saved << run.out.trimmed().toLongLong();
    }
    QDir::setCurrent(before);
    // "./in/../p.jpg" resolves to p.jpg, so it expects the 50 × 20 size.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QJsonArray photos = ShowJson(tmp, saved[qsizetype(i)])[u"photos"_s].toArray();
        ASSERT_EQ(photos.size(), 1) << cases[i].typed.toStdString();
        EXPECT_EQ(QImageReader(photos[0].toString()).read().size(), cases[i].size) << cases[i].typed.toStdString();
    }
}

TEST(CliRecords, DeleteRemovesRowAndPhotoAndSerialsFillGaps)
{
    testsupport::TempHome tmp;
    const QString picture = Picture(tmp, u"face.jpg"_s, {40, 30});
    for (const QString& serial : {u"1"_s, u"2"_s, u"3"_s, u"5"_s})
        Save(tmp, {u"--serial"_s, serial, u"--photo"_s, picture});
    // With 1, 2, 3 and 5 used, the next serial is the lowest gap, 4.
    EXPECT_EQ(Cli(tmp, {u"next-serial"_s, Card}).out, u"4\n"_s);

    const QString photo = ShowJson(tmp, 2)[u"photos"_s].toArray()[0].toString();
    ASSERT_TRUE(QFileInfo::exists(photo));
    const CliRun deleted = Cli(tmp, {u"delete"_s, Card, u"2"_s});
    EXPECT_EQ(deleted.status, 0) << deleted.err.toStdString();
    // Deleting the record also removes its photo file from disk.
    EXPECT_FALSE(QFileInfo::exists(photo));
    EXPECT_EQ(Serials(Cli(tmp, {u"records"_s, Card, u"--json"_s})), (QList<long long>{1, 3, 5}));
    // The deleted serial 2 becomes the lowest gap again.
    EXPECT_EQ(Cli(tmp, {u"next-serial"_s, Card}).out, u"2\n"_s);

    const CliRun gone = Cli(tmp, {u"show"_s, Card, u"2"_s});
    // A deleted serial is reported as unreadable by show, and a second delete names the missing
    // serial, padded to eight digits.
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, u"Problem reading this cards details.\n"_s);
    const CliRun again = Cli(tmp, {u"delete"_s, Card, u"2"_s});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, u"There is no card record with the serial 00000002.\n"_s);
}

TEST(CliRecords, BadArgumentsWriteNothing)
{
    testsupport::TempHome tmp;
    const QString picture = Picture(tmp, u"face.png"_s, {40, 30});
    const struct {
        QStringList args;
        int status;
        QString err;   // the start of standard error
    } cases[] = {
        {{u"save"_s, Card, u"--set"_s, u"Nope=1"_s}, 1, u"Card \"Velkarion Lite Default\" has no field captioned \"Nope\"."_s},
        {{u"save"_s, Card, u"--serial"_s, u"0"_s}, 1, u"\"0\" is not a serial number from 1 to 99999999."_s},
        {{u"save"_s, Card, u"--serial"_s, u"100000000"_s}, 1, u"\"100000000\" is not a serial"_s},
        {{u"save"_s, Card, u"--serial"_s, u"-1"_s}, 1, u"\"-1\" is not a serial"_s},
        {{u"show"_s, Card, u"12x"_s}, 1, u"\"12x\" is not a serial"_s},
        {{u"save"_s, Card, u"--status"_s, u"3"_s}, 1, u"The print status must be 0, 1, 2 or 4"_s},
        {{u"save"_s, Card, u"--photo2"_s, picture}, 1, u"Card \"Velkarion Lite Default\" has no photo slot 2."_s},
        {{u"save"_s, Card, u"--photo"_s, tmp.file(u"none.png"_s)}, 1, u"Cannot read the picture "_s},
        {{u"save"_s, u"Nobody"_s}, 1, u"Cannot find card."_s},
        {{u"show"_s, u"Nobody"_s, u"1"_s}, 1, u"Cannot find card."_s},
        {{u"records"_s, Card, u"--in"_s, u"Nope"_s, u"--for"_s, u"x"_s}, 1, u"Card \"Velkarion Lite Default\" has no field"_s},
        {{u"records"_s, Card, u"--in"_s, u"Name"_s}, 2, u"--in and --for go together"_s},
        {{u"save"_s, Card, u"--set"_s, u"Name"_s}, 2, u"--set needs CAPTION=VALUE"_s},
        {{u"save"_s, Card, u"--colour"_s}, 2, u"unknown option --colour"_s},
        {{u"save"_s, Card, u"--serial"_s}, 2, u"--serial needs a value"_s},
        {{u"show"_s, Card}, 2, u"usage: velkarion-cli [--home DIR] show NAME SERIAL [--json]"_s},
        {{u"next-serial"_s}, 2, u"usage: "_s},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(tmp, c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
        // None of the failures prints anything on standard output.
        EXPECT_EQ(run.out, QString());
    }
    // None of the refused saves wrote a record, so the list is empty and the next serial is still
    // 1.
    EXPECT_EQ(Cli(tmp, {u"records"_s, Card}).out, QString());
    EXPECT_EQ(Cli(tmp, {u"next-serial"_s, Card}).out, u"1\n"_s);
}
