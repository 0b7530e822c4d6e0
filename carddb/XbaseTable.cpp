/*
 * Reads and writes dBASE III, IV, 5 and FoxPro 2 tables: a .dbf holding a header, one 32-byte
 * descriptor per field and fixed-size records, plus an optional memo file handled by XbaseMemo.
 * Create and Open build an XbaseTable from the header and find the memo file beside the .dbf.
 * readRows decodes each live record into a StoredRow. append, update and remove change records in
 * place: encode turns a row into record bytes and queued memo texts, writeMemos stores those texts
 * and patches the pointers into the record, and only then is the record written. append writes the
 * header's record count last, and Open uses that order to recover records a crash left uncounted.
 */
#include "carddb/XbaseTable.h"

#include "carddb/Codepage1252.h"
#include "carddb/StoredValues.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <cctype>

#include <cmath>

namespace carddb {

namespace {

constexpr int DescriptorSize = 32;
constexpr int MaxFields = 128;
// 19 digits with 5 decimals leaves 13 characters for the sign and the integer part, since the
// point takes one; e.g. 1234.5 is stored as "1234.50000".
constexpr int NumberWidth = 19;   // the widest numeric field dBASE III reads
constexpr int NumberDecimals = 5;
// Written after the last record; append overwrites it with new records and writes it again after
// them.
constexpr char EndOfFile = 0x1A;
// Goes into byte 29 of a new header.
constexpr quint8 Codepage1252Mark = 0x03;

// Used only for paths shown in messages.
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Every column becomes an upper-cased field name; Double always gets N 19.5, whatever the column's
// size, and a memo gets the 10-character decimal block pointer.
XbaseField FieldFor(const ColumnDef& column)
{
    switch (column.type) {
    case ColumnType::Text: return {column.name.toUpper(), 'C', column.size, 0, 0};
    case ColumnType::Double: return {column.name.toUpper(), 'N', NumberWidth, NumberDecimals, 0};
    case ColumnType::Boolean: return {column.name.toUpper(), 'L', 1, 0, 0};
    case ColumnType::Memo: return {column.name.toUpper(), 'M', 10, 0, 0};
    }
    return {};
}

// Any type not handled here (C, D) reads as Text with the field's width, so a D field becomes Text
// 8. Numeric, logical and memo columns carry size 0.
ColumnDef ColumnFor(const XbaseField& field)
{
    switch (field.type) {
    case 'N':
    case 'F': return {field.name, ColumnType::Double, 0};
    case 'L': return {field.name, ColumnType::Boolean, 0};
    case 'M': return {field.name, ColumnType::Memo, 0};
    default: return {field.name, ColumnType::Text, field.length};
    }
}

// The memo file beside a .dbf, found without regard to the case of its name.
QString MemoBeside(const QString& dbfPath, const QString& extension)
{
    // completeBaseName keeps every dot but the last, so "a.b.dbf" looks for "a.b.<extension>".
    const QFileInfo info(dbfPath);
    const QString wanted = info.completeBaseName() + QLatin1Char('.') + extension;
    const QDir dir = info.absoluteDir();
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    // With no match, the lower-case name is returned, so a new memo file for "Cards.dbf" is
    // "cards.dbt".
    return dir.filePath(wanted.toLower());
}


// dBASE III, IV, 5 and FoxPro 2 tables: 0x03 without memos, the memo bit
// with it. Visual FoxPro (0x30) and dBASE 7 (0x04, 0x8C) lay out their
// headers differently.
bool KnownVersion(quint8 version) { return version == 0x03 || ((version & 0x80) != 0 && version != 0x8C); }

// Fills bytes 1 to 3 of a header: years since 1900, month, day. writeHeaderCount passes a pointer
// one byte before its buffer so these land in its first three bytes.
void StampDate(uchar* header)
{
    const QDate today = QDate::currentDate();
    header[1] = uchar(today.year() - 1900);
    header[2] = uchar(today.month());
    header[3] = uchar(today.day());
}

} // namespace

// Dbase gives the dBASE III memo layout, dBASE IV and 5 share 0x8B, and every other kind falls
// through to FoxPro with an .fpt file.
XbaseFlavour FlavourOf(DatabaseKind kind)
{
    switch (kind) {
    case DatabaseKind::Dbase: return {0x83, MemoStyle::DbaseIII, QStringLiteral("dbt")};
    case DatabaseKind::DbaseIV:
    case DatabaseKind::DbaseV: return {0x8B, MemoStyle::DbaseIV, QStringLiteral("dbt")};
    default: return {0xF5, MemoStyle::FoxPro, QStringLiteral("fpt")};
    }
}

// The definition is rebuilt from the fields, not taken from the caller, so the table name is the
// upper-cased file base name and a Double column reads back with size 0.
XbaseTable::XbaseTable(std::unique_ptr<QFile> file, std::vector<XbaseField> fields, int headerSize, int recordSize,
                       qint64 count, std::optional<XbaseMemo> memo)
    : m_file(std::move(file)), m_fields(std::move(fields)), m_headerSize(headerSize), m_recordSize(recordSize),
      m_count(count), m_memo(std::move(memo))
{
    m_def.name = QFileInfo(m_file->fileName()).completeBaseName().toUpper();
    for (const auto& field : m_fields)
        m_def.columns.push_back(ColumnFor(field));
}

// Used for write, seek and flush failures alike, so the message always says "Cannot write".
platform::Error XbaseTable::ioError() const
{
    return platform::Fail(QStringLiteral("Cannot write %1: %2").arg(Native(m_file->fileName()), m_file->errorString()));
}

platform::Result<std::unique_ptr<XbaseTable>> XbaseTable::Create(const QString& dbfPath, DatabaseKind kind, const TableDef& def)
{
    // Checked against the name before FieldFor upper-cases it; the name is 1 to 10 characters, so
    // it fits the descriptor's 11-byte name area with at least one zero after it.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,9}$"));
    if (def.columns.empty() || def.columns.size() > MaxFields)
        return platform::Fail(QStringLiteral("The table %1 must have from 1 to %2 columns.").arg(def.name).arg(MaxFields));
    // FoxPro character fields end at 254, dBASE's at 255.
    const int maxText = FlavourOf(kind).memo == MemoStyle::FoxPro ? 254 : 255;
    std::vector<XbaseField> fields;
    // Offset 0 of each record is the deletion flag, so the first field starts at 1. Example: a
    // Text 20 column then a Double gives offsets 1 and 21 and a record size of 40.
    int recordSize = 1;
    bool memo = false;
    for (const auto& column : def.columns) {
        if (!plain.match(column.name).hasMatch())
            return platform::Fail(QStringLiteral("The column name %1 does not suit a dBASE or FoxPro table "
                                                 "(a letter, then up to 9 letters, digits or _).").arg(column.name));
        if (column.type == ColumnType::Text && (column.size < 1 || column.size > maxText))
            return platform::Fail(QStringLiteral("The text column %1.%2 must hold from 1 to %3 characters.")
                                      .arg(def.name, column.name).arg(maxText));
        XbaseField field = FieldFor(column);
        field.offset = recordSize;
        recordSize += field.length;
        memo = memo || field.type == 'M';
        fields.push_back(field);
    }

    const XbaseFlavour flavour = FlavourOf(kind);
    // 32 fixed bytes, one descriptor per field, then the 0x0D terminator; two fields give 32 + 64
    // + 1 = 97.
    const int headerSize = 32 + DescriptorSize * int(fields.size()) + 1;
    QByteArray header(headerSize, '\0');
    auto* h = reinterpret_cast<uchar*>(header.data());
    // A table without memo fields is always written as 0x03, whichever kind was asked for.
    h[0] = memo ? flavour.versionWithMemo : 0x03;
    StampDate(h);
    qToLittleEndian<quint16>(quint16(headerSize), h + 8);
    qToLittleEndian<quint16>(quint16(recordSize), h + 10);
    h[29] = Codepage1252Mark;
    // Only the FoxPro descriptors carry the field's offset within the record, at byte 12.
    const bool fox = flavour.memo == MemoStyle::FoxPro;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        uchar* d = h + 32 + DescriptorSize * int(i);
        const QByteArray name = fields[i].name.toLatin1();
        std::copy(name.begin(), name.end(), d);
        d[11] = uchar(fields[i].type);
        if (fox)
            qToLittleEndian<quint32>(quint32(fields[i].offset), d + 12);
        d[16] = uchar(fields[i].length);
        d[17] = uchar(fields[i].decimals);
    }
    h[headerSize - 1] = 0x0D;
    // The end mark sits right after the header, since the table starts with no records.
    header.append(EndOfFile);

