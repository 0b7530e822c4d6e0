/*
 * Two child processes share one program home, and each loads card "Shared" and adds kSaves records
 * at the same time. Each record is named "w<writer>-<i>" and has a photo filled with
 * ColourFor(writer, i) and a signature count of 1 + i. The parent then reads every row, reloads it
 * by serial and checks that its photo colour and signature count match its name. It also checks
 * that all 2 × kSaves names are distinct and that no "~new" or ".PND" file is left under Cards.
 * RecordStoreChild.AddsRecords only runs when launched as one of those children.
 */
#include "CardFixture.h"
#include "SavingCard.h"

#include "cardstore/RecordStore.h"
#include "tests/support/ChildProcess.h"

#include <QDirIterator>
#include <QImage>

#include <memory>
#include <set>

using namespace cardstore;

// Two workstations saving new cards on a shared program directory at the
// same moment: two child processes add 100 records each; every record gets
// its own serial, and its own photo (a colour made from the writer and count).

namespace {

constexpr int kSaves = 100;

// Red tells the writers apart (30 or 220), and green and blue follow the count: writer 1, i = 5
// gives (220, 30, 45).
QRgb ColourFor(int writer, int i) { return qRgb(writer ? 220 : 30, 20 + (i * 2) % 200, 40 + (i * 37) % 180); }

} // namespace

TEST(RecordStoreChild, AddsRecords)
{
    // Outside the child role this test skips, so a normal test run does not start saving on its
    // own.
    if (!testsupport::IsChildRole("RecordStoreChild.AddsRecords"))
        GTEST_SKIP() << "runs as the child of CardFixture.TwoProcessesSavingAtOnceNeverShareASerial";
    testsupport::RecordingReporter reporter;
    // The shared home comes from the parent through VELK_SHARED_HOME, so both children write into
    // the same Cards and ini files.
    CardEnv env{CardRegistry(platform::ProgramHome(testsupport::ChildArgument("VELK_SHARED_HOME"))), reporter, {}, {}};
    const int writer = testsupport::ChildArgument("VELK_WRITER").toInt();
    CardState s;
    ASSERT_TRUE(LoadCard(s, env, QStringLiteral("Shared")).ok());
    for (int i = 0; i < kSaves; ++i) {
        ASSERT_TRUE(ClearCard(s, env).ok());
        // Clears loadedRecord so each AddRecord call starts from no loaded record.
        s.loadedRecord = -1;
        s.fields.values[1] = QStringLiteral("w%1-%2").arg(writer).arg(i);
        QImage picture(48, 64, QImage::Format_RGB888);
        picture.fill(ColourFor(writer, i));
        ASSERT_TRUE(s.photo(1)->image.assign(picture).ok());
        // A signature count tied to i lets the parent check that each record kept its own
        // signature buffer.
        s.signatureBuffer->count = 1 + i;
        ASSERT_TRUE(AddRecord(s, env).ok()) << reporter.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(reporter.messages.empty()) << reporter.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(CardFixture, TwoProcessesSavingAtOnceNeverShareASerial)
{
    addCard(QStringLiteral("Shared"), SavingCard());
    std::vector<std::unique_ptr<testsupport::ChildProcess>> children;
    for (int writer = 0; writer < 2; ++writer)
        children.push_back(std::make_unique<testsupport::ChildProcess>(
            QStringLiteral("RecordStoreChild.AddsRecords"),
            std::map<QString, QString>{{QStringLiteral("VELK_SHARED_HOME"), tmp.dir()},
                                       {QStringLiteral("VELK_WRITER"), QString::number(writer)}}));
    for (auto& child : children)
        EXPECT_TRUE(child->passed()) << child->output().toStdString();

    CardState s;
    load(s, QStringLiteral("Shared"));
    auto rows = s.records->AllRecords();
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 2u * kSaves);
    std::set<QString> names;
    for (const RecordRow& row : rows.value()) {
        names.insert(row.values[1]);
        s.currentSerial = row.serial;
        ASSERT_TRUE(LoadRecordBySerial(s, env(), row.serial).ok());
        // "w1-5" loses its first character and splits into "1" and "5", the writer and the count
        // used for the expected colour.
        const QStringList parts = row.values[1].mid(1).split(QLatin1Char('-'));
        ASSERT_EQ(parts.size(), 2) << row.values[1].toStdString();
        const QColor seen = s.photo(1)->image.image().pixelColor(24, 32);
        const QColor want(ColourFor(parts[0].toInt(), parts[1].toInt()));
        // Each colour channel may differ by up to 10 from the fill colour in the stored photo.
        EXPECT_NEAR(seen.red(), want.red(), 10) << row.values[1].toStdString();
        EXPECT_NEAR(seen.green(), want.green(), 10) << row.values[1].toStdString();
        EXPECT_NEAR(seen.blue(), want.blue(), 10) << row.values[1].toStdString();
        EXPECT_EQ(s.signatureBuffer->count, 1 + parts[1].toInt()) << row.values[1].toStdString();
    }
    EXPECT_EQ(names.size(), 2u * kSaves);   // no record lost or overwritten

    QDirIterator it(tmp.dir() + QStringLiteral("/Cards"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        EXPECT_FALSE(f.contains(QStringLiteral("~new")) || f.endsWith(QStringLiteral(".PND"))) << f.toStdString();
    }
}
