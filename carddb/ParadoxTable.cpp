/*
 * Keeps one Paradox table wholly in memory. Open parses and checks the .db header and block chain
 * with its own reader, decodes every record into a Row, and numbers the rows from m_nextId in file
 * order; Create checks the column definitions and writes an empty file. append, update, remove and
 * indexesChanged change m_rows or m_keyed first and then call write. write rebuilds the whole .db,
 * and the .px when keyed, through pxlib in a memory stream, then renames the results over the old
 * files. append, update and remove undo their change to m_rows when write fails.
 */
#include "carddb/ParadoxTable.h"

#include "carddb/Codepage1252.h"
#include "carddb/StoredValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

// The library's header declares plain C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <span>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace carddb {

namespace {

// Alpha length that stands in for a Memo column; Create records the column as Text of this size,
// so encodeRow refuses memo text longer than 255 characters.
constexpr int MemoAsAlpha = 255;
// Code page number written into every header; text fields are encoded to and decoded from code
// page 1252 to match it.
constexpr quint16 Codepage1252 = 1252;

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// pxlib reports errors through a callback; the last message is kept for the
// caller.
void KeepError(pxdoc_t*, int type, const char* message, void* data)
{
    // data is the Doc's m_error; warnings are ignored so they never replace a real error's
    // message, and each later error overwrites the one before.
    if (type != PX_Warning)
        *static_cast<QString*>(data) = QString::fromLocal8Bit(message);
}

// pxlib allocates and frees through these hooks, so memory handed to it from std::calloc, like the
// field lists in write, is released on the same C heap; every allocation comes back zero-filled.
void* Allocate(pxdoc_t*, size_t size, const char*) { return std::calloc(1, size); }
void* Reallocate(pxdoc_t*, void* mem, size_t size, const char*) { return std::realloc(mem, size); }
void Release(pxdoc_t*, void* mem) { std::free(mem); }

// A pxlib document, deleted with its fields and files closed.
class Doc {
public:
    // m_error is declared before m_doc, so it is already constructed when its address goes to
    // PX_new3. If PX_new3 fails, m_doc is null, the destructor does nothing, and callers check
    // get().
    Doc() : m_doc(PX_new3(KeepError, Allocate, Reallocate, Release, &m_error)) {}
    ~Doc()
    {
        if (m_doc) {
            // Only a document marked with opened() has a file to close; one whose create failed is
            // just deleted.
            if (m_open)
                PX_close(m_doc);
            PX_delete(m_doc);
        }
    }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    pxdoc_t* get() const { return m_doc; }
    void opened() { m_open = true; }
    // The last error pxlib reported, or fallback when it reported none.
    QString error(const QString& fallback) const { return m_error.isEmpty() ? fallback : m_error; }

private:
    QString m_error;
    pxdoc_t* m_doc;
    bool m_open = false;
};

// The parts of a .db file the reader needs.
struct Layout {
    int recordSize = 0;
    bool keyed = false;
    std::vector<std::pair<char, int>> fields;   // type, length
    QStringList names;
    // The offset already skips the block's 6-byte header, and blocks are kept in chain order: a
    // block at file offset 4096 holding 3 records is kept as (4102, 3).
    std::vector<std::pair<qint64, int>> blocks;   // file offset of the records, their count
};

// Reads a NUL-terminated Latin-1 string starting at at and moves at past the NUL; with no NUL left
// it returns an empty string and leaves at alone, which ReadLayout reports as a missing field
// name.
QString CString(const QByteArray& bytes, qsizetype& at)
{
    const qsizetype end = bytes.indexOf('\0', at);
    if (end < 0)
        return QString();
    const QString text = QString::fromLatin1(bytes.constData() + at, end - at);
    at = end + 1;
    return text;
}

// Reads the header and walks the chain of data blocks, checking every size,
// count and pointer against the file, so that a damaged file is an error and
// never a read outside it or an endless walk.
platform::Result<Layout> ReadLayout(QFile& file, const QString& path)
{
    // Every failed check becomes one message naming the file and what was wrong.
    auto damaged = [&](const QString& what) {
        return platform::Fail(QStringLiteral("%1 is not a readable Paradox table: %2.").arg(Native(path), what));
    };
    const qint64 size = file.size();
    // The fixed header is 0x58 bytes and holds the little-endian sizes and counts read below.
    if (size < 0x58)
        return damaged(QStringLiteral("the header is cut short"));
    QByteArray head = file.read(0x58);
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    Layout layout;
    layout.recordSize = qFromLittleEndian<quint16>(h);
    const int headerSize = qFromLittleEndian<quint16>(h + 2);
    const int fileType = h[4];
    // Byte 5 counts KiB, so 2 gives 2048-byte blocks; only 1 to 32 pass the check below.
    const int blockSize = h[5] * 1024;
    const quint32 records = qFromLittleEndian<quint32>(h + 6);
    const int fileBlocks = qFromLittleEndian<quint16>(h + 0x0C);
    const int firstBlock = qFromLittleEndian<quint16>(h + 0x0E);
    const int fields = qFromLittleEndian<quint16>(h + 0x21);
    const int keyFields = qFromLittleEndian<quint16>(h + 0x23);
    const int version = h[0x39];
    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
        return damaged(QStringLiteral("file type %1 is not a table").arg(fileType));
    if (version < 3 || version > 12)
        return damaged(QStringLiteral("unknown file version %1").arg(version));
    if (blockSize < 1024 || blockSize > 32 * 1024)
        return damaged(QStringLiteral("unknown block size"));
    // The file must be the header followed by whole blocks, and the header's block count must
    // agree: a 2048-byte header with 2048-byte blocks in a 10240-byte file needs fileBlocks to be
    // 4.
    if (headerSize < 0x58 || headerSize > size || (size - headerSize) % blockSize != 0
        || fileBlocks != (size - headerSize) / blockSize)
        return damaged(QStringLiteral("the header does not fit the file size"));
    // keyFields counts the leading key fields, so it cannot exceed the field count.
    if (fields < 1 || fields > 255 || keyFields > fields)
        return damaged(QStringLiteral("%1 fields").arg(fields));
    // The rest of the header is read into the same buffer, so field info and names are indexed
    // from one base; h is refreshed because appending may move the data.
    head += file.read(headerSize - 0x58);
    h = reinterpret_cast<const uchar*>(head.constData());
    // Paradox 3 has the field list right after the header; later versions
    // add 0x20 bytes and a longer table name.
    const int fieldInfo = version >= 5 ? 0x78 : 0x58;
    // After 2 bytes of field info per field come 4 bytes, a 4-byte entry per field and the table
    // name, then the field names. For version 7 with 3 fields: 0x78 + 6 + 4 + 12 + 79 = 221.
    const qsizetype names = fieldInfo + 2 * fields + 4 + 4 * fields + (version >= 12 ? 261 : 79);
    if (names >= headerSize)
        return damaged(QStringLiteral("the field list does not fit the header"));
    int sum = 0;
    for (int i = 0; i < fields; ++i) {
        const int type = h[fieldInfo + 2 * i];
        const int length = h[fieldInfo + 2 * i + 1];
        // Only the pairs Decode handles pass: Number and Currency of 8 bytes, Long and Date of 4,
        // Short of 2, Logical of 1 and Alpha of any nonzero length; any other type makes the table
        // unreadable.
        const bool fixed = (type == pxfNumber || type == pxfCurrency) ? length == 8
            : (type == pxfLong || type == pxfDate) ? length == 4 : type == pxfShort ? length == 2
            : type == pxfLogical ? length == 1 : type == pxfAlpha && length >= 1;
        if (!fixed)
            return damaged(QStringLiteral("field %1 has type %2 and length %3").arg(i + 1).arg(type).arg(length));
        layout.fields.emplace_back(char(type), length);
        sum += length;
    }
    // A record must fill exactly its fields and fit in one block after the block's 6-byte header.
    if (layout.recordSize != sum || layout.recordSize > blockSize - 6)
        return damaged(QStringLiteral("the record size %1 does not match its fields").arg(layout.recordSize));
    qsizetype at = names;
    for (int i = 0; i < fields; ++i) {
        const QString name = CString(head, at);
        if (name.isEmpty())
            return damaged(QStringLiteral("the name of field %1 is missing").arg(i + 1));
        layout.names << name;
    }
    // Only an indexed file with at least one key field counts as keyed; write later sorts such a
    // table by its first column.
    layout.keyed = fileType == pxfFileTypIndexDB && keyFields > 0;

    qint64 total = 0;
    // Follows next-block pointers from firstBlock until a pointer of 0; when the header counts no
    // records, no block is read. seen caps the walk at fileBlocks steps, so a chain that loops
    // fails instead of running forever.
    for (int block = firstBlock, seen = 0; block != 0 && records > 0; ++seen) {
        if (block > fileBlocks || seen >= fileBlocks)
            return damaged(QStringLiteral("the block chain is broken"));
        // Block numbers start at 1, so block 1 begins right after the header.
        const qint64 offset = headerSize + qint64(block - 1) * blockSize;
        if (!file.seek(offset))
            return damaged(file.errorString());
        const QByteArray bh = file.read(6);
        if (bh.size() != 6)
            return damaged(QStringLiteral("a block is cut short"));
        const auto* b = reinterpret_cast<const uchar*>(bh.constData());
        // The offset of the block's last record; one record's size less than
        // none for an empty block.
        const int last = qint16(qFromLittleEndian<quint16>(b + 4));
        if (last < -layout.recordSize || last > blockSize - 6 - layout.recordSize || last % layout.recordSize != 0)
            return damaged(QStringLiteral("a block holds a part of a record"));
        // With 20-byte records, last = -20 gives 0 records and last = 40 gives 3; the range check
        // above keeps the last record inside the block.
        const int count = last / layout.recordSize + 1;
        layout.blocks.emplace_back(offset + 6, count);
        total += count;
        // The first two bytes of a block header point to the next block.
        block = qFromLittleEndian<quint16>(b);
    }
    // The blocks must hold exactly the records the header counts, so a chain that ends early or
    // runs long is refused.
    if (total != qint64(records))
        return damaged(QStringLiteral("the header counts %1 records, the blocks %2").arg(records).arg(total));
    return layout;
}

// Paradox keeps numbers big-endian with the sign bit flipped, so that they
// sort as bytes; all zero bytes are a blank.
QVariant Decode(char type, const char* at, int length)
{
    // A copy, since the number cases change bytes in place.
    QByteArray raw(at, length);
    // Text runs to the first NUL or the field's end, decoded from code page 1252.
    if (type == pxfAlpha)
        return FromCp1252(at, qstrnlen(at, length));
    // A blank reads as false or 0.0 rather than an empty value, so after reading, blank and zero
    // look alike.
    if (raw.count('\0') == length)
        return type == pxfLogical ? QVariant(false) : QVariant(0.0);
    auto* b = reinterpret_cast<uchar*>(raw.data());
    switch (type) {
    // The high bit is the flipped sign bit, so 0x81 reads true and 0x80 false.
    case pxfLogical: return (b[0] & 0x7F) != 0;
    // Flipping the sign bit back: 0x8005 gives 5 and 0x7FFB gives -5.
    case pxfShort: return double(qint16(qFromBigEndian<quint16>(b) ^ 0x8000));
    case pxfNumber:
    case pxfCurrency: {
        // A set high bit marks a positive value and only that bit is flipped; a negative value has
        // all 64 bits inverted, so inverting them gives back the IEEE double.
        if (b[0] & 0x80) {
            b[0] &= 0x7F;
        } else {
            for (uchar& c : std::span(b, 8))
                c = uchar(~c);
        }
        const quint64 bits = qFromBigEndian<quint64>(b);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        // NaN and infinity read as 0.
        return std::isfinite(d) ? d : 0.0;
    }
    // Long and Date share this case, so a Date comes out as its stored whole number, not as a
    // calendar date.
    default: return double(qint32(qFromBigEndian<quint32>(b) ^ 0x80000000u));   // Long, Date
    }
}

// Double and Boolean get their own field types; Text, Memo and every other column type become
// Alpha.
int PxType(ColumnType type)
{
    switch (type) {
    case ColumnType::Double: return pxfNumber;
    case ColumnType::Boolean: return pxfLogical;
    default: return pxfAlpha;
    }
}

} // namespace

