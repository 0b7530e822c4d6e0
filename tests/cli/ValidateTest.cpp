/*
 * Checks the validate command's exit status and wording. It builds an Access 97 card whose user
 * field "Code" feeds an EAN-13 barcode and a magnetic stripe, and registers it as "Goods". It
 * saves one valid record and one invalid one, then validates them, a missing serial, and a call
 * with no serial.
 */
#include "CliRun.h"

#include "carddb/CardBuilder.h"
#include "cardstore/CardRegistry.h"

#include <gtest/gtest.h>

using testsupport::Cli;

TEST(CliValidate, ReportsEachFailingCheckAsWorded)
{
    testsupport::TempHome tmp;
    carddb::CardBuilder card(carddb::DatabaseKind::Access97);
    card.userField(QStringLiteral("Code"), 1, 1, 30, 5);
    card.barcode(0, 2, 1, 10, 40, 15);   // EAN-13 fed by Code
    carddb::ObjectRow stripe;
    stripe.fieldType = carddb::StoredCode(carddb::FieldType::Stripe);
    stripe.content = QStringLiteral("H:T1,X0,X0,X0,T2,U2,X0,X0,T3,X0,X0,X0");   // track 2: digits only
    card.object(stripe);
    ASSERT_TRUE(card.write(tmp.file(QStringLiteral("Cards/Goods/card.mdb"))).ok());
    cardstore::CardRegistration reg;
    reg.dbq = QStringLiteral("./Cards/Goods/card.mdb");
    reg.photoDirectory = QStringLiteral("./Cards/Goods");
    ASSERT_TRUE(cardstore::CardRegistry(tmp.home()).RegisterCard(QStringLiteral("Goods"), reg).ok());

    ASSERT_EQ(Cli(tmp, {"save", "Goods", "--serial", "1", "--set", "Code=123456789012"}).status, 0);
    // --no-check lets the bad value be stored, so that validate has something to reject.
    ASSERT_EQ(Cli(tmp, {"save", "Goods", "--serial", "2", "--set", "Code=12A45", "--no-check"}).status, 0);

    const auto good = Cli(tmp, {"validate", "Goods", "--serial", "1"});
    EXPECT_EQ(good.status, 0) << good.err.toStdString();
    EXPECT_EQ(good.err, QString());

    const auto bad = Cli(tmp, {"validate", "Goods", "--serial", "2"});
    EXPECT_EQ(bad.status, 1);
    // Both failing checks are reported in one run, barcode first, and the exit status is 1.
    EXPECT_EQ(bad.err, QStringLiteral("Error barcode EAN 13 requires 12 numbers. Check digit auto calculated.\n"
                                      "Magstripe Error - Track 2 data contains invalid characters.\n\n"
                                      "Only numbers 0-9 are allowed.\n"));

    // Serial 3 was never saved, so the card's details cannot be read.
    EXPECT_EQ(Cli(tmp, {"validate", "Goods", "--serial", "3"}).err, QStringLiteral("Problem reading this cards details.\n"));
    // Leaving out --serial gives status 2, which is kept apart from the status 1 of a failed
    // check.
    EXPECT_EQ(Cli(tmp, {"validate", "Goods"}).status, 2);
}
