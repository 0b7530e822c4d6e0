/*
 * Reads stored values back as their column types and checks rows before a store accepts them.
 * StoredRow keeps a row as an ordered list of column name and value pairs, looked up without
 * regard to case. Its text, number and boolean readers use the same Number, Boolean and Text
 * conversions that ColumnValue applies, so a value reads the same whichever way it is fetched.
 * RowColumns caches the column lookup that CheckRow needs, for batches of rows naming the same
 * cells.
 */
#include "carddb/StoredValues.h"

namespace carddb {

namespace {

double Number(const QVariant& raw)
{
    switch (raw.typeId()) {
    // True counts as -1, so a Boolean read as a number gives -1.0, not 1.0.
    case QMetaType::Bool: return raw.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return raw.toDouble();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // Text is trimmed and then parsed. " 12.5 " gives 12.5, while "abc" or an empty string
        // gives 0. Null values and any type not listed also give 0.
        const double d = raw.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    default: return 0.0;
    }
}

bool Boolean(const QVariant& raw)
{
    if (raw.typeId() == QMetaType::Bool)
        return raw.toBool();
    if (raw.typeId() == QMetaType::QString || raw.typeId() == QMetaType::QByteArray) {
        const QString s = raw.toString().trimmed();
        // Only "true" and "yes" are matched as words. "false", "no" and other words fail to parse
        // as numbers and so give false, while "-1" or "2" give true.
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return Number(raw) != 0.0;
}

QString Text(const QVariant& raw)
{
    switch (raw.typeId()) {
    case QMetaType::QString: return raw.toString();
    case QMetaType::QByteArray: return QString::fromUtf8(raw.toByteArray());
    case QMetaType::Double:
    // Uses fifteen significant digits, so 3.0 is written "3" and 0.1 is written "0.1".
    case QMetaType::Float: return QString::number(raw.toDouble(), 'g', 15);
    case QMetaType::Bool: return raw.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    // A null value of a type other than string or bytes reads as an empty string.
    default: return raw.isNull() ? QString() : raw.toString();
    }
}

} // namespace

QVariant ColumnValue(ColumnType type, const QVariant& raw)
{
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Memo: return Text(raw);
    case ColumnType::Double: return Number(raw);
    case ColumnType::Boolean: return Boolean(raw);
    }
    return QVariant();
}

int ColumnIndex(const TableDef& table, const QString& column)
{
    // Returns the position of the first case-insensitive match, usable as an index into
    // table.columns.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

platform::Status CheckRow(const TableDef& table, const StoredRow& row, const QString& where)
{
    return CheckRow(table, row, RowColumns(table).of(row), where);
}

const std::vector<const ColumnDef*>& RowColumns::of(const StoredRow& row, bool* changed)
{
    const auto& cells = row.cells();
    // m_first makes the first call look the columns up and report a change, even for a row with no
    // cells that would otherwise match the empty cache. Names are compared with case, so "id"
    // after "ID" is looked up again.
    bool same = !m_first && cells.size() == m_names.size();
    for (std::size_t i = 0; same && i < cells.size(); ++i)
        same = cells[i].first == m_names[i];
    if (changed)
        *changed = !same;
    // The returned vector is a member, replaced by the next call that sees other cells.
    if (same)
        return m_columns;
    m_first = false;
    m_names.clear();
    m_columns.clear();
    for (const auto& cell : cells) {
        m_names.push_back(cell.first);
        m_columns.push_back(m_table.column(cell.first));
    }
    return m_columns;
}

platform::Status CheckRow(const TableDef& table, const StoredRow& row, const std::vector<const ColumnDef*>& columns,
                          const QString& where)
{
    for (std::size_t i = 0; i < row.cells().size(); ++i) {
        const auto& [name, value] = row.cells()[i];
        // columns must hold one entry per cell, in the row's order, as RowColumns::of gives it.
        const ColumnDef* column = columns[i];
        if (!column)
            return platform::Fail(QStringLiteral("The table %1 has no column %2.").arg(table.name, name));
        // Only Text columns are limited; Memo, Double and Boolean values pass whatever their size.
        if (column->type != ColumnType::Text)
            continue;
        // The length is that of the value as read back. A double 3.25 in a TEXT(3) column counts
        // as "3.25", four characters, and is refused.
        const qsizetype length = Text(value).size();
        if (length > column->size)
            return platform::Fail(QStringLiteral("%1.%2%3 is %4 characters long; the column holds at most %5.")
                                      .arg(table.name, column->name, where)
                                      .arg(length)
                                      .arg(column->size));
    }
    return {};
}

QString DuplicateMessage(const TableDef& table, const IndexDef& index, const QVariant& value)
{
    return QStringLiteral("The value %1 is already in the unique index %2 of %3.")
        .arg(Text(value), index.name, table.name);
}

// ---- StoredRow -----------------------------------------------------------------

QVariant StoredRow::value(const QString& column) const
{
    for (const auto& [name, value] : m_cells) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QVariant();
}

bool StoredRow::has(const QString& column) const
{
    for (const auto& cell : m_cells) {
        if (cell.first.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An absent column reads as a null value, and so as empty text, 0 and false.
QString StoredRow::text(const QString& column) const { return Text(value(column)); }
double StoredRow::number(const QString& column) const { return Number(value(column)); }
bool StoredRow::boolean(const QString& column) const { return Boolean(value(column)); }

StoredRow& StoredRow::set(const QString& column, const QVariant& value)
{
    for (auto& cell : m_cells) {
        if (cell.first.compare(column, Qt::CaseInsensitive) == 0) {
            // An existing cell keeps its spelling of the name. Only a column not yet present is
            // appended, so a row holds at most one cell per name, ignoring case.
            cell.second = value;
            return *this;
        }
    }
    m_cells.emplace_back(column, value);
    return *this;
}

} // namespace carddb
