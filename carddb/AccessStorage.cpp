#include "carddb/AccessStorage.h"

#include "carddb/StoredValues.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace carddb {

namespace {

// Table, column and index names are put into SQL text (bracketed), so they
// are held to plain names.
platform::Status CheckName(const QString& name)
{
    // 1 to 64 characters: a letter or underscore, then letters, digits, underscores or spaces.
    // "USERINFO1" passes, while "1st" and anything holding "]" fail, so the bracketed text always
    // stays one name.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_ ]{0,63}$"));
    if (!plain.match(name).hasMatch())
        return platform::Fail(QStringLiteral("\"%1\" is not a valid table, column or index name.").arg(name));
    return {};
}

ColumnDef FromDeclared(const QString& name, const QString& declared)
{
    // Matches CHAR, VARCHAR, TEXT or VARTEXT with a length, in any case and after leading spaces,
    // and captures the length: "varchar(40)" becomes Text of 40.
    static const QRegularExpression text(QStringLiteral("^\\s*(?:VAR)?(?:CHAR|TEXT)\\s*\\(\\s*(\\d+)\\s*\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString upper = declared.trimmed().toUpper();
    if (const auto m = text.match(declared); m.hasMatch())
        return {name, ColumnType::Text, m.captured(1).toInt()};
    if (upper.startsWith(QLatin1String("BOOL")) || upper == QLatin1String("BIT") || upper == QLatin1String("YESNO"))
        return {name, ColumnType::Boolean, 0};
    // Matched by substring after the text and boolean checks, so INTEGER, BIGINT, NUMERIC, FLOAT,
    // DOUBLE and REAL all become Double.
    if (upper.contains(QLatin1String("DOUB")) || upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("INT"))
        || upper.contains(QLatin1String("NUM")) || upper.contains(QLatin1String("FLOA")))
        return {name, ColumnType::Double, 0};
    // Everything else becomes Memo, including TEXT with no length and an empty declaration.
    return {name, ColumnType::Memo, 0};
}

// The value is converted to the column's type first; booleans are then bound as the integers -1
// for true and 0 for false.
QVariant Bindable(const ColumnDef& column, const QVariant& value)
{
    const QVariant v = ColumnValue(column.type, value);
    if (column.type == ColumnType::Boolean)
        return qlonglong(v.toBool() ? -1 : 0);
    return v;
}

platform::Error Closed() { return platform::Fail(QStringLiteral("The card database is closed.")); }

} // namespace

AccessStorage::AccessStorage(DatabaseKind kind, platform::SqliteDatabase db)
    : CardStorage(kind, db.path()), m_db(std::move(db))
{
}

platform::Result<std::unique_ptr<CardStorage>> AccessStorage::Open(DatabaseKind kind, const QString& path,
                                                                   const StorageOptions& options)
{
    // A directory is refused before SQLite sees the path.
    if (QFileInfo(path).isDir())
        return platform::Fail(QStringLiteral("%1 is a directory, not a card database.").arg(QDir::toNativeSeparators(path)));
    // The parent directory is made only when creating.
    if (options.create && !QDir().mkpath(QFileInfo(path).absolutePath()))
        return platform::Fail(QStringLiteral("Cannot create the directory %1.")
                                  .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    platform::SqliteDatabase::OpenOptions open;
    open.create = options.create;
    auto db = platform::SqliteDatabase::Open(path, open);
    if (!db.ok())
        return platform::Fail(db.error());
    return std::unique_ptr<CardStorage>(new AccessStorage(kind, std::move(db).value()));
}

// No check here: every caller tests m_db first, or goes through tableDef, which does.
platform::SqliteDatabase& AccessStorage::db() { return *m_db; }

bool AccessStorage::hasTable(const QString& table)
{
    return m_db && db().tableExists(table);
}

platform::Result<TableDef> AccessStorage::tableDef(const QString& table)
{
    if (!m_db)
        return Closed();
    // Table names match without regard to case, and columns come in declaration (cid) order.
    auto stmt = db().prepare(QStringLiteral(
        "SELECT p.name, p.type, m.name FROM sqlite_master m, pragma_table_info(m.name) p "
        "WHERE m.type = 'table' AND m.name = ?1 COLLATE NOCASE ORDER BY p.cid"));
    if (!stmt.ok())
        return platform::Fail(stmt.error());
    stmt.value().bind(1, table);
    TableDef def{table, {}};
    for (;;) {
        auto row = stmt.value().step();
        if (!row.ok())
            return platform::Fail(row.error());
        if (!row.value())
            break;
        // The stored spelling replaces the requested one: asking for "contents" when "CONTENTS" is
        // stored yields "CONTENTS", which later SQL then uses.
        def.name = stmt.value().value(2).toString();
        def.columns.push_back(FromDeclared(stmt.value().value(0).toString(), stmt.value().value(1).toString()));
    }
    // No column rows means no such table.
    if (def.columns.empty())
        return platform::Fail(QStringLiteral("no such table: %1").arg(table));
    return def;
}

platform::Status AccessStorage::createTable(const TableDef& table)
{
    // Name checks come before the closed check, so an invalid name is reported even on a closed
    // storage.
    if (auto named = CheckName(table.name); !named.ok())
        return named;
    for (const auto& column : table.columns) {
        if (auto named = CheckName(column.name); !named.ok())
            return named;
    }
    if (!m_db)
        return Closed();
    // An existing table is an error; it is never replaced.
    if (hasTable(table.name))
        return platform::Fail(QStringLiteral("table %1 already exists").arg(table.name));
    return db().exec(CreateTableSql(table));
}

platform::Status AccessStorage::dropTable(const QString& table)
{
    if (auto named = CheckName(table); !named.ok())
        return named;
    if (!m_db)
        return Closed();
    // The name is used as given, not resolved through tableDef, and dropping a missing table
    // succeeds.
    return db().exec(QStringLiteral("DROP TABLE IF EXISTS [%1]").arg(table));
}

// sql holds a %1 that is filled with the stored table name; the definition is returned with the
// statement so callers can map columns.
platform::Result<AccessStorage::TableStatement> AccessStorage::prepareOn(const QString& table, const QString& sql)
{
    auto def = tableDef(table);
    if (!def.ok())
        return platform::Fail(def.error());
    auto stmt = db().prepare(sql.arg(def->name));
    if (!stmt.ok())
        return platform::Fail(stmt.error());
    return TableStatement{std::move(def.value()), std::move(stmt.value())};
}

platform::Result<std::vector<StoredRow>> AccessStorage::readRows(const QString& table)
{
    // rowid is column 0 and the table's columns follow from 1 in declaration order, matching
    // def.columns; ORDER BY rowid gives insertion order.
    auto prepared = prepareOn(table, QStringLiteral("SELECT rowid, * FROM [%1] ORDER BY rowid"));
    if (!prepared.ok())
        return platform::Fail(prepared.error());
    const TableDef& def = prepared.value().def;
    auto& stmt = prepared.value().stmt;
    std::vector<StoredRow> rows;
    for (;;) {
        auto step = stmt.step();
        if (!step.ok())
            return platform::Fail(step.error());
        if (!step.value())
            break;
        StoredRow row;
        row.id = stmt.value(0).toLongLong();
        row.reserve(def.columns.size());
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
            const ColumnDef& column = def.columns[i];
            row.append(column.name, ColumnValue(column.type, stmt.value(int(i) + 1)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Parameters are numbered ?1..?n in the order of columns; with no columns the row is inserted with
// DEFAULT VALUES.
platform::Result<platform::SqliteStatement> AccessStorage::prepareInsert(const TableDef& def,
                                                                         const std::vector<const ColumnDef*>& columns)
{
    QStringList names;
    QStringList marks;
    for (const ColumnDef* column : columns) {
        names << QStringLiteral("[%1]").arg(column->name);
        marks << QStringLiteral("?%1").arg(marks.size() + 1);
    }
    return db().prepare(names.isEmpty() ? QStringLiteral("INSERT INTO [%1] DEFAULT VALUES").arg(def.name)
                                        : QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                              .arg(def.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
}

// Cell i of the row is bound to columns[i], so columns must describe the row's cells in the same
// order.
platform::Result<qint64> AccessStorage::insert(platform::SqliteStatement& stmt, const StoredRow& row,
                                               const std::vector<const ColumnDef*>& columns)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        stmt.bind(int(i) + 1, Bindable(*columns[i], row.cells()[i].second));
    auto done = stmt.step();
    // The reset always runs, even after a failed step, so the statement can be reused; an error
    // from the step is reported before an error from the reset.
    auto rewound = stmt.reset();
    if (!done.ok())
        return platform::Fail(done.error());
    if (!rewound.ok())
        return platform::Fail(rewound.error());
    return qint64(db().lastInsertRowId());
}

platform::Result<qint64> AccessStorage::appendRow(const QString& table, const StoredRow& row)
{
    auto def = tableDef(table);
    if (!def.ok())
        return platform::Fail(def.error());
    RowColumns resolve(def.value());
    const auto& columns = resolve.of(row);
    // The row is checked against the definition before any SQL is prepared.
    if (auto checked = CheckRow(def.value(), row, columns); !checked.ok())
        return platform::Fail(checked.error());
    auto stmt = prepareInsert(def.value(), columns);
    if (!stmt.ok())
        return platform::Fail(stmt.error());
    return insert(stmt.value(), row, columns);
}

platform::Status AccessStorage::appendRows(const QString& table, const std::vector<StoredRow>& rows)
{
    auto def = tableDef(table);
    if (!def.ok())
        return platform::Fail(def.error());
    RowColumns resolve(def.value());
    // Every row is checked before the transaction begins. A bad row fails the whole call with its
    // 1-based number, such as " of row 3", and nothing is written.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (auto checked = CheckRow(def.value(), rows[i], resolve.of(rows[i]), QStringLiteral(" of row %1").arg(i + 1));
            !checked.ok())
            return checked;
    }
    platform::SqliteTransaction transaction(db());
    if (!transaction.begun().ok())
        return transaction.begun();
    // One statement for each run of rows that name the same columns.
    std::optional<platform::SqliteStatement> stmt;
    for (const auto& row : rows) {
        bool changed = false;
        // changed reports that this row names other columns than the row before; rows A, B, C with
        // the same columns and then D with others prepare two statements.
        const auto& columns = resolve.of(row, &changed);
        if (changed || !stmt) {
            stmt.reset();
            auto prepared = prepareInsert(def.value(), columns);
            if (!prepared.ok())
                return platform::Fail(prepared.error());
            stmt.emplace(std::move(prepared.value()));
        }
        if (auto added = insert(*stmt, row, columns); !added.ok())
            return platform::Fail(added.error());
    }
    stmt.reset();
    return transaction.commit();
}

platform::Result<qint64> AccessStorage::countRows(const QString& table)
{
    auto prepared = prepareOn(table, QStringLiteral("SELECT COUNT(*) FROM [%1]"));
    if (!prepared.ok())
        return platform::Fail(prepared.error());
    auto& stmt = prepared.value().stmt;
    auto step = stmt.step();
    if (!step.ok())
        return platform::Fail(step.error());
    return stmt.value(0).toLongLong();
}

platform::Status AccessStorage::updateRow(const QString& table, const StoredRow& row)
{
    auto def = tableDef(table);
    if (!def.ok())
        return platform::Fail(def.error());
    // A row with no cells succeeds without touching the database, even when its id does not exist.
    if (auto checked = CheckRow(def.value(), row); !checked.ok())
        return checked;
    if (row.cells().empty())
        return {};
    QStringList sets;
    std::vector<QVariant> values;
    for (const auto& [name, value] : row.cells()) {
        const ColumnDef* column = def->column(name);
        // SET parameters follow the cells, and the id is bound last: two cells give SET [A] = ?1,
        // [B] = ?2 WHERE rowid = ?3.
        sets << QStringLiteral("[%1] = ?%2").arg(column->name).arg(sets.size() + 1);
        values.push_back(Bindable(*column, value));
    }
    auto stmt = db().prepare(QStringLiteral("UPDATE [%1] SET %2 WHERE rowid = ?%3")
                                 .arg(def->name, sets.join(QStringLiteral(", ")))
                                 .arg(values.size() + 1));
    if (!stmt.ok())
        return platform::Fail(stmt.error());
    for (std::size_t i = 0; i < values.size(); ++i)
        stmt.value().bind(int(i) + 1, values[i]);
    stmt.value().bind(int(values.size()) + 1, row.id);
    auto done = stmt.value().step();
    if (!done.ok())
        return platform::Fail(done.error());
    // No row changed means the id does not exist.
    if (db().changes() == 0)
        return platform::Fail(QStringLiteral("The table %1 has no row %2.").arg(def->name).arg(row.id));
    return {};
}

platform::Status AccessStorage::removeRow(const QString& table, qint64 id)
{
    auto prepared = prepareOn(table, QStringLiteral("DELETE FROM [%1] WHERE rowid = ?1"));
    if (!prepared.ok())
        return platform::Fail(prepared.error());
    auto& stmt = prepared.value().stmt;
    stmt.bind(1, id);
    auto done = stmt.step();
    if (!done.ok())
        return platform::Fail(done.error());
    // Same rule as updateRow: deleting an id that does not exist is an error.
    if (db().changes() == 0)
        return platform::Fail(QStringLiteral("The table %1 has no row %2.").arg(prepared.value().def.name).arg(id));
    return {};
}

platform::Status AccessStorage::createIndex(const QString& table, const IndexDef& index)
{
    auto def = tableDef(table);
    if (!def.ok())
        return platform::Fail(def.error());
    if (auto named = CheckName(index.name); !named.ok())
        return named;
    const ColumnDef* column = def->column(index.column);
    if (!column)
        return platform::Fail(QStringLiteral("The table %1 has no column %2.").arg(def->name, index.column));
    // Unique and primary indexes both become a UNIQUE index; the stored table and column spellings
    // are used.
    return db().exec(QStringLiteral("CREATE %1INDEX [%2] ON [%3]([%4])")
                         .arg(index.unique || index.primary ? QStringLiteral("UNIQUE ") : QString(),
                              index.name, def->name, column->name));
}

platform::Status AccessStorage::rebuildIndex(const QString& table, const IndexDef& index)
{
    if (auto named = CheckName(index.name); !named.ok())
        return named;
    if (!m_db)
        return Closed();
    // Looks for an index of that name on that table, ignoring case. An existing index is left as
    // it is and success is returned; a missing one is created.
    auto stmt = db().prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE AND tbl_name = ?2 COLLATE NOCASE"));
    if (!stmt.ok())
        return platform::Fail(stmt.error());
    stmt.value().bind(1, index.name).bind(2, table);
    auto found = stmt.value().step();
    if (!found.ok())
        return platform::Fail(found.error());
    return found.value() ? platform::Status() : createIndex(table, index);
}

platform::Status AccessStorage::close()
{
    // Dropping the database ends this storage; later calls fail with Closed, and closing again
    // still succeeds.
    m_db.reset();
    return {};
}

} // namespace carddb
