// Paradox card databases read back through pxlib's own API, without our
// wrapper, and the committed table of the kind.
#include "carddb/CardStorage.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

#include <algorithm>

namespace {

using carddb::ColumnType;
using carddb::DatabaseKind;
using carddb::StoredRow;

// A pxlib document opened on a file, closed and deleted at the end.
class RawParadox {
public:
    // PX_new allocates the document whether or not the open succeeds. The destructor always
    // deletes it, but closes it only after a successful open.
    explicit RawParadox(const QString& path) : m_doc(PX_new())
    {
        // PX_open_file returns 0 on success. encodeName gives the path in the file system's
        // encoding.
        m_open = PX_open_file(m_doc, QFile::encodeName(path).constData()) == 0;
    }
    ~RawParadox()
    {
        if (m_open)
            PX_close(m_doc);
        PX_delete(m_doc);
    }
    RawParadox(const RawParadox&) = delete;
    RawParadox& operator=(const RawParadox&) = delete;

    bool open() const { return m_open; }
    pxdoc_t* doc() const { return m_doc; }
    // v starts at -1 and the return code is ignored, so a lookup that writes nothing yields -1 and
    // fails the comparisons with 1 and 1252.
    float value(const char* name) const
    {
        float v = -1;
        PX_get_value(m_doc, name, &v);
        return v;
    }

private:
    pxdoc_t* m_doc;
    bool m_open = false;
};

StoredRow Person(double serial, const QString& name, bool active)
{
    StoredRow row;
    row.set(QStringLiteral("QVX_SERIAL"), serial).set(QStringLiteral("NAME"), name).set(QStringLiteral("ACTIVE"), active);
    return row;
}

// Writes a keyed CONTENTS table in a Paradox database in dir, then closes it so the files are
// complete before pxlib reads them. A failed ASSERT here returns only from this helper, and the
// caller carries on.
void WriteContents(const QString& dir)
{
    carddb::StorageOptions options;
    options.create = true;
    auto db = carddb::OpenCardStorage(DatabaseKind::Paradox, dir, options);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(db.value()->createTable({QStringLiteral("CONTENTS"), {
        {QStringLiteral("QVX_SERIAL"), ColumnType::Double, 0},
        {QStringLiteral("NAME"), ColumnType::Text, 100},
        {QStringLiteral("ACTIVE"), ColumnType::Boolean, 0},
    }}).ok());
    // Appended out of key order; the keyed table is stored in order.
    ASSERT_TRUE(db.value()->appendRows(QStringLiteral("CONTENTS"), {Person(30, QStringLiteral("Zoë €"), true),
                                                                     Person(10, QStringLiteral("Straße"), false),
                                                                     Person(20, QString(), true)}).ok());
    // The index is made after the rows are in, which turns CONTENTS into a keyed table.
    ASSERT_TRUE(db.value()->createIndex(QStringLiteral("CONTENTS"), carddb::ContentsSortedIndex(DatabaseKind::Paradox)).ok());
    auto rows = db.value()->readRows(QStringLiteral("CONTENTS"));
    ASSERT_TRUE(rows.ok());
    // The row is found by serial, not by position, because order follows the key once the index
    // exists.
    const auto twenty = std::find_if(rows->begin(), rows->end(), [](const StoredRow& r) { return r.number(QStringLiteral("QVX_SERIAL")) == 20; });
    ASSERT_NE(twenty, rows->end());
    // Removing serial 20 and then appending 15 under the index leaves serials 10, 15 and 30, the
    // order the test reads.
    ASSERT_TRUE(db.value()->removeRow(QStringLiteral("CONTENTS"), twenty->id).ok());
    ASSERT_TRUE(db.value()->appendRow(QStringLiteral("CONTENTS"), Person(15, QStringLiteral("new"), false)).ok());
    ASSERT_TRUE(db.value()->close().ok());
}

TEST(ParadoxFile, PxlibReadsOurKeyedTableAndItsPrimaryIndex)
{
    testsupport::TempHome home;
    WriteContents(home.dir());

    // The table is read from contents.db, lowercased, although it was created as CONTENTS.
    RawParadox table(QDir(home.dir()).filePath(QStringLiteral("contents.db")));
    ASSERT_TRUE(table.open());
    EXPECT_EQ(table.value("primarykeyfields"), 1);
    EXPECT_EQ(table.value("codepage"), 1252);
    ASSERT_EQ(PX_get_num_fields(table.doc()), 3);
    EXPECT_STREQ(PX_get_field(table.doc(), 0)->px_fname, "QVX_SERIAL");
    EXPECT_EQ(PX_get_field(table.doc(), 0)->px_ftype, pxfNumber);
    EXPECT_EQ(PX_get_field(table.doc(), 1)->px_ftype, pxfAlpha);
    EXPECT_EQ(PX_get_field(table.doc(), 1)->px_flen, 100);
    EXPECT_EQ(PX_get_field(table.doc(), 2)->px_ftype, pxfLogical);

    // The primary index file is a Paradox index pxlib takes.
    RawParadox index(QDir(home.dir()).filePath(QStringLiteral("contents.px")));
    ASSERT_TRUE(index.open());
    EXPECT_EQ(PX_read_primary_index(index.doc()), 0);
    // Both calls return 0 on success; the second attaches the index read from contents.px to the
    // table document.
    EXPECT_EQ(PX_add_primary_index(table.doc(), index.doc()), 0);

    // With UTF-8 as the target encoding, pxlib converts the Alpha fields from the table's code
    // page, so the names compare with the UTF-8 literals below.
    PX_set_parameter(table.doc(), "targetencoding", "UTF-8");
    struct Want { double serial; const char* name; bool active; };
    const Want want[] = {{10, "Straße", false}, {15, "new", false}, {30, "Zoë €", true}};
    ASSERT_EQ(PX_get_num_records(table.doc()), 3);
    for (int i = 0; i < 3; ++i) {
        // PX_retrieve_record allocates the value array. Each value, the string buffer of each
        // Alpha value, and the array itself are freed through the document's own free callback.
        pxval_t** values = PX_retrieve_record(table.doc(), i);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values[0]->value.dval, want[i].serial) << i;
        EXPECT_EQ(QString::fromUtf8(values[1]->value.str.val, values[1]->value.str.len), QString::fromUtf8(want[i].name)) << i;
        EXPECT_EQ(values[2]->value.lval != 0, want[i].active) << i;
        for (int f = 0; f < 3; ++f) {
            if (values[f]->type == pxfAlpha && values[f]->value.str.val)
                table.doc()->free(table.doc(), values[f]->value.str.val);
            table.doc()->free(table.doc(), values[f]);
        }
        table.doc()->free(table.doc(), values);
    }
}

