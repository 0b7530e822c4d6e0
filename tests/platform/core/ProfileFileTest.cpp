/*
 * Tests how ProfileFile reads, writes and edits INI-style text, using a fixture that points one
 * ProfileFile at Ini/cardinfo.ini inside a TempHome. Most tests first write kSample, a CRLF file
 * with a repeated section, duplicate keys, comments, junk, mixed encodings and an unterminated
 * last line, and then compare reads with expected values or the file's bytes with exact expected
 * bytes. Writes must change only the lines they concern, keep the file's line endings, encoding
 * and byte order mark, leave no .lck file behind, and refuse names or values that would add lines
 * or sections. edit() groups several changes into one write that is applied entirely or not at
 * all.
 */
#include "platform/core/ProfileFile.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>

namespace {

using platform::ProfileEdit;
using platform::ProfileFile;

// Two sections of one name (the first wins), duplicate keys, comments, junk,
// an 8-bit value next to a UTF-8 one, and an unterminated last line.
const QByteArray kSample =
    "; written by hand\r\n"
    "[Cards]\r\n"
    "NumCards=2\r\n"
    "card1 = Staff \r\n"
    "Card2=\"  Visitors  \"\r\n"
    "junk line without equals\r\n"
    "Empty=\r\n"
    "Neg=-1\r\n"
    "Mixed=12ab\r\n"
    "Letters=x\r\n"
    "Spaced=   42  \r\n"
    "Big=99999999999\r\n"
    ";Commented=1\r\n"
    "\r\n"
    "[cards]\r\n"
    "NumCards=99\r\n"
    "Other=hidden\r\n"
    "\r\n"
    "[Staff.info]\r\n"
    "DBQ=.\\Cards\\Staff\\card.mdb\r\n"
    "Information=Caf\xc3\xa9\r\n"
    "Legacy=Caf\xe9\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "[Last]\r\n"
    "Tail=end";

// Members are initialised in declaration order, so home exists before path is taken from it and
// path before ini is built from it.
class ProfileFileTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    QString path = home.file(QStringLiteral("Ini/cardinfo.ini"));
    ProfileFile ini{path};

    // Each call replaces the file's whole content, so a test can reset it before every case.
    void writeSample(const QByteArray& bytes = kSample) { home.write(QStringLiteral("Ini/cardinfo.ini"), bytes); }
    QByteArray bytes() const { return home.read(QStringLiteral("Ini/cardinfo.ini")); }
};

// A maxChars of 0 leaves the result whole; a positive count cuts it, as 6 turns
// ".\Cards\Staff\card.mdb" into ".\Card".
struct StringCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    int maxChars;
    QString expected;
};

TEST_F(ProfileFileTest, ReadsStringsWithProfileRules)
{
    writeSample();
    // The sample has both [Cards] with NumCards=2 and a later [cards] with NumCards=99, so getting
    // "2" shows that only the first section of a name is read.
    const StringCase cases[] = {
        {"CARDS", "numcards", "d", 0, "2"},                 // case-insensitive, first section wins
        {"Cards", "Card1", "d", 0, "Staff"},                // blanks trimmed
        {"Cards", "card2", "d", 0, "  Visitors  "},         // one pair of quotes removed
        {"Cards", "Other", "d", 0, "d"},                    // only in the repeated section
        {"Cards", "junk line without equals", "d", 0, "d"}, // a line without '=' is no key
        {"Cards", "Commented", "d", 0, "d"},
        {"Cards", ";Commented", "d", 0, "d"},
        {"Cards", "Empty", "d", 0, ""},                     // present and empty is not absent
        {"Staff.info", "Information", "d", 0, QStringLiteral("Caf\u00e9")}, // UTF-8
        {"Staff.info", "Legacy", "d", 0, QStringLiteral("Caf\u00e9")},      // Latin-1
        {"Staff.info", "DBQ", "d", 6, ".\\Card"},
        {"Staff.info", "dup", "d", 0, "first"},
        {"Last", "Tail", "d", 0, "end"},
        {"Missing", "Tail", "d", 0, "d"},
        {"Missing", "Tail", "default", 3, "def"},           // the default is cut as well
        {" Last ", " Tail ", "d", 0, "end"},                // names are trimmed like the file's
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(ini.readString(c.section, c.key, c.defaultValue, c.maxChars), c.expected)
            << c.section << "/" << c.key;
    }
}

// Only leading digits count: "12ab" gives 12, "x" and "Staff" give 0, "   42  " gives 42 after
// trimming, 99999999999 clamps to INT_MAX, and an empty value gives 0 while only an absent key
// gives the default 7.
TEST_F(ProfileFileTest, ReadsLeadingDigitsAsInteger)
{
    writeSample();
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"Neg", -1}, {"Mixed", 12}, {"Letters", 0}, {"Empty", 0}, {"Spaced", 42},
        {"card1", 0}, {"Big", INT_MAX}, {"Absent", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readInt("Cards", c.key, 7), c.expected) << c.key;
}

