/*
 * Checks that EnsureDefaultCard registers and builds the default card: three user fields with Name
 * and Department captions, one photo slot read from source letter 'a', a barcode tied to the
 * serial, user fields that shrink to fit, and a card 85.6 wide. It also checks that a second run,
 * or a card database already sitting in the default card's directory without a registry entry, is
 * left byte for byte as it was.
 */
#include "CardFixture.h"

#include "cardstore/DefaultCard.h"

#include <QFileInfo>

using namespace cardstore;

TEST_F(CardFixture, DefaultCardIsCreatedOnceAndLoads)
{
    const CardRegistry reg(tmp.home());
    ASSERT_TRUE(EnsureDefaultCard(reg).ok());
    EXPECT_EQ(reg.ListCards(), QStringList{DefaultCardName()});

    CardState s;
    load(s, DefaultCardName());
    EXPECT_EQ(s.userFieldCount, 3);
    EXPECT_EQ(s.fields.captions[1], QStringLiteral("Name"));
    EXPECT_EQ(s.fields.captions[2], QStringLiteral("Department"));
    EXPECT_EQ(s.photoCount, 1);
    EXPECT_EQ(s.photoSlots[0].sourceLetter, QLatin1Char('a'));
    EXPECT_EQ(s.currentSerial, 1);
    bool serialBarcode = false;
    // The loop passes if any object is a type-8 barcode whose field is -1, which is the case this
    // test counts as the serial barcode.
    for (const CardObject& o : s.objects)
        serialBarcode |= o.kind == carddb::FieldType::Barcode && o.barcodeType == 8 && o.barcodeField == -1;
    EXPECT_TRUE(serialBarcode);
    // Name and Department shrink to fit.
    for (const CardObject& o : s.objects) {
        if (o.kind == carddb::FieldType::UserField) {
            EXPECT_NE(o.designerAdjust, 0) << o.fieldNumber;
        }
    }
    ASSERT_TRUE(s.cardSize.has_value());
    EXPECT_DOUBLE_EQ(s.cardSize->width, 85.6);
    CloseCard(s, env());

    // A second start changes nothing.
    const QByteArray registryBefore = tmp.read(QStringLiteral("Ini/cardinfo.ini"));
    const QByteArray cardBefore = tmp.read(QStringLiteral("Cards/Velkarion Lite Default/card.mdb"));
    ASSERT_TRUE(EnsureDefaultCard(reg).ok());
    EXPECT_EQ(tmp.read(QStringLiteral("Ini/cardinfo.ini")), registryBefore);
    EXPECT_EQ(tmp.read(QStringLiteral("Cards/Velkarion Lite Default/card.mdb")), cardBefore);
}

TEST_F(CardFixture, AnUnregisteredDefaultCardDatabaseIsNeverOverwritten)
{
    carddb::CardBuilder own;
    own.userField(QStringLiteral("Badge holder"), 1, 1, 30, 5);
    const QString file = tmp.file(QStringLiteral("Cards/Velkarion Lite Default/card.mdb"));
    ASSERT_TRUE(own.write(file).ok());
    const QByteArray before = tmp.read(QStringLiteral("Cards/Velkarion Lite Default/card.mdb"));

    // The card database exists but the registry has no entry, so EnsureDefaultCard must register
    // the directory without writing over the file. The caption read back proves that the builder's
    // card was loaded, not a fresh default.
    ASSERT_TRUE(EnsureDefaultCard(CardRegistry(tmp.home())).ok());
    EXPECT_EQ(tmp.read(QStringLiteral("Cards/Velkarion Lite Default/card.mdb")), before);
    CardState s;
    load(s, DefaultCardName());
    EXPECT_EQ(s.fields.captions[1], QStringLiteral("Badge holder"));
}