// A Paradox table and its primary index as we write them (file version 7
// with pxlib), committed; it still opens and keeps its unique key.
// VELK_WRITE_FIXTURES=1 writes it anew.
TEST(ParadoxFile, TheCommittedTableOpens)
{
    // The fixture directory comes from a compile-time macro. The committed files are rewritten
    // only when VELK_WRITE_FIXTURES is set.
    const QString fixtures = QStringLiteral(VELK_FIXTURES "/paradox");
    if (qEnvironmentVariableIsSet("VELK_WRITE_FIXTURES")) {
        QDir(fixtures).removeRecursively();
        WriteContents(fixtures);
        // Any contents.inf beside the table is deleted, leaving the two files that are copied
        // below.
        QFile::remove(QDir(fixtures).filePath(QStringLiteral("contents.inf")));
    }
    testsupport::TempHome home;
    // The fixtures are copied into a temporary home, so the rebuild and appends below never touch
    // the committed files.
    for (const QString& name : {QStringLiteral("contents.db"), QStringLiteral("contents.px")})
        ASSERT_TRUE(QFile::copy(QDir(fixtures).filePath(name), QDir(home.dir()).filePath(name)));
    QFile head(QDir(home.dir()).filePath(QStringLiteral("contents.db")));
    ASSERT_TRUE(head.open(QIODevice::ReadOnly));
    const QByteArray bytes = head.read(0x40);
    EXPECT_EQ(bytes.at(4), char(pxfFileTypIndexDB));   // keyed table
    EXPECT_EQ(bytes.at(0x39), char(0x0C));              // file version 7

    // No options are passed, so this open does not create anything; it succeeds only because the
    // copied files exist.
    auto db = carddb::OpenCardStorage(DatabaseKind::Paradox, home.dir());
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto rows = db.value()->readRows(QStringLiteral("CONTENTS"));
    ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
    ASSERT_EQ(rows->size(), 3u);
    // Rows come back in key order, so index 2 holds serial 30.
    EXPECT_EQ(rows.value()[2].text(QStringLiteral("name")), QStringLiteral("Zoë €"));
    // RebuildContentsIndex's order: the index files go, the index is made again.
    ASSERT_TRUE(db.value()->rebuildIndex(QStringLiteral("CONTENTS"), carddb::ContentsSortedIndex(DatabaseKind::Paradox)).ok());
    // After the rebuild, serial 15 from the fixture is still a duplicate and is refused.
    EXPECT_FALSE(db.value()->appendRow(QStringLiteral("CONTENTS"), Person(15, QStringLiteral("dup"), true)).ok());
    EXPECT_TRUE(QFile::exists(QDir(home.dir()).filePath(QStringLiteral("contents.px"))));
}

} // namespace