    auto file = std::make_unique<QFile>(dbfPath);
    // Truncate drops whatever an existing file of the same name held.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        return platform::Fail(QStringLiteral("Cannot create %1: %2").arg(Native(dbfPath), file->errorString()));
    if (file->write(header) != header.size() || !file->flush())
        return platform::Fail(QStringLiteral("Cannot write %1: %2").arg(Native(dbfPath), file->errorString()));

    std::optional<XbaseMemo> memoFile;
    const QString memoPath = MemoBeside(dbfPath, flavour.memoExtension);
    // Any old memo file is removed even when the new table has no memo fields, so a later Open
    // cannot pair the new .dbf with stale memo text.
    QFile::remove(memoPath);
    if (memo) {
        auto made = XbaseMemo::Create(memoPath, flavour.memo, QFileInfo(dbfPath).completeBaseName());
        if (!made.ok())
            return platform::Fail(made.error());
        memoFile.emplace(std::move(made).value());
    }
    return std::unique_ptr<XbaseTable>(
        new XbaseTable(std::move(file), std::move(fields), headerSize, recordSize, 0, std::move(memoFile)));
}

platform::Result<std::unique_ptr<XbaseTable>> XbaseTable::Open(const QString& dbfPath)
{
    auto file = std::make_unique<QFile>(dbfPath);
    // A file that cannot be opened for writing is still opened read-only; later writes then fail
    // through ioError.
    if (!file->open(QIODevice::ReadWrite) && !file->open(QIODevice::ReadOnly))
        return platform::Fail(QStringLiteral("Cannot open %1: %2").arg(Native(dbfPath), file->errorString()));
    // Every structural check below reports through this one message form, naming the file and what
    // was wrong.
    auto damaged = [&](const QString& what) {
        return platform::Fail(QStringLiteral("%1 is not a readable dBASE or FoxPro table: %2.").arg(Native(dbfPath), what));
    };
    const qint64 fileSize = file->size();
    const QByteArray top = file->read(32);
    if (top.size() < 32)
        return damaged(QStringLiteral("the header is cut short"));
    const auto* t = reinterpret_cast<const uchar*>(top.constData());
    if (!KnownVersion(t[0]))
        return damaged(QStringLiteral("unknown version byte 0x%1").arg(t[0], 2, 16, QLatin1Char('0')));
    const quint32 headerCount = qFromLittleEndian<quint32>(t + 4);
    const int headerSize = qFromLittleEndian<quint16>(t + 8);
    const int recordSize = qFromLittleEndian<quint16>(t + 10);
    // At least the 32 fixed bytes plus the 0x0D terminator, and no larger than the file itself.
    if (headerSize < 32 + 1 || headerSize > fileSize)
        return damaged(QStringLiteral("the header size %1 does not fit the file").arg(headerSize));
    if (recordSize < 1)
        return damaged(QStringLiteral("the record size is 0"));

    const QByteArray header = top + file->read(headerSize - 32);
    if (header.size() != headerSize)
        return damaged(QStringLiteral("the header is cut short"));
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    std::vector<XbaseField> fields;
    int offset = 1;
    bool memo = false;
    bool ended = false;
    // The loop ends on the 0x0D terminator. A descriptor that would run past the header stops it
    // without setting ended, which is then reported as an incomplete field list.
    for (int at = 32; at < headerSize; at += DescriptorSize) {
        if (h[at] == 0x0D) {
            ended = true;
            break;
        }
        if (at + DescriptorSize > headerSize)
            break;
        XbaseField field;
        const QByteArray rawName(reinterpret_cast<const char*>(h + at), 11);
        // The name ends at the first zero byte within its 11 bytes, or takes all 11 when there is
        // none, and blanks are trimmed.
        field.name = QString::fromLatin1(rawName.left(rawName.indexOf('\0') < 0 ? 11 : rawName.indexOf('\0'))).trimmed();
        field.type = char(std::toupper(h[at + 11]));
        field.length = h[at + 16];
        field.decimals = h[at + 17];
        // Offsets are summed from the lengths in descriptor order, as Create lays them out; the
        // offset stored in a FoxPro descriptor is not read.
        field.offset = offset;
        // A logical field must be 1 byte; a memo field is 10 (decimal block number) or 4 (binary
        // block number).
        const bool lengthOk = field.length > 0
            && (field.type != 'L' || field.length == 1) && (field.type != 'M' || field.length == 10 || field.length == 4);
        // The type is checked before the length, so a field of an unread type is reported by its
        // type even when its length is also wrong.
        if (QByteArrayLiteral("CNFLDM").indexOf(field.type) < 0)
            return damaged(QStringLiteral("the field %1 has the type '%2', which is not read").arg(field.name, QChar::fromLatin1(field.type)));
        if (!lengthOk)
            return damaged(QStringLiteral("the field %1 has the length %2").arg(field.name).arg(field.length));
        offset += field.length;
        memo = memo || field.type == 'M';
        fields.push_back(field);
    }
    if (!ended || fields.empty())
        return damaged(QStringLiteral("the field list is not complete"));
    // offset is 1 plus the field lengths, so it may equal the record size but not exceed it.
    if (offset > recordSize)
        return damaged(QStringLiteral("the fields are longer than the record"));

    std::optional<XbaseMemo> memoFile;
    if (memo) {
        // The memo file's name gives its layout (.fpt FoxPro, .dbt dBASE);
        // a .dbt is dBASE III's beside a 0x83 table, dBASE IV's otherwise.
        const QString fpt = MemoBeside(dbfPath, QStringLiteral("fpt"));
        const QString dbt = MemoBeside(dbfPath, QStringLiteral("dbt"));
        // Example: with both files present, a 0xF5 table takes the .fpt and a 0x8B table the .dbt;
        // with only the .fpt, either takes it. With neither, memoPath is the .dbt and the check
        // below reports it missing.
        const bool fox = QFile::exists(fpt) && ((t[0] & 0xF0) == 0xF0 || !QFile::exists(dbt));
        const QString memoPath = fox ? fpt : dbt;
        const MemoStyle style = fox ? MemoStyle::FoxPro : t[0] == 0x83 ? MemoStyle::DbaseIII : MemoStyle::DbaseIV;
        if (!QFile::exists(memoPath))
            return damaged(QStringLiteral("its memo file %1 is missing").arg(QFileInfo(memoPath).fileName()));
        auto opened = XbaseMemo::Open(memoPath, style);
        if (!opened.ok())
            return platform::Fail(opened.error());
        memoFile.emplace(std::move(opened).value());
    }

    // Records on disk: the header's count, and complete records beyond it
    // that a crash left uncounted; a count beyond the data is cut back.
    const qint64 onDisk = (fileSize - headerSize) / recordSize;
    // A count beyond the complete records is cut back to them.
    qint64 count = std::min<qint64>(headerCount, onDisk);
    while (count < onDisk) {
        char flag = 0;
        // Only a record whose first byte is a live (' ') or deleted ('*') flag is counted; the
        // 0x1A end mark, or any other byte, ends the scan.
        if (!file->seek(headerSize + count * recordSize) || !file->getChar(&flag) || (flag != ' ' && flag != '*'))
            break;
        ++count;
    }
    return std::unique_ptr<XbaseTable>(
        new XbaseTable(std::move(file), std::move(fields), headerSize, recordSize, count, std::move(memoFile)));
}