ParadoxTable::ParadoxTable(QString path, TableDef def, std::vector<Field> fields, bool keyed)
    : m_path(std::move(path)), m_def(std::move(def)), m_fields(std::move(fields)), m_keyed(keyed)
{
}

platform::Result<std::unique_ptr<ParadoxTable>> ParadoxTable::Create(const QString& dbPath, const TableDef& def)
{
    // A letter, then at most 24 more letters, digits or underscores: names of 1 to 25 characters.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,24}$"));
    if (def.columns.empty() || def.columns.size() > 255)
        return platform::Fail(QStringLiteral("The table %1 must have from 1 to 255 columns.").arg(def.name));
    // The table is named after the file's base name in upper case, not def.name, the same way Open
    // names it.
    TableDef stored{QFileInfo(dbPath).completeBaseName().toUpper(), {}};
    std::vector<Field> fields;
    for (const auto& column : def.columns) {
        if (!plain.match(column.name).hasMatch())
            return platform::Fail(QStringLiteral("The column name %1 does not suit a Paradox table "
                                                 "(a letter, then up to 24 letters, digits or _).").arg(column.name));
        if (column.type == ColumnType::Text && (column.size < 1 || column.size > 255))
            return platform::Fail(QStringLiteral("The text column %1.%2 must hold from 1 to 255 characters.")
                                      .arg(def.name, column.name));
        const int type = PxType(column.type);
        // Numbers take 8 bytes, logicals 1, memos 255 and other columns their declared size.
        const int length = type == pxfNumber ? 8 : type == pxfLogical ? 1
            : column.type == ColumnType::Memo ? MemoAsAlpha : column.size;
        fields.push_back({char(type), length});
        // The stored definition is what def() reports: a Memo turns into Text 255, and only Alpha
        // fields carry a size.
        stored.columns.push_back({column.name, column.type == ColumnType::Memo ? ColumnType::Text : column.type,
                                  type == pxfAlpha ? length : 0});
    }
    // A new table starts unkeyed and becomes keyed only when indexesChanged is given a primary
    // index; writing the empty file now means a path that cannot be written fails Create.
    std::unique_ptr<ParadoxTable> table(new ParadoxTable(dbPath, std::move(stored), std::move(fields), false));
    if (auto written = table->write(); !written.ok())
        return platform::Fail(written.error());
    return table;
}

