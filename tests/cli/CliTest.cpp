/*
 * Tests the command-line front end against a fresh temporary home each time: listing cards,
 * describing the default card as JSON, the exit statuses and exact wording of failures, and a card
 * whose next free serial cannot be found. Each test builds its own TempHome and goes through Cli,
 * which puts --home first, except where the home argument itself is under test.
 */
#include "tests/cli/CliRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using testsupport::Cli;
using testsupport::CliRun;

TEST(Cli, FreshHomeShowsTheDefaultCard)
{
    testsupport::TempHome tmp;
    const CliRun cards = Cli(tmp, {QStringLiteral("cards")});
    EXPECT_EQ(cards.status, 0);
    // A fresh home lists only the default card, one name per line, each ending in a newline.
    EXPECT_EQ(cards.out, QStringLiteral("Velkarion Lite Default\n"));

    const CliRun card = Cli(tmp, {QStringLiteral("card"), QStringLiteral("Velkarion Lite Default"), QStringLiteral("--json")});
    ASSERT_EQ(card.status, 0) << card.err.toStdString();
    const QJsonObject j = QJsonDocument::fromJson(card.out.toUtf8()).object();
    EXPECT_EQ(j[QStringLiteral("card")].toString(), QStringLiteral("Velkarion Lite Default"));
    EXPECT_EQ(j[QStringLiteral("userFieldCount")].toInt(), 3);
    EXPECT_EQ(j[QStringLiteral("captions")].toArray().toVariantList(),
              (QVariantList{QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Department")}));
    EXPECT_EQ(j[QStringLiteral("photoCount")].toInt(), 1);
    EXPECT_TRUE(j[QStringLiteral("signature")].isBool());
    EXPECT_EQ(j[QStringLiteral("nextSerial")].toInt(), 1);
    // JSON object keys are strings, so the map entry for field 2 is looked up under the key "2".
    EXPECT_EQ(j[QStringLiteral("fieldSlotMap")].toObject()[QStringLiteral("2")].toInt(), 1);
    const QJsonArray objects = j[QStringLiteral("objects")].toArray();
    ASSERT_FALSE(objects.isEmpty());
    bool barcode = false;
    for (const auto& v : objects) {
        const QJsonObject o = v.toObject();
        EXPECT_TRUE(o[QStringLiteral("left")].isDouble());
        // The test counts any object of kind 32 as the barcode; at least one must exist, and each
        // such object must report barcodeField -1.
        if (o[QStringLiteral("kind")].toInt() == 32) {
            barcode = true;
            EXPECT_EQ(o[QStringLiteral("barcodeField")].toInt(), -1);
        }
    }
    EXPECT_TRUE(barcode);
}

TEST(Cli, FailuresGoToStandardErrorAsWorded)
{
    testsupport::TempHome tmp;
    const CliRun missing = Cli(tmp, {QStringLiteral("card"), QStringLiteral("Nobody")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, QString());
    // The message gives the missing section name and the full path from the home's cardInfoIni, so
    // the whole text is compared.
    EXPECT_EQ(missing.err, QStringLiteral("Cannot find card.\n\nMissing card entry Nobody.info in ")
                               + tmp.home().cardInfoIni() + QStringLiteral("\n"));

    // Status 2 marks a malformed command line (a missing card name or an unknown command), unlike
    // status 1 for a command that ran and failed.
    EXPECT_EQ(Cli(tmp, {QStringLiteral("card")}).status, 2);
    EXPECT_EQ(Cli(tmp, {QStringLiteral("frobnicate")}).status, 2);
    // RunCli is called directly because Cli would put a valid home first; an empty home given
    // either as a separate argument or as "--home=" must be refused with status 2.
    for (const QStringList& emptyHome : {QStringList{QStringLiteral("--home"), QString(), QStringLiteral("cards")},
                                         QStringList{QStringLiteral("--home="), QStringLiteral("cards")}}) {
        QString out, err;
        QTextStream o(&out), e(&err);
        EXPECT_EQ(cli::RunCli(emptyHome, o, e), 2) << emptyHome.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(Cli, ACardWithoutAFreeSerialLoadsButFails)
{
    testsupport::TempHome tmp;
    ASSERT_EQ(Cli(tmp, {QStringLiteral("save"), QStringLiteral("Velkarion Lite Default"), QStringLiteral("--serial"),
                        QStringLiteral("99999999")})
                  .status,
              0);
    // After the save at serial 99999999, Start=99999999 is added under the card's section, so the
    // card's search for a free serial starts at that taken one and is expected to find none.
    tmp.write(QStringLiteral("Ini/cardinfo.ini"),
              tmp.read(QStringLiteral("Ini/cardinfo.ini")).replace("[Velkarion Lite Default.info]",
                                                                   "[Velkarion Lite Default.info]\nStart=99999999"));
    const CliRun card = Cli(tmp, {QStringLiteral("card"), QStringLiteral("Velkarion Lite Default"), QStringLiteral("--json")});
    EXPECT_EQ(card.status, 1);
    EXPECT_EQ(card.err, QStringLiteral("Error - Cannot locate next free record\n"));
    // The card still loads and its JSON is printed, even though the status is 1.
    EXPECT_FALSE(card.out.isEmpty());

    // Saving a new card then writes nothing and fails.
    const CliRun save = Cli(tmp, {QStringLiteral("save"), QStringLiteral("Velkarion Lite Default"), QStringLiteral("--set"),
                                  QStringLiteral("Name=Nobody")});
    EXPECT_EQ(save.status, 1);
    EXPECT_EQ(save.out, QString());
    EXPECT_TRUE(save.err.startsWith(QStringLiteral("Error - Cannot locate next free record\n"))) << save.err.toStdString();
    const CliRun records = Cli(tmp, {QStringLiteral("records"), QStringLiteral("Velkarion Lite Default")});
    // A single line still comes back, so the failed save added no record.
    EXPECT_EQ(records.out.count(QLatin1Char('\n')), 1) << records.out.toStdString();
}