TEST_F(ProfileFileTest, ListsSectionsAndKeysInFileOrder)
{
    writeSample();
    // The later [cards] adds no entry, and key listing skips the junk line, the commented line and
    // the repeated section's NumCards=99 and Other.
    EXPECT_EQ(ini.sections(), QStringList({"Cards", "Staff.info", "Last"}));
    EXPECT_EQ(ini.keys("cards"), QStringList({"NumCards", "card1", "Card2", "Empty", "Neg", "Mixed",
                                              "Letters", "Spaced", "Big"}));
    // "Dup" and "dup" name one key, listed once with the spelling of its first line.
    EXPECT_EQ(ini.keys("Staff.info"), QStringList({"DBQ", "Information", "Legacy", "Dup"}));
    EXPECT_TRUE(ini.hasSection("LAST"));
    EXPECT_TRUE(ini.hasKey("last", "TAIL"));
    EXPECT_FALSE(ini.hasKey("Cards", "junk line without equals"));
}

TEST_F(ProfileFileTest, MissingOrUnreadableFileReadsAsDefaults)
{
    EXPECT_EQ(ini.readString("Cards", "NumCards", "1"), "1");
    EXPECT_EQ(ini.readInt("Cards", "NumCards", 1), 1);
    EXPECT_FALSE(ini.hasSection("Cards"));
    EXPECT_TRUE(ini.sections().isEmpty());

    // A directory at the file's path makes it unreadable: reads still give the default, and the
    // failed write reports the path in native separators.
    ASSERT_TRUE(QDir().mkpath(path)); // a directory where the file should be
    EXPECT_EQ(ini.readString("Cards", "NumCards", "1"), "1");
    const platform::Status written = ini.writeString("Cards", "NumCards", "2");
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(written.error().contains(QDir::toNativeSeparators(path))) << written.error().toStdString();
}

// Each change of the sample and the exact bytes it must leave.
TEST_F(ProfileFileTest, WritesChangeOnlyTheirOwnLines)
{
    // Each case starts from a fresh copy of the sample, so every expected result is kSample with a
    // single change.
    const struct {
        const char* name;
        std::function<platform::Status(ProfileFile&)> change;
        QByteArray expected;
    } cases[] = {
        {"replace in first of two sections",
         [](ProfileFile& f) { return f.writeString("cards", "NUMCARDS", "3"); },
         QByteArray(kSample).replace("NumCards=2\r\n", "NumCards=3\r\n")},
        {"replace keeps the spacing before the value",
         [](ProfileFile& f) { return f.writeString("Cards", "Card1", "Guests"); },
         QByteArray(kSample).replace("card1 = Staff \r\n", "card1 = Guests\r\n")},
        {"new key after the last key of its section",
         [](ProfileFile& f) { return f.writeInt("staff.info", "Start", 1234); },
         QByteArray(kSample).replace("dup=second\r\n", "dup=second\r\nStart=1234\r\n")},
        {"new key after an unterminated last line",
         [](ProfileFile& f) { return f.writeString("Last", "Inc", "1"); },
         QByteArray(kSample) + "\r\nInc=1\r\n"},
        {"new section at the end",
         [](ProfileFile& f) { return f.writeString("Visitors.info", "Driver", "Access97"); },
         QByteArray(kSample) + "\r\n\r\n[Visitors.info]\r\nDriver=Access97\r\n"},
        {"delete key removes every line of it in the section read",
         [](ProfileFile& f) { return f.deleteKey("STAFF.INFO", "DUP"); },
         QByteArray(kSample).replace("Dup=first\r\ndup=second\r\n", "")},
        {"delete section removes every section of the name",
         [](ProfileFile& f) { return f.deleteSection("CARDS"); },
         "; written by hand\r\n" + kSample.mid(kSample.indexOf("[Staff.info]"))},
        {"unchanged value leaves the file as it is",
         [](ProfileFile& f) { return f.writeString("Cards", "Neg", "-1"); }, kSample},
    };
    // Rewriting the sample before each case keeps one case's change from leaking into the next.
    for (const auto& c : cases) {
        writeSample();
        const platform::Status status = c.change(ini);
        ASSERT_TRUE(status.ok()) << c.name << ": " << status.error().toStdString();
        EXPECT_EQ(bytes(), c.expected) << c.name;
        // Every write must remove its lock file, or the next writer would find a lock left behind.
        EXPECT_FALSE(QFile::exists(path + ".lck")) << c.name;
    }
}

// A new file gets its directories created, LF line endings and a blank line before each section
// after the first.
TEST_F(ProfileFileTest, NewFileIsCreatedWithItsDirectoryAndLfLines)
{
    const QString nested = home.dir() + "/New/Dir/velcat32.ini";
    ProfileFile file(nested);
    ASSERT_TRUE(file.writeString("Bureau", "UserNum", "007").ok());
    ASSERT_TRUE(file.writeString("Bureau", "Name", "North").ok());
    ASSERT_TRUE(file.writeString("Other", "K", "v").ok());
    EXPECT_EQ(home.read("New/Dir/velcat32.ini"), "[Bureau]\nUserNum=007\nName=North\n\n[Other]\nK=v\n");

    // Deleting from an absent file succeeds without creating it, since nothing changes.
    ProfileFile untouched(home.dir() + "/Absent/x.ini");
    EXPECT_TRUE(untouched.deleteKey("A", "B").ok());
    EXPECT_FALSE(QFile::exists(home.dir() + "/Absent/x.ini")); // nothing changed, nothing written
}

