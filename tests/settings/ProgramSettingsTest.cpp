/*
 * Tests ProgramSettings against an ini file written into a temporary home. The fixture replaces
 * the file's text with store, and the next call to a reader sees the new text without building a
 * new settings object. The writer calls change single keys and keep the rest of the file,
 * including comment lines.
 */
#include "settings/ProgramSettings.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using settings::KeyModifier;
using settings::ProgramSettings;

namespace {

// The temporary home is declared first so that it exists before the settings object is built from
// its program ini path.
class ProgramSettingsTest : public ::testing::Test {
protected:
    testsupport::TempHome tmp;
    ProgramSettings ini{tmp.home().programIni()};

    // Replaces the whole program ini with the given text.
    void store(const QByteArray& text) { tmp.write(QStringLiteral("Ini/Velkarion.ini"), text); }
};

// With no file, every reader returns its default. Shutter modes and camera kinds are indexed 1 and
// 2, and the card section and photo lookups take a name.
TEST_F(ProgramSettingsTest, MissingFileGivesEveryDefault)
{
    EXPECT_EQ(ini.lastCard(), QString());
    EXPECT_EQ(ini.fileImportType(), 0);
    EXPECT_EQ(ini.shutterMode(1), 1);
    EXPECT_EQ(ini.shutterMode(2), 1);
    EXPECT_EQ(ini.basicPrintMode(), 0);
    EXPECT_FALSE(ini.downloadLastPhoto());
    EXPECT_EQ(ini.thumbnailQuality(), 90);
    EXPECT_TRUE(ini.printBlackPhotos());
    EXPECT_EQ(ini.printMode(), 0);
    EXPECT_EQ(ini.printerSettings().values, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(ini.printSide(), 3);
    EXPECT_EQ(ini.bureau(), 0);
    EXPECT_FALSE(ini.tempCard());
    EXPECT_FALSE(ini.preview());
    EXPECT_FALSE(ini.backwardsCompatiblePrinting());
    EXPECT_TRUE(ini.ignoreDatePrintFormat());
    EXPECT_EQ(ini.pauseAfter(), -2);
    EXPECT_EQ(ini.printTime(), -2);
    EXPECT_FALSE(ini.serial().start.has_value());
    EXPECT_FALSE(ini.serial().inc.has_value());
    EXPECT_EQ(ini.functionKeys(), settings::FunctionKeyMacros{});
    EXPECT_EQ(ini.cameraKind(1), -1);
    EXPECT_EQ(ini.cameraKind(2), -1);
    EXPECT_EQ(ini.pictureQuality(), 90);
    EXPECT_FALSE(ini.dateSave());
    EXPECT_EQ(ini.paperTypeIndex(), 0);
    EXPECT_EQ(ini.currentLayout(), QStringLiteral("0,0,0,0,0,0,0,0"));
    EXPECT_EQ(ini.paperTypeLayout(QStringLiteral("Lumo-8")), QStringLiteral("0,0,0,0,0,0,0,0"));
    const settings::MagstripeKeys stripe = ini.magstripe();
    EXPECT_EQ(stripe.isoMagstripe, 1);
    EXPECT_EQ(stripe.assumeSettings, 0);
    EXPECT_EQ(stripe.fieldSeparator, 1);
    EXPECT_EQ(stripe.bpi, (std::array<int, 3>{210, 75, 210}));
    EXPECT_EQ(stripe.lrc, (std::array<int, 3>{7, 5, 5}));
    EXPECT_EQ(stripe.sentinels[0], QStringLiteral("%,?,^"));
    EXPECT_EQ(stripe.sentinels[2], QStringLiteral(";,?,="));
    const settings::BarcodeKeys barcode = ini.barcode();
    EXPECT_EQ(barcode.prefix, -1);
    EXPECT_EQ(barcode.numDigits, -1);
    EXPECT_EQ(barcode.reduction, 0);
    EXPECT_FALSE(barcode.bearers);
    EXPECT_EQ(ini.bold(), 2);
    EXPECT_EQ(ini.fontPlus(), 0);
    EXPECT_FALSE(ini.tempText());
    EXPECT_FALSE(ini.dualStation());
    EXPECT_EQ(ini.photoQuality(QStringLiteral("Face")), 90);
    EXPECT_EQ(ini.photoQuality(QStringLiteral("Thumbprint")), 90);
    EXPECT_FALSE(ini.cardSection(QStringLiteral("Staff.info")).specialSectionActive);
    EXPECT_EQ(ini.cardSection(QStringLiteral("Staff.info")).photoDirectory, QString());
    EXPECT_EQ(ini.windowPlacement(), (settings::WindowPlacement{0, 0, 640, 480, 0, 5}));
    EXPECT_FALSE(ini.dealer().companyName.isEmpty());
}

// Keys ending in B feed index 2. A serial start of "  1200ab" reads as 1200, while "x" gives no
// increment. Track2Sentinels fills sentinels[1], and window keys left out keep their defaults.
// Dealer keys left out come from DefaultDealer.
TEST_F(ProgramSettingsTest, StoredValuesAreReadWithTheirRules)
{
    store("[General]\nLastDB=Staff Pass\nShutterModeB=0\nBasicPrintMode=1\nAdLastPict=1\n"
          "[Print]\nPrinterSettings=3,-4,7,8\nBureau=1\n"
          "[Serial]\nStart=  1200ab\nInc=x\n"
          "[FunctionKey]\nCtrlF3=Visitor\nShiftF9=Contractor\n"
          "[CameraInfo]\nCameraB=24\n"
          "[Track]\n[Magstripe]\nTrack2Sentinels=%,?,^\n"
          "[WNDSTATUS]\nLEFT=10\nRIGHT=810\nSHOWCMD=3\n"
          "[Custom]\nCompanyName=Badge Office Ltd\n");
    EXPECT_EQ(ini.lastCard(), QStringLiteral("Staff Pass"));
    EXPECT_EQ(ini.shutterMode(1), 1);
    EXPECT_EQ(ini.shutterMode(2), 0);
    EXPECT_EQ(ini.basicPrintMode(), 1);
    EXPECT_TRUE(ini.downloadLastPhoto());
    EXPECT_EQ(ini.printerSettings().values, (std::array<int, 4>{3, -4, 7, 8}));
    EXPECT_EQ(ini.bureau(), 1);
    EXPECT_EQ(ini.serial().start, 1200);
    EXPECT_FALSE(ini.serial().inc.has_value());
    const auto keys = ini.functionKeys();
    EXPECT_EQ(keys.text(KeyModifier::Ctrl, 3), QStringLiteral("Visitor"));
    EXPECT_EQ(keys.text(KeyModifier::Shift, 9), QStringLiteral("Contractor"));
    EXPECT_EQ(keys.text(KeyModifier::None, 3), QString());
    EXPECT_EQ(ini.cameraKind(2), 24);
    EXPECT_EQ(ini.magstripe().sentinels[1], QStringLiteral("%,?,^"));
    EXPECT_EQ(ini.windowPlacement(), (settings::WindowPlacement{10, 0, 810, 480, 0, 3}));
    EXPECT_EQ(ini.dealer().companyName, QStringLiteral("Badge Office Ltd"));
    EXPECT_EQ(ini.dealer().webPage, settings::DefaultDealer().webPage);
}

// A compression of 0 gives the default 90. LockCompression=1 forces 90, but 2 does not.
TEST_F(ProgramSettingsTest, PictureQualityFollowsCompressionAndItsLock)
{
    struct Case {
        const char* text;
        int quality;
    };
    const Case cases[] = {
        {"[Database]\nCompression=75\n", 75},
        {"[Database]\nCompression=0\n", 90},
        {"[Database]\nCompression=75\nLockCompression=1\n", 90},
        {"[Database]\nCompression=75\nLockCompression=2\n", 75},
    };
    // Each store replaces the file, so cases do not leak into one another.
    for (const Case& c : cases) {
        store(c.text);
        EXPECT_EQ(ini.pictureQuality(), c.quality) << c.text;
    }
}

// Printer settings stop at the first field that is not a number, and the fields not read stay 0.
TEST_F(ProgramSettingsTest, PrinterSettingsAreReadAsFarAsTheirNumbersGo)
{
    struct Case {
        const char* text;
        std::array<int, 4> values;
    };
    const Case cases[] = {
        {"3,4", {3, 4, 0, 0}},
        {"a,b,c,d", {0, 0, 0, 0}},
        {"1,2,x,4", {1, 2, 0, 0}},
        {" 5, +6,-7,8", {5, 6, -7, 8}},
        {"3x,4,5,6", {3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        store(QByteArray("[Print]\nPrinterSettings=") + c.text + "\n");
        EXPECT_EQ(ini.printerSettings().values, c.values) << c.text;
    }
}

// LastDB is cut to 128 characters and a function-key macro to 99.
TEST_F(ProgramSettingsTest, LongValuesAreCutAsTheirBuffersCut)
{
    store("[General]\nLastDB=" + QByteArray(200, 'n') + "\n[FunctionKey]\nF1=" + QByteArray(150, 'k') + "\n");
    EXPECT_EQ(ini.lastCard().size(), 128);
    EXPECT_EQ(ini.functionKeys().plain[0].size(), 99);
}

// Every writer must succeed, and the readers must then return the written values. The leading
// comment line must survive at the start of the file.
TEST_F(ProgramSettingsTest, WritersStoreWhatTheReadersRead)
{
    store("; dealer's note\n[General]\nLastDB=Old\n");
    settings::FunctionKeyMacros macros;
    macros.text(KeyModifier::Ctrl, 3) = QStringLiteral("Visitor");
    macros.text(KeyModifier::None, 1) = QStringLiteral("Staff");
    const settings::WindowPlacement placement{5, 6, 705, 506, 0, 3};
    ASSERT_TRUE(ini.writeFunctionKeys(macros).ok());
    ASSERT_TRUE(ini.writeWindowPlacement(placement).ok());
    ASSERT_TRUE(ini.writeSerial(1200, 5).ok());
    ASSERT_TRUE(ini.writeLastCard(QStringLiteral("Staff Pass")).ok());
    ASSERT_TRUE(ini.writeShutterMode(2, 0).ok());
    ASSERT_TRUE(ini.writeBasicPrintMode(1).ok());
    ASSERT_TRUE(ini.writePrintMode(1).ok());
    ASSERT_TRUE(ini.writePreview(true).ok());
    ASSERT_TRUE(ini.writePaperTypeIndex(4).ok());

    EXPECT_EQ(ini.functionKeys(), macros);
    EXPECT_EQ(ini.windowPlacement(), placement);
    EXPECT_EQ(ini.serial().start, 1200);
    EXPECT_EQ(ini.serial().inc, 5);
    EXPECT_EQ(ini.lastCard(), QStringLiteral("Staff Pass"));
    EXPECT_EQ(ini.shutterMode(2), 0);
    EXPECT_EQ(ini.basicPrintMode(), 1);
    EXPECT_EQ(ini.printMode(), 1);
    EXPECT_TRUE(ini.preview());
    EXPECT_EQ(ini.paperTypeIndex(), 4);
    const QByteArray text = tmp.read(QStringLiteral("Ini/Velkarion.ini"));
    EXPECT_TRUE(text.startsWith("; dealer's note")) << text.constData();
    EXPECT_TRUE(text.contains("CtrlF3=Visitor"));
    EXPECT_TRUE(text.contains("Start=1200"));
}

// With BackwardsCompPrinting set and no Bold key, bold defaults to 0 rather than 2. Nonzero
// DualStation and BarcodeBearers values read as true. ThumbnailComp=250 gives a Thumbprint quality
// of 100, and card section names match in any case.
TEST_F(ProgramSettingsTest, DrawingPrintingAndPhotoKeys)
{
    store("[General]\nThumbnailComp=250\n[Print]\nBackwardsCompPrinting=1\nTempText=1\nDualStation=3\n"
          "[Privilege]\nFontPlus=-40\n[barcode]\nBarcodePrefix=7\nBarcodeNumDigits=10\nReduction=15\nBarcodeBearers=2\n"
          "[Database]\nCompression=0\n[Staff.info]\nSpecialSectionActive=1\nPhotoDirectory=/special\n");
    EXPECT_EQ(ini.bold(), 0);   // the compatible default
    EXPECT_TRUE(ini.tempText());
    EXPECT_TRUE(ini.dualStation());
    EXPECT_EQ(ini.fontPlus(), -40);
    const settings::BarcodeKeys barcode = ini.barcode();
    EXPECT_EQ(barcode.prefix, 7);
    EXPECT_EQ(barcode.numDigits, 10);
    EXPECT_EQ(barcode.reduction, 15);
    EXPECT_TRUE(barcode.bearers);
    EXPECT_EQ(ini.photoQuality(QStringLiteral("Thumbprint")), 100);
    EXPECT_EQ(ini.photoQuality(QStringLiteral("Face")), 90);
    EXPECT_TRUE(ini.cardSection(QStringLiteral("staff.INFO")).specialSectionActive);
    EXPECT_EQ(ini.cardSection(QStringLiteral("Staff.info")).photoDirectory, QStringLiteral("/special"));

    // An explicit Bold value wins over the compatible default.
    store("[General]\nBold=3\n[Print]\nBackwardsCompPrinting=1\n");
    EXPECT_EQ(ini.bold(), 3);
}

// Each writer changes only its own key, so camera kind 1 keeps its default of -1 after kind 2 is
// written.
TEST_F(ProgramSettingsTest, WritersKeepTheirKeys)
{
    ASSERT_TRUE(ini.writeCameraKind(2, 24).ok());
    ASSERT_TRUE(ini.writeFileImportType(5).ok());
    ASSERT_TRUE(ini.writeCurrentLayout(QStringLiteral("1,2,3,4,5,6,2,1")).ok());
    EXPECT_EQ(ini.cameraKind(2), 24);
    EXPECT_EQ(ini.cameraKind(1), -1);
    EXPECT_EQ(ini.fileImportType(), 5);
    EXPECT_EQ(ini.currentLayout(), QStringLiteral("1,2,3,4,5,6,2,1"));
}

} // namespace