platform::Result<std::vector<StoredRow>> XbaseTable::readRows()
{
    std::vector<StoredRow> rows;
    if (!m_file->seek(m_headerSize))
        return platform::Fail(m_file->errorString());
    // All counted records are read in a single block; a short read fails the whole call.
    const QByteArray data = m_file->read(m_count * m_recordSize);
    if (data.size() != m_count * m_recordSize)
        return platform::Fail(QStringLiteral("Cannot read %1: %2").arg(Native(m_file->fileName()), m_file->errorString()));
    for (qint64 n = 0; n < m_count; ++n) {
        const char* record = data.constData() + n * m_recordSize;
        // Deleted records are skipped, but the next live one still gets its record number as its
        // id, so ids stay stable.
        if (record[0] == '*')
            continue;
        StoredRow row;
        row.id = n + 1;
        row.reserve(m_fields.size());
        for (const auto& field : m_fields) {
            const char* at = record + field.offset;
            const QByteArray raw = QByteArray::fromRawData(at, field.length);
            QVariant value;
            switch (field.type) {
            case 'N':
            case 'F': value = ColumnValue(ColumnType::Double, QString::fromLatin1(raw)); break;
            // Only T, t, Y or y read as true; F, N, a blank or '?' all read as false.
            case 'L': value = QByteArrayLiteral("TtYy").contains(raw.at(0)); break;
            case 'M': {
                quint32 block = 0;
                // A 4-byte memo field holds a little-endian binary block number; the 10-byte form
                // holds decimal text, where blanks or anything unparsable give 0.
                if (field.length == 4)
                    block = qFromLittleEndian<quint32>(at);
                else
                    block = raw.trimmed().toUInt();
                QString text;
                // Block 0 means no memo, so the value is an empty string and the memo file is not
                // touched.
                if (block != 0) {
                    if (!m_memo)
                        return platform::Fail(QStringLiteral("%1 has no memo file.").arg(Native(m_file->fileName())));
                    auto bytes = m_memo->read(block);
                    if (!bytes.ok())
                        return platform::Fail(bytes.error());
                    text = FromCp1252(bytes.value());
                }
                value = text;
                break;
            }
            default: {
                qsizetype end = raw.size();
                // Only trailing blanks and zero bytes are stripped; leading blanks stay part of
                // the text.
                while (end > 0 && (raw.at(end - 1) == ' ' || raw.at(end - 1) == '\0'))
                    --end;
                value = FromCp1252(at, end);
                break;
            }
            }
            row.append(field.name, value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Example: in an N 19.5 field, 1.5 and "1.50000" both give the key "1.50000", matching how encode
// formats the number.
QString XbaseTable::storedKey(int column, const QVariant& value) const
{
    const XbaseField& field = m_fields.at(std::size_t(column));
    const QVariant v = ColumnValue(m_def.columns.at(std::size_t(column)).type, value);
    if (field.type == 'N' || field.type == 'F')
        return QString::number(v.toDouble(), 'f', field.decimals);
    return v.toString().trimmed();
}

// base is either empty, for a new record, or the existing record bytes, for update; columns the
// row does not name keep their bytes from base.
platform::Result<XbaseTable::Encoded> XbaseTable::encode(const StoredRow& row, QByteArray base) const
{
    Encoded out;
    if (base.isEmpty())
        base = QByteArray(m_recordSize, ' ');
    for (const auto& [name, given] : row.cells()) {
        const int index = ColumnIndex(m_def, name);
        if (index < 0)
            return platform::Fail(QStringLiteral("The table %1 has no column %2.").arg(m_def.name, name));
        const XbaseField& field = m_fields[std::size_t(index)];
        const QVariant value = ColumnValue(m_def.columns[std::size_t(index)].type, given);
        QByteArray bytes;
        switch (field.type) {
        case 'N':
        case 'F': {
            const double d = value.toDouble();
            // NaN and infinities give no text and are refused below, along with any number whose
            // text is wider than the field; the minus sign counts towards the width.
            bytes = std::isfinite(d) ? QString::number(d, 'f', field.decimals).toLatin1() : QByteArray();
            if (bytes.isEmpty() || bytes.size() > field.length)
                return platform::Fail(QStringLiteral("The number %1 does not fit the column %2.%3.")
                                          .arg(d).arg(m_def.name, field.name));
            bytes = bytes.rightJustified(field.length, ' ');
            break;
        }
        // Whatever the value, the field is written as "T" or "F".
        case 'L': bytes = value.toBool() ? "T" : "F"; break;
        default: {
            const QString text = value.toString();
            const auto encoded = ToCp1252(text);
            if (!encoded)
                return platform::Fail(QStringLiteral("The text for %1.%2 holds the character \"%3\", which code page 1252 "
                                                     "cannot store.").arg(m_def.name, field.name, FirstUnencodable(text)));
            // A memo field is blanked here; its text is queued and writeMemos later puts the block
            // number into the field. Empty text queues nothing.
            if (field.type == 'M') {
                bytes = QByteArray(field.length, ' ');
                if (!encoded->isEmpty())
                    out.memos.emplace_back(index, *encoded);
            } else {
                // Code page 1252 is one byte per character, so the byte count is the character
                // count given in the message.
                if (encoded->size() > field.length)
                    return platform::Fail(QStringLiteral("%1.%2 is %3 characters long; the column holds at most %4.")
                                              .arg(m_def.name, field.name).arg(encoded->size()).arg(field.length));
                bytes = encoded->leftJustified(field.length, ' ');
            }
            break;
        }
        }
        // Each bytes value is exactly field.length long, so replace never changes the record's
        // size.
        base.replace(field.offset, field.length, bytes);
    }
    out.record = std::move(base);
    return out;
}

// Memo text is stored before its record is written. If one append fails, the record is not written
// and any blocks already stored stay unreferenced in the append-only memo file.
platform::Status XbaseTable::writeMemos(Encoded& encoded)
{
    for (const auto& [index, bytes] : encoded.memos) {
        if (!m_memo)
            return platform::Fail(QStringLiteral("%1 has no memo file.").arg(Native(m_file->fileName())));
        auto block = m_memo->append(bytes);
        if (!block.ok())
            return platform::Fail(block.error());
        const XbaseField& field = m_fields[std::size_t(index)];
        QByteArray pointer;
        if (field.length == 4) {
            pointer.resize(4);
            qToLittleEndian<quint32>(block.value(), pointer.data());
        } else {
            // Example: block 17 in an M 10 field becomes "        17".
            pointer = QByteArray::number(block.value()).rightJustified(field.length, ' ');
        }
        encoded.record.replace(field.offset, field.length, pointer);
    }
    return {};
}

platform::Status XbaseTable::writeHeaderCount()
{
    // Covers header bytes 1 to 7: the three date bytes and the 32-bit record count.
    QByteArray stamp(7, '\0');
    auto* s = reinterpret_cast<uchar*>(stamp.data()) - 1;   // byte 1 of the header
    StampDate(s);
    qToLittleEndian<quint32>(quint32(m_count), s + 4);
    if (!m_file->seek(1) || m_file->write(stamp) != stamp.size() || !m_file->flush())
        return ioError();
    return {};
}

platform::Result<std::vector<qint64>> XbaseTable::append(const std::vector<StoredRow>& rows)
{
    std::vector<Encoded> encoded;
    encoded.reserve(rows.size());
    // Every row is encoded first, so a row that fails stops the call before any memo or record is
    // written.
    for (const auto& row : rows) {
        auto e = encode(row, QByteArray());
        if (!e.ok())
            return platform::Fail(e.error());
        encoded.push_back(std::move(e).value());
    }
    QByteArray data;
    data.reserve(qsizetype(encoded.size()) * m_recordSize + 1);
    for (auto& e : encoded) {
        if (auto written = writeMemos(e); !written.ok())
            return platform::Fail(written.error());
        data += e.record;
    }
    data.append(EndOfFile);
    // Records and the end mark first, the count after them.
    if (!m_file->seek(m_headerSize + m_count * m_recordSize) || m_file->write(data) != data.size() || !m_file->flush())
        return ioError();
    std::vector<qint64> ids;
    for (std::size_t i = 0; i < encoded.size(); ++i)
        ids.push_back(m_count + qint64(i) + 1);
    // The in-memory count is raised before the header is written; if that write fails the records
    // are still on disk, and Open counts them again from their flags.
    m_count += qint64(encoded.size());
    if (auto counted = writeHeaderCount(); !counted.ok())
        return platform::Fail(counted.error());
    return ids;
}

platform::Result<QByteArray> XbaseTable::readRecord(qint64 id)
{
    // Ids below 1 or above the count, a short read and a deleted record all give the same "no row"
    // error.
    if (id >= 1 && id <= m_count && m_file->seek(m_headerSize + (id - 1) * m_recordSize)) {
        const QByteArray record = m_file->read(m_recordSize);
        if (record.size() == m_recordSize && record.at(0) != '*')
            return record;
    }
    return platform::Fail(QStringLiteral("The table %1 has no row %2.").arg(m_def.name).arg(id));
}

// Only counted, live records can be updated; readRecord supplies the base bytes that keep unnamed
// columns.
platform::Status XbaseTable::update(const StoredRow& row)
{
    auto base = readRecord(row.id);
    if (!base.ok())
        return platform::Fail(base.error());
    auto encoded = encode(row, base.value());
    if (!encoded.ok())
        return platform::Fail(encoded.error());
    if (auto written = writeMemos(encoded.value()); !written.ok())
        return written;
    // The encoded record is the full base record with fields replaced in place, so its size equals
    // m_recordSize.
    if (!m_file->seek(m_headerSize + (row.id - 1) * m_recordSize)
        || m_file->write(encoded.value().record) != m_recordSize || !m_file->flush())
        return ioError();
    return {};
}

// Only the deletion flag changes; the record keeps its number and the header count is not touched.
// A second remove of the same id fails, as readRecord refuses deleted records.
platform::Status XbaseTable::remove(qint64 id)
{
    auto base = readRecord(id);
    if (!base.ok())
        return platform::Fail(base.error());
    if (!m_file->seek(m_headerSize + (id - 1) * m_recordSize) || !m_file->putChar('*') || !m_file->flush())
        return ioError();
    return {};
}

// The memo file is released before the table file; this always reports success.
platform::Status XbaseTable::close()
{
    m_memo.reset();
    m_file->close();
    return {};
}

} // namespace carddb
