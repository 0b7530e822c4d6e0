/*
 * Tests for CardRegistry against ini files written into a fresh TempHome. They cover resolving
 * program-relative paths and reading a card's database entry, photo directory, serial counter and
 * serial ranges. They also cover listing and registering cards under the NumCards limit, settings
 * from two other ini files, and finding ini files whatever the case of their names. RegistryTest
 * gives each test its own home, a registry bound to it, ini() to replace cardinfo.ini, and home()
 * to build expected paths in native separators.
 */
#include "cardstore/CardRegistry.h"
#include "platform/core/ProfileFile.h"
#include "tests/support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace cardstore;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    testsupport::TempHome tmp;
    CardRegistry registry{tmp.home()};
    // Overwrites the whole cardinfo.ini, so each call starts from exactly the given text.
    void ini(const QByteArray& text) { tmp.write(QStringLiteral("Ini/cardinfo.ini"), text); }
    // Expected paths are built in native separators, matching the form ResolveRegistryPath
    // returns.
    QString home(const QString& rest) { return QDir::toNativeSeparators(tmp.dir() + rest); }
};

} // namespace

TEST_F(RegistryTest, ResolvesProgramRelativeValues)
{
    // Values starting with "." are joined to the program home whether they use backslashes or
    // slashes. Absolute paths are returned unchanged.
    EXPECT_EQ(registry.ResolveRegistryPath(QStringLiteral(".\\Cards\\Staff\\card.mdb")), home(QStringLiteral("/Cards/Staff/card.mdb")));
    EXPECT_EQ(registry.ResolveRegistryPath(QStringLiteral("./Cards/Staff")), home(QStringLiteral("/Cards/Staff")));
    EXPECT_EQ(registry.ResolveRegistryPath(QStringLiteral("/srv/cards/card.mdb")), QStringLiteral("/srv/cards/card.mdb"));
}

TEST_F(RegistryTest, ReadsDatabaseEntryPhotoDirectoryAndCounters)
{
    // CRLF line endings. Start "1234xyz" is expected to read as 1234 from its leading digits, and
    // PhotoDirectory's trailing backslash is expected to be dropped.
    ini("[cards]\r\nNumCards=1\r\ncard1=Staff\r\n"
        "[Staff.info]\r\nDBQ=.\\Cards\\Staff\\card.mdb\r\nDriver=access97\r\n"
        "PhotoDirectory=/data/Photos\\\r\nStart=1234xyz\r\nInc=-2\r\n"
        "SnStart2=1000\r\nSnStop2=1999\r\nSnPath2=E:\\Batch2\r\n");
    const auto entry = registry.ReadCardDatabaseEntry(QStringLiteral("Staff"));
    ASSERT_TRUE(entry.ok()) << entry.error().toStdString();
    EXPECT_EQ(entry->path, home(QStringLiteral("/Cards/Staff/card.mdb")));
    EXPECT_EQ(entry->driver, QStringLiteral("access97"));
    EXPECT_EQ(registry.ReadPhotoDirectory(QStringLiteral("Staff")).value(), QStringLiteral("/data/Photos"));
    const SerialCounter counter = registry.ReadSerialCounter(QStringLiteral("Staff"));
    EXPECT_EQ(counter.start, 1234);
    EXPECT_EQ(counter.inc, -2);
    const SerialRange range = registry.ReadSerialRange(QStringLiteral("Staff"), 2);
    EXPECT_EQ(range.start, 1000);
    EXPECT_EQ(range.stop, 1999);
    EXPECT_EQ(range.path, QStringLiteral("E:\\Batch2"));
    // With no SnStop1 key, range 1 reads a stop of 0.
    EXPECT_EQ(registry.ReadSerialRange(QStringLiteral("Staff"), 1).stop, 0);
    // For a card with no section, the counter starts at 1.
    EXPECT_EQ(registry.ReadSerialCounter(QStringLiteral("Other")).start, 1);   // defaults
    // With no ContentsDB key, a card's records are in its own database, so its own name is
    // returned.
    EXPECT_EQ(registry.ReadContentsCard(QStringLiteral("Staff")), QStringLiteral("Staff"));
}

