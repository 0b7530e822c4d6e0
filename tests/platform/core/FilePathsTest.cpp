/*
 * Tests JoinPath and ToNativePath, case-insensitive path lookup, the paths ProgramHome gives, and
 * WriteNewFile's refusal to write where anything already stands. Expected paths are written with
 * forward slashes and turned into native separators by Native.
 */
#include "platform/core/FilePaths.h"
#include "platform/core/ProgramHome.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using platform::FindPathIgnoringCase;
using platform::JoinPath;

QString Native(const QString& generic) { return QDir::toNativeSeparators(generic); }

TEST(FilePathsTest, JoinPathTakesEitherSeparatorOnce)
{
    const struct {
        const char* dir;
        const char* rest;
        const char* expected;
    } cases[] = {
        {"/home/velk", "\\logo.JPG", "/home/velk/logo.JPG"},
        {"/home/velk\\", "\\Spread\\card.ss3", "/home/velk/Spread/card.ss3"},
        {"/home/velk//", "Cards/Staff", "/home/velk/Cards/Staff"},
        {"/", "\\Ini", "/Ini"},
        {"", "\\Ini\\cardinfo.ini", "Ini/cardinfo.ini"},
        {"/home/velk", "", "/home/velk"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.dir, c.rest), Native(c.expected)) << c.dir << " + " << c.rest;
    // ToNativePath turns backslashes into the platform separator.
    EXPECT_EQ(platform::ToNativePath("\\Spread\\card.ss3"), Native("/Spread/card.ss3"));
}

TEST(FilePathsTest, FindsExistingPathsWithoutRegardToCase)
{
    testsupport::TempHome home;
    home.write("INI/CardInfo.INI", "[Cards]\n");
    // The two names differ only in case, so the test can check that an exact match is preferred.
    home.write("Photos/00001234.JPG", "x");
    home.write("Photos/00001234.jpg", "y");
    const QString base = home.dir();

    // Each part of the path is matched against the entries found so far, without regard to case.
    // Once a part is not found, it and everything after it are kept as asked, so Velkarion.ini
    // lands under the found INI folder.
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"/Ini/cardinfo.ini", "/INI/CardInfo.INI"},
        {"\\ini\\CARDINFO.ini", "/INI/CardInfo.INI"},
        {"/Photos/00001234.jpg", "/Photos/00001234.jpg"}, // exact match wins
        {"/photos/00001234.JPG", "/Photos/00001234.JPG"},
        {"/Nope/Ini/cardinfo.ini", "/Nope/Ini/cardinfo.ini"},  // nothing found: as spelled
        {"/Ini/Velkarion.ini", "/INI/Velkarion.ini"},          // new file in the existing dir
        {"/ini/New/Sub.ini", "/INI/New/Sub.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPathIgnoringCase(base + c.asked), Native(base + c.found)) << c.asked;
}

TEST(FilePathsTest, ProgramHomeFindsItsIniFilesWithoutRegardToCase)
{
    testsupport::TempHome home;
    home.write("INI/CardInfo.INI", "[Cards]\n");
    // directory() drops the trailing slash. cardInfoIni finds the existing INI/CardInfo.INI, and
    // programIni, which does not exist, is placed in that found INI folder.
    const platform::ProgramHome programHome(home.dir() + "/");
    EXPECT_EQ(programHome.directory(), Native(QDir::cleanPath(home.dir())));
    EXPECT_EQ(programHome.cardInfoIni(), Native(home.dir() + "/INI/CardInfo.INI"));
    EXPECT_EQ(programHome.programIni(), Native(home.dir() + "/INI/Velkarion.ini"));
    EXPECT_EQ(programHome.iniDirectory(), Native(home.dir() + "/INI"));
    EXPECT_EQ(programHome.path("\\Spread\\card.ss3"), Native(home.dir() + "/Spread/card.ss3"));

    // Locate from the same directory gives a home with the same directory.
    EXPECT_EQ(platform::ProgramHome::Locate(home.dir()).directory(), programHome.directory());
}

// A staged file is written only where nothing stands, so a link placed at its
// name can never carry the write elsewhere.
TEST(FilePathsTest, WriteNewFileNeverReplacesOrFollowsWhatStandsThere)
{
    testsupport::TempHome home;
    const QString dir = home.dir();
    home.write("outside/target.jpg", "untouched");
    home.write("photos/taken.jpg", "old");
    // A link to an existing file, a dangling link, a folder and a missing parent folder each stand
    // where a write is asked for.
    QFile::link(dir + "/outside/target.jpg", dir + "/photos/link.jpg");
    QFile::link(dir + "/outside/missing.jpg", dir + "/photos/dangling.jpg");
    QDir(dir).mkpath("photos/folder.jpg");

    const struct {
        const char* name;
        bool written;
    } cases[] = {
        {"photos/new.jpg", true},
        {"photos/taken.jpg", false},
        {"photos/link.jpg", false},
        {"photos/dangling.jpg", false},
        {"photos/folder.jpg", false},
        {"photos/no-such-folder/new.jpg", false},
    };
    // Only new.jpg is written. Every other write fails and leaves what stands there untouched, and
    // nothing appears at the dangling link's target.
    for (const auto& c : cases)
        EXPECT_EQ(platform::WriteNewFile(dir + "/" + c.name, "picture").ok(), c.written) << c.name;

    EXPECT_EQ(home.read("photos/new.jpg"), "picture");
    EXPECT_EQ(home.read("photos/taken.jpg"), "old");
    EXPECT_EQ(home.read("outside/target.jpg"), "untouched");
    EXPECT_FALSE(QFile::exists(dir + "/outside/missing.jpg"));
}

} // namespace