platform::Result<std::unique_ptr<ParadoxTable>> ParadoxTable::Open(const QString& dbPath)
{
    QFile file(dbPath);
    if (!file.open(QIODevice::ReadOnly))
        return platform::Fail(QStringLiteral("Cannot open %1: %2").arg(Native(dbPath), file.errorString()));
    auto layout = ReadLayout(file, dbPath);
    if (!layout.ok())
        return platform::Fail(layout.error());
    // Columns come from the header's field names: Alpha maps to Text of its length, Logical to
    // Boolean and every numeric type to Double.
    TableDef def{QFileInfo(dbPath).completeBaseName().toUpper(), {}};
    std::vector<Field> fields;
    for (std::size_t i = 0; i < layout->fields.size(); ++i) {
        const auto [type, length] = layout->fields[i];
        fields.push_back({type, length});
        const QString& name = layout->names[int(i)];
        if (type == pxfAlpha)
            def.columns.push_back({name, ColumnType::Text, length});
        else if (type == pxfLogical)
            def.columns.push_back({name, ColumnType::Boolean, 0});
        else
            def.columns.push_back({name, ColumnType::Double, 0});
    }
    // fields is copied, not moved, since the decoding loop below still walks it.
    std::unique_ptr<ParadoxTable> table(new ParadoxTable(dbPath, std::move(def), fields, layout->keyed));
    const int recordSize = layout->recordSize;
    // Records are read block by block in chain order and each takes the next id, so ids run 1, 2,
    // 3 in file order.
    for (const auto& [offset, count] : layout->blocks) {
        if (!file.seek(offset))
            return platform::Fail(QStringLiteral("Cannot read %1: %2").arg(Native(dbPath), file.errorString()));
        // One read per block takes all of its records at once.
        const QByteArray data = file.read(qint64(count) * recordSize);
        if (data.size() != qint64(count) * recordSize)
            return platform::Fail(QStringLiteral("Cannot read %1: %2").arg(Native(dbPath), file.errorString()));
        for (int n = 0; n < count; ++n) {
            Row row{table->m_nextId++, {}};
            const char* at = data.constData() + qsizetype(n) * recordSize;
            for (const Field& field : fields) {
                row.values.push_back(Decode(field.type, at, field.length));
                at += field.length;
            }
            table->m_rows.push_back(std::move(row));
        }
    }
    return table;
}