TEST_F(RegistryTest, ListsCardsUpToNumCardsSkippingEmptyKeys)
{
    // NumCards=3 bounds the scan: the empty card2 is skipped and card4, beyond NumCards, is
    // ignored.
    ini("[Cards]\nNumCards=3\ncard1=Alpha\ncard2=\ncard3=Gamma\ncard4=Beyond\n");
    EXPECT_EQ(registry.ListCards(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
    // A NumCards far above the keys stops after the last key.
    ini("[Cards]\nNumCards=2000000000\ncard1=Alpha\ncard3=Gamma\n");
    EXPECT_EQ(registry.ListCards(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
}

TEST_F(RegistryTest, RegisteringTakesTheFirstEmptyKey)
{
    // Beta fills the empty card2 key, so it lists between Alpha and Gamma. NumCards is expected to
    // become 4, Import is written as "False", and the leading comment line survives the rewrite.
    ini("; registry\n[Cards]\nNumCards=3\ncard1=Alpha\ncard2=\ncard3=Gamma\n");
    CardRegistration reg;
    reg.dbq = QStringLiteral(".\\Cards\\Beta\\card.mdb");
    reg.photoDirectory = QStringLiteral(".\\Cards\\Beta");
    ASSERT_TRUE(registry.RegisterCard(QStringLiteral("Beta"), reg).ok());
    EXPECT_EQ(registry.ListCards(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("Beta")));
    const platform::ProfileFile file(tmp.home().cardInfoIni());
    EXPECT_EQ(file.readString(QStringLiteral("cards"), QStringLiteral("NumCards")), QStringLiteral("4"));
    EXPECT_EQ(file.readString(QStringLiteral("Beta.info"), QStringLiteral("Import")), QStringLiteral("False"));
    EXPECT_TRUE(tmp.read(QStringLiteral("Ini/cardinfo.ini")).startsWith("; registry\n"));

    // A hand-set NumCards that would hide the new card is raised.
    ini("[Cards]\nNumCards=0\ncard1=Alpha\n");
    ASSERT_TRUE(registry.RegisterCard(QStringLiteral("Beta"), reg).ok());
    EXPECT_EQ(registry.ListCards(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // The first card of a fresh registry makes NumCards 1.
    ini(QByteArray());
    ASSERT_TRUE(registry.RegisterCard(QStringLiteral("First"), reg).ok());
    EXPECT_EQ(platform::ProfileFile(tmp.home().cardInfoIni()).readString(QStringLiteral("Cards"), QStringLiteral("NumCards")),
              QStringLiteral("1"));
}

TEST_F(RegistryTest, PerCardSettingsOfTheOtherIniFiles)
{
    // SpecialSectionActive=2 counts as true. Only the first three characters of UserNum are
    // expected back. Cards without these entries fall back to defaults: secs −1, path UNIDATA
    // under the home, the text "temporary card" and a fixed colour.
    tmp.write(QStringLiteral("Ini/Velkarion.ini"), "[Staff.info]\nSpecialSectionActive=2\nPhotoDirectory=/special\n");
    tmp.write(QStringLiteral("Ini/velcat32.ini"), "[Bureau]\nUserNum=12345\n");
    EXPECT_TRUE(registry.ReadSpecialSectionActive(QStringLiteral("Staff")));
    EXPECT_FALSE(registry.ReadSpecialSectionActive(QStringLiteral("Other")));
    EXPECT_EQ(registry.ReadSpecialPhotoDirectory(QStringLiteral("Staff")), QStringLiteral("/special"));
    EXPECT_EQ(registry.ReadBureauUserNumber(), QStringLiteral("123"));
    const InterfaceSettings s = registry.ReadInterfaceSettings(QStringLiteral("Staff"));
    EXPECT_EQ(s.secs, -1);
    EXPECT_EQ(s.path, home(QStringLiteral("/UNIDATA")));
    EXPECT_EQ(registry.ReadTempCardText(QStringLiteral("Staff")), QStringLiteral("temporary card"));
    EXPECT_EQ(registry.ReadTempCardTextColor(QStringLiteral("Staff")), 16750383);
}

TEST_F(RegistryTest, FindsIniFilesWhateverTheirCase)
{
    // Upper-case directory and file names, with lower-case section and key names, must still be
    // found.
    tmp.write(QStringLiteral("INI/CardInfo.INI"), "[cards]\nnumcards=1\nCARD1=Upper\n");
    EXPECT_EQ(registry.ListCards(), QStringList{QStringLiteral("Upper")});
}