TEST_F(ProfileFileTest, WrittenValuesReadBackAsWritten)
{
    // Reads trim blanks and strip one pair of quotes, so each of these values must be written in a
    // form that reads back unchanged, including leading and trailing spaces, quotes, "=" and ";".
    const QString values[] = {
        " padded ", "\"quoted\"", "", QStringLiteral("Caf\u00e9 \u20ac"), "a=b;c", "\"", "-5",
    };
    for (const QString& value : values) {
        ASSERT_TRUE(ini.writeString("Values", "V", value).ok()) << value.toStdString();
        // The default differs from every value, so an empty string written must not read back as
        // absent.
        EXPECT_EQ(ini.readString("Values", "V", "default"), value) << value.toStdString();
    }
}

// Each case would add a line, put "=" in a key, leave a name empty, close a section early with "]"
// or start a key with ";"; every one must fail with a message and leave the file as it was.
TEST_F(ProfileFileTest, RejectsTextThatWouldBreakTheFile)
{
    writeSample();
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Cards", "NumCards", "2\r\n[Evil]"}, {"Cards", "a=b", "1"}, {"Cards", "", "1"},
        {"Ca]rds", "K", "1"},                 {"", "K", "1"},        {"Cards", ";K", "1"},
        {"Cards\nX", "K", "1"},
    };
    for (const auto& c : cases) {
        const platform::Status status = ini.writeString(c.section, c.key, c.value);
        EXPECT_FALSE(status.ok()) << c.section << "/" << c.key;
        EXPECT_FALSE(status.error().isEmpty());
    }
    EXPECT_EQ(bytes(), kSample);
}

// A file that already holds an 8-bit non-UTF-8 byte receives new text as single bytes, while a
// pure ASCII file receives UTF-8, and both read back as the same string.
TEST_F(ProfileFileTest, EightBitFileGetsEightBitText)
{
    writeSample("[A]\nName=Caf\xe9\n");
    ASSERT_TRUE(ini.writeString("A", "Other", QStringLiteral("Zo\u00eb")).ok());
    EXPECT_EQ(bytes(), "[A]\nName=Caf\xe9\nOther=Zo\xeb\n");
    EXPECT_EQ(ini.readString("A", "Other"), QStringLiteral("Zo\u00eb"));

    writeSample("[A]\nName=Cafe\n");
    ASSERT_TRUE(ini.writeString("A", "Other", QStringLiteral("Zo\u00eb")).ok());
    EXPECT_EQ(bytes(), "[A]\nName=Cafe\nOther=Zo\xc3\xab\n");
}

// The UTF-8 byte order mark stays at the start on rewrite and is not taken as part of the name
// "[A]", so "a" still finds the section.
TEST_F(ProfileFileTest, ByteOrderMarkIsKeptAndNotPartOfTheFirstSection)
{
    writeSample("\xEF\xBB\xBF[A]\r\nk=v\r\n");
    EXPECT_EQ(ini.readString("a", "K"), "v");
    ASSERT_TRUE(ini.writeString("A", "k", "w").ok());
    EXPECT_EQ(bytes(), "\xEF\xBB\xBF[A]\r\nk=w\r\n");
}

TEST_F(ProfileFileTest, EditAppliesAllChangesOrNone)
{
    writeSample("[Cards]\nNumCards=1\ncard1=Staff\n");
    // Reads inside the callback see writes made earlier in the same callback, and all changes
    // reach the file in one write.
    const platform::Status status = ini.edit([](ProfileEdit& e) {
        const int n = e.readString("Cards", "NumCards", "0").toInt();
        e.writeString("Cards", "card2", "Visitors");
        e.writeString("Cards", "NumCards", QString::number(n + 1));
        EXPECT_EQ(e.readString("cards", "CARD2"), "Visitors"); // sees its own changes
        e.writeString("Visitors.info", "Driver", "Dbase");
    });
    ASSERT_TRUE(status.ok()) << status.error().toStdString();
    // card2 goes after the last key of [Cards], NumCards goes from 1 to 2, and the new section
    // follows a blank line.
    EXPECT_EQ(bytes(), "[Cards]\nNumCards=2\ncard1=Staff\ncard2=Visitors\n\n[Visitors.info]\nDriver=Dbase\n");

    const QByteArray before = bytes();
    // The value with a line break fails, so the deleteSection before it in the same callback must
    // not be applied either.
    const platform::Status failed = ini.edit([](ProfileEdit& e) {
        e.deleteSection("Cards");
        e.writeString("Visitors.info", "Bad", "two\nlines");
    });
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(bytes(), before);
}

} // namespace
