// Damaged card database files: every reader gives a clear error or the rows
// it can read; none may crash, hang or allocate beyond the file's size. The
// mutations are drawn from a fixed seed, so every run feeds the same files.
#include "carddb/CardStorage.h"

#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

using carddb::DatabaseKind;

struct Seed {
    const char* folder;   // below the fixtures
    DatabaseKind kind;
    QStringList files;    // the first one is the table
};

QByteArray Load(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void Save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Opens the table and reads everything; true when it read, false when it
// gave an error (which must then say something).
bool ReadAll(DatabaseKind kind, const QString& dir, const QString& table)
{
    auto db = carddb::OpenCardStorage(kind, dir);
    if (!db.ok())
        return false;
    auto def = db.value()->tableDef(table);
    auto rows = db.value()->readRows(table);
    if (!rows.ok()) {
        EXPECT_FALSE(rows.error().isEmpty());
        return false;
    }
    EXPECT_TRUE(def.ok());
    return true;
}

QByteArray Mutate(QByteArray bytes, std::mt19937& random)
{
    auto pick = [&](int below) { return int(random() % unsigned(std::max(below, 1))); };
    switch (pick(5)) {
    case 0:   // a few bytes of the header
        for (int i = pick(4) + 1; i > 0; --i)
            bytes[pick(std::min<int>(int(bytes.size()), 160))] = char(random());
        break;
    case 1:   // anywhere
        for (int i = pick(16) + 1; i > 0; --i)
            bytes[pick(int(bytes.size()))] = char(random());
        break;
    case 2:   // cut short
        bytes.truncate(pick(int(bytes.size())));
        break;
    case 3: {   // an extreme count, size or pointer at a header position
        const int at = pick(std::min<int>(int(bytes.size()), 128) - 4);
        const quint32 extremes[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFF, 0x8000};
        qToLittleEndian<quint32>(extremes[pick(6)], bytes.data() + std::max(at, 0));
        break;
    }
    default:   // garbage appended
        for (int i = pick(700); i > 0; --i)
            bytes.append(char(random()));
        break;
    }
    return bytes;
}

TEST(ReaderFuzz, DamagedFilesGiveAnErrorOrRowsNeverAFault)
{
    const Seed seeds[] = {
        {"xbase/dbase3", DatabaseKind::Dbase, {QStringLiteral("people.dbf"), QStringLiteral("people.dbt")}},
        {"xbase/dbase4", DatabaseKind::DbaseIV, {QStringLiteral("people.dbf"), QStringLiteral("people.dbt")}},
        {"xbase/foxpro2", DatabaseKind::Foxpro26, {QStringLiteral("people.dbf"), QStringLiteral("people.fpt")}},
        {"paradox", DatabaseKind::Paradox, {QStringLiteral("contents.db"), QStringLiteral("contents.px")}},
    };
    std::mt19937 random(20261213);
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.folder);
        const QDir source(QStringLiteral(VELK_FIXTURES "/") + QLatin1String(seed.folder));
        std::vector<QByteArray> originals;
        for (const QString& name : seed.files)
            originals.push_back(Load(source.filePath(name)));
        const QString table = QFileInfo(seed.files.front()).completeBaseName();

        testsupport::TempHome home;
        int failures = 0;
        for (int round = 0; round < 250; ++round) {
            // Mostly the table file; every third round its memo or index.
            const std::size_t victim = round % 3 == 2 ? 1 : 0;
            for (std::size_t i = 0; i < originals.size(); ++i)
                Save(QDir(home.dir()).filePath(seed.files[int(i)]), i == victim ? Mutate(originals[i], random) : originals[i]);
            failures += ReadAll(seed.kind, home.dir(), table) ? 0 : 1;
        }
        // The damage is real: many of the files are refused.
        EXPECT_GT(failures, 25);
    }
}

// Hand-made damage, each with the message it must give.
TEST(ReaderFuzz, TypicalDamageIsNamed)
{
    struct Case {
        const char* what;
        const char* folder;
        DatabaseKind kind;
        const char* file;
        int at;
        QByteArray bytes;
        const char* message;
    };
    const QByteArray big("\xff\xff\xff\x7f", 4);
    const Case cases[] = {
        {"header size beyond the file", "xbase/dbase3", DatabaseKind::Dbase, "people.dbf", 8, QByteArray("\xff\xff", 2), "header size"},
        {"unknown version", "xbase/dbase3", DatabaseKind::Dbase, "people.dbf", 0, QByteArray("\x30", 1), "version byte"},
        {"memo pointer past the end", "xbase/foxpro2", DatabaseKind::Foxpro2, "people.dbf", 0xC0, QByteArray("    999999"), "outside the file"},
        {"memo length past the end", "xbase/foxpro2", DatabaseKind::Foxpro2, "people.fpt", 516, big, "past the end"},
        {"dBASE IV memo block without its mark", "xbase/dbase4", DatabaseKind::DbaseIV, "people.dbt", 512, QByteArray(4, 'x'), "does not start a memo"},
        {"Paradox block chain in a loop", "paradox", DatabaseKind::Paradox, "contents.db", 2048, QByteArray("\x01\x00", 2), "block chain"},
        {"Paradox record size", "paradox", DatabaseKind::Paradox, "contents.db", 0, QByteArray("\x05\x00", 2), "record size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const QDir source(QStringLiteral(VELK_FIXTURES "/") + QLatin1String(c.folder));
        for (const QString& name : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(home.dir()).filePath(name)));
        const QString path = QDir(home.dir()).filePath(QString::fromLatin1(c.file));
        QByteArray bytes = Load(path);
        ASSERT_LE(c.at + c.bytes.size(), bytes.size());
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        Save(path, bytes);

        auto db = carddb::OpenCardStorage(c.kind, home.dir());
        ASSERT_TRUE(db.ok());
        const QString table = QString::fromLatin1(c.folder) == QLatin1String("paradox") ? QStringLiteral("contents") : QStringLiteral("people");
        auto rows = db.value()->readRows(table);
        ASSERT_FALSE(rows.ok());
        EXPECT_TRUE(rows.error().contains(QLatin1String(c.message))) << rows.error().toStdString();
    }
}

} // namespace