platform::Result<std::vector<StoredRow>> ParadoxTable::readRows()
{
    // close clears the rows, so reading after it is an error rather than an empty result.
    if (m_closed)
        return platform::Fail(QStringLiteral("The table %1 is closed.").arg(m_def.name));
    std::vector<StoredRow> rows;
    rows.reserve(m_rows.size());
    // Each value is paired by position with its column's name; the id given at opening or append
    // goes out unchanged.
    for (const Row& r : m_rows) {
        StoredRow row;
        row.id = r.id;
        row.reserve(m_def.columns.size());
        for (std::size_t i = 0; i < m_def.columns.size(); ++i)
            row.append(m_def.columns[i].name, r.values[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

QString ParadoxTable::storedKey(int column, const QVariant& value) const
{
    // The value is first converted as the column's type stores it. Doubles get 17 significant
    // digits, enough to tell any two apart: 0.1 becomes "0.10000000000000001".
    const QVariant v = ColumnValue(m_def.columns.at(std::size_t(column)).type, value);
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

platform::Result<std::vector<QVariant>> ParadoxTable::encodeRow(const StoredRow& row, std::vector<QVariant> values) const
{
    // An empty vector means a new row, and every column starts from ColumnValue of a null value;
    // update passes the row's current values instead, so columns the caller leaves out keep what
    // they hold.
    if (values.empty())
        for (const auto& column : m_def.columns)
            values.push_back(ColumnValue(column.type, QVariant()));
    // Only the cells the row names are checked and set; a name that matches no column fails the
    // whole row.
    for (const auto& [name, given] : row.cells()) {
        const int index = ColumnIndex(m_def, name);
        if (index < 0)
            return platform::Fail(QStringLiteral("The table %1 has no column %2.").arg(m_def.name, name));
        const ColumnDef& column = m_def.columns[std::size_t(index)];
        QVariant value = ColumnValue(column.type, given);
        const char type = m_fields[std::size_t(index)].type;
        // Short and Long fields occur only in opened tables, whose definitions call them Double,
        // so whole-number rules are checked here; NaN and infinity are refused.
        if ((type == pxfShort || type == pxfLong) && !std::isfinite(value.toDouble()))
            return platform::Fail(QStringLiteral("The column %1.%2 holds whole numbers only.").arg(m_def.name, column.name));
        // Short holds 16 bits; anything beyond ±32767 is refused before write casts it.
        if (type == pxfShort && std::abs(value.toDouble()) > 32767)
            return platform::Fail(QStringLiteral("The number %1 does not fit the column %2.%3.")
                                      .arg(value.toDouble()).arg(m_def.name, column.name));
        if (column.type == ColumnType::Text) {
            const QString text = value.toString();
            // Text that code page 1252 cannot encode is refused here, naming the first character
            // that fails.
            if (!ToCp1252(text))
                return platform::Fail(QStringLiteral("The text for %1.%2 holds the character \"%3\", which code page 1252 "
                                                     "cannot store.").arg(m_def.name, column.name, FirstUnencodable(text)));
            // Code page 1252 uses one byte per character, so the character count is the byte count
            // checked against the field length.
            if (text.size() > m_fields[std::size_t(index)].length)
                return platform::Fail(QStringLiteral("%1.%2 is %3 characters long; the column holds at most %4.")
                                          .arg(m_def.name, column.name).arg(text.size()).arg(m_fields[std::size_t(index)].length));
        }
        values[std::size_t(index)] = value;
    }
    return values;
}

platform::Result<std::vector<qint64>> ParadoxTable::append(const std::vector<StoredRow>& rows)
{
    std::vector<Row> added;
    for (const auto& row : rows) {
        auto values = encodeRow(row, {});
        if (!values.ok())
            return platform::Fail(values.error());
        // Ids continue from m_nextId in the order given; m_nextId moves only once the write
        // succeeds, so a failed append hands the same ids out again.
        added.push_back({m_nextId + qint64(added.size()), std::move(values).value()});
    }
    const std::size_t before = m_rows.size();
    // The rows go in before writing because write stores m_rows as it stands; an empty list still
    // rewrites the file and returns no ids.
    m_rows.insert(m_rows.end(), added.begin(), added.end());
    if (auto written = write(); !written.ok()) {
        // A failed write drops the new rows again.
        m_rows.resize(before);
        return platform::Fail(written.error());
    }
    std::vector<qint64> ids;
    for (const Row& r : added)
        ids.push_back(r.id);
    m_nextId += qint64(added.size());
    return ids;
}

platform::Status ParadoxTable::update(const StoredRow& row)
{
    // Rows are found by id, not by position, since write may re-sort a keyed table.
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.id == row.id; });
    if (it == m_rows.end())
        return platform::Fail(QStringLiteral("The table %1 has no row %2.").arg(m_def.name).arg(row.id));
    // The current values are the starting point, so only the named cells change.
    auto values = encodeRow(row, it->values);
    if (!values.ok())
        return platform::Fail(values.error());
    // The new values swap in for the write, and a failed write swaps them out again at the same
    // position.
    std::swap(it->values, values.value());
    if (auto written = write(); !written.ok()) {
        std::swap(it->values, values.value());
        return written;
    }
    return {};
}

platform::Status ParadoxTable::remove(qint64 id)
{
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.id == id; });
    if (it == m_rows.end())
        return platform::Fail(QStringLiteral("The table %1 has no row %2.").arg(m_def.name).arg(id));
    // A copy of the row is kept so a failed write can insert it back where erase left off.
    const Row kept = *it;
    const auto at = m_rows.erase(it);
    if (auto written = write(); !written.ok()) {
        m_rows.insert(at, kept);
        return written;
    }
    return {};
}

platform::Status ParadoxTable::indexesChanged(const std::vector<IndexDef>& indexes)
{
    // The table counts as keyed when any index is primary; which column the index covers is not
    // looked at, since write always keys on the first column.
    const bool keyed = std::any_of(indexes.begin(), indexes.end(), [](const IndexDef& i) { return i.primary; });
    // Nothing is rewritten when the keyed state does not change.
    if (keyed == m_keyed)
        return {};
    m_keyed = keyed;
    return write();
}

platform::Status ParadoxTable::close()
{
    // No file is held open between calls, so closing only drops the rows and marks the table
    // closed.
    m_closed = true;
    m_rows.clear();
    return {};
}

platform::Status ParadoxTable::write()
{
    if (m_closed)
        return platform::Fail(QStringLiteral("The table %1 is closed.").arg(m_def.name));
    if (m_keyed) {
        // A keyed table is stored in the order of its key, the first column.
        const bool numeric = m_def.columns.front().type != ColumnType::Text;
        // The sort is stable, so rows with equal keys keep their order; Double and Boolean keys
        // compare as numbers, Text keys as strings.
        std::stable_sort(m_rows.begin(), m_rows.end(), [numeric](const Row& a, const Row& b) {
            return numeric ? a.values.front().toDouble() < b.values.front().toDouble()
                           : a.values.front().toString() < b.values.front().toString();
        });
    }
    // Both files are written beside the originals under a .new suffix and renamed over them only
    // once complete.
    const QString tempDb = m_path + QStringLiteral(".new");
    const QString indexPath = QFileInfo(m_path).path() + QLatin1Char('/') + QFileInfo(m_path).completeBaseName()
        + QStringLiteral(".px");
    const QString tempPx = indexPath + QStringLiteral(".new");
    // Any failure removes both temporary files and reports pxlib's last error, or a message naming
    // the file.
    auto failed = [&](const Doc& doc, const QString& what) {
        QFile::remove(tempDb);
        QFile::remove(tempPx);
        return platform::Fail(doc.error(QStringLiteral("Cannot write %1.").arg(Native(what))));
    };

    // pxlib seeks and writes piecemeal for every record, so it writes into a
    // stream in memory, large enough for the worst packing of records into
    // blocks, and the finished file goes out in one write.
    int recordSize = 0;
    for (const Field& field : m_fields)
        recordSize += field.length;
    // Example: 100 rows of 50 bytes give 131072 + 102 × 112 = 142496 bytes; the buffer starts
    // zero-filled, and only the length the header states is written out.
    QByteArray image(qsizetype(128 * 1024 + (qint64(m_rows.size()) + 2) * (2 * qint64(recordSize) + 12)), '\0');
    {
        // stream is declared before doc, so doc is destroyed first: PX_close finishes the file
        // while the stream is still open, and fclose at the end of this block flushes the finished
        // image into the buffer before its header is read below.
        std::unique_ptr<FILE, int (*)(FILE*)> stream(fmemopen(image.data(), std::size_t(image.size()), "w+"), &std::fclose);
        Doc doc;
        if (!doc.get() || !stream)
            return failed(doc, m_path);
        // pxlib takes the field list into its keeping and frees it with the document.
        auto* pf = static_cast<pxfield_t*>(std::calloc(m_fields.size(), sizeof(pxfield_t)));
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            pf[i].px_fname = PX_strdup(doc.get(), m_def.columns[i].name.toLatin1().constData());
            pf[i].px_ftype = m_fields[i].type;
            pf[i].px_flen = m_fields[i].length;
            pf[i].px_fdc = 0;
        }
        // The file type records whether the table is keyed, which ReadLayout reads back.
        if (PX_create_fp(doc.get(), pf, int(m_fields.size()), stream.get(),
                         m_keyed ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0)
            return failed(doc, m_path);
        // From here on, destroying the Doc closes the document.
        doc.opened();
        PX_set_parameter(doc.get(), "tablename", QFileInfo(m_path).completeBaseName().toLatin1().constData());
        PX_set_value(doc.get(), "codepage", Codepage1252);
        if (m_keyed)
            PX_set_value(doc.get(), "numprimkeys", 1);
        // pxlib's record size equals the sum of the m_fields lengths, which the loop below fills
        // field by field.
        QByteArray record(PX_get_recordsize(doc.get()), '\0');
        for (const Row& r : m_rows) {
            // Zeroing each record leaves short text NUL-padded and the other bytes clean for
            // pxlib.
            record.fill('\0');
            char* at = record.data();
            for (std::size_t i = 0; i < m_fields.size(); ++i) {
                const QVariant& v = r.values[i];
                const int length = m_fields[i].length;
                switch (m_fields[i].type) {
                case pxfAlpha: {
                    // encodeRow already refused text that code page 1252 cannot hold; the bytes
                    // are cut to the field length.
                    const QByteArray bytes = ToCp1252(v.toString()).value_or(QByteArray()).left(length);
                    std::memcpy(at, bytes.constData(), std::size_t(bytes.size()));
                    break;
                }
                case pxfNumber:
                case pxfCurrency: PX_put_data_double(doc.get(), at, length, v.toDouble()); break;
                // The casts truncate toward zero, so a stored 2.7 goes into a Short or Long field
                // as 2.
                case pxfShort: PX_put_data_short(doc.get(), at, length, short(v.toDouble())); break;
                case pxfLogical: PX_put_data_byte(doc.get(), at, length, char(v.toBool() ? 1 : 0)); break;
                default: PX_put_data_long(doc.get(), at, length, int(v.toDouble())); break;
                }
                at += length;
            }
            if (PX_put_record(doc.get(), record.data()) < 0)
                return failed(doc, m_path);
        }
        if (m_keyed) {
            // The primary index is a second pxlib document, written straight to its temporary file
            // on disk rather than through memory.
            Doc index;
            auto* keyField = static_cast<pxfield_t*>(std::calloc(1, sizeof(pxfield_t)));
            keyField[0] = {PX_strdup(index.get(), m_def.columns[0].name.toLatin1().constData()), m_fields[0].type,
                           m_fields[0].length, 0};
            if (PX_create_file(index.get(), keyField, 1, QFile::encodeName(tempPx).constData(), pxfFileTypPrimIndex) < 0)
                return failed(index, indexPath);
            index.opened();
            // pxlib builds the .px entries from the data document's key field.
            if (PX_write_primary_index(doc.get(), index.get()) < 0)
                return failed(doc, indexPath);
        }
    }
    // The file's length is in its header: the header, then its blocks.
    const auto* h = reinterpret_cast<const uchar*>(image.constData());
    // Header size plus block count times block size, read from the offsets ReadLayout checks; the
    // rest of the zero-filled buffer is dropped.
    const qint64 length = qFromLittleEndian<quint16>(h + 2) + qint64(qFromLittleEndian<quint16>(h + 0x0C)) * h[5] * 1024;
    QFile out(tempDb);
    if (length <= 0 || length > image.size() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || out.write(image.constData(), length) != length || !out.flush()) {
        QFile::remove(tempDb);
        QFile::remove(tempPx);
        return platform::Fail(QStringLiteral("Cannot write %1.").arg(Native(m_path)));
    }
    out.close();
    // Both files are complete; they replace the old ones.
    QFile::remove(m_path);
    if (!QFile::rename(tempDb, m_path))
        return platform::Fail(QStringLiteral("Cannot replace %1.").arg(Native(m_path)));
    // The old .px is removed even when the table is no longer keyed, so no index outlives its key;
    // a new one is renamed in only when keyed.
    QFile::remove(indexPath);
    if (m_keyed && !QFile::rename(tempPx, indexPath))
        return platform::Fail(QStringLiteral("Cannot replace %1.").arg(Native(indexPath)));
    return {};
}

} // namespace carddb
