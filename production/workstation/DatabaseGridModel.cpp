/*
 * Fills a Qt table model from the record store's search and listing results, and keeps it in step
 * with deletions and narrowing. search and displayAll query the card's records, and fill turns
 * each returned row into a GridRow through gridRow, resetting the model only on success. data maps
 * each cell: rows below matchCount are records, the row at matchCount is the summary, and before
 * any result a single row shows the new-search text. serialAt turns a grid row into a serial;
 * serialsOf, deleteRows and the presenter all go through it.
 */
#include "workstation/DatabaseGridModel.h"

#include "cardstore/RecordStore.h"
#include "render/formats/DateText.h"

#include <algorithm>

namespace workstation {

namespace {

QString SerialText(long long serial) { return QString::asprintf("%08lld", serial); }

// Sorts the row numbers and drops repeats, so each row is handled once and in order; {3, 1, 3}
// becomes {1, 3}.
void SortUnique(std::vector<int>& rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

} // namespace

QString MatchCountText(int count) { return QStringLiteral("%1 match(s)").arg(count); }
QString NewSearchText() { return QStringLiteral("New search"); }

DatabaseGridModel::DatabaseGridModel(cardstore::CardState& card, const cardstore::CardEnv& env, QObject* parent)
    : QAbstractTableModel(parent)
    , m_card(card)
    , m_env(env)
{
}

// At least one slot column even when the card declares none, and at most MaxSlots, so indexing the
// caption table stays inside it.
int DatabaseGridModel::slotColumns() const { return std::clamp(m_card.userFieldCount, 1, cardstore::MaxSlots); }

int DatabaseGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // With a result there is one row per match plus the summary row, so 3 matches give 4 rows.
    return m_hasResult ? matchCount() + 1 : 1;
}

int DatabaseGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : slotColumns() + 1; }

QVariant DatabaseGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const int row = index.row();
    const int column = index.column();
    // Before any search only column 1 of the single row holds text.
    if (!m_hasResult)
        return column == 1 ? QVariant(NewSearchText()) : QVariant();
    // The summary row has a blank serial cell and the match count under column 1.
    if (row == matchCount()) {
        if (column == 0)
            return QStringLiteral(" ");
        return column == 1 ? QVariant(MatchCountText(matchCount())) : QVariant();
    }
    if (row < 0 || row > matchCount())
        return {};
    const GridRow& r = m_rows[static_cast<size_t>(row)];
    if (column == 0)
        return SerialText(r.serial);
    // A row with fewer cells than columns shows empty cells past its end.
    return column - 1 < r.cells.size() ? QVariant(r.cells[column - 1]) : QVariant();
}

QVariant DatabaseGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const QStringList titles = columnTitles();
    return section >= 0 && section < titles.size() ? QVariant(titles[section]) : QVariant();
}

QStringList DatabaseGridModel::columnTitles() const
{
    QStringList titles{QStringLiteral("Serial #")};
    for (int slot = 0; slot < slotColumns(); ++slot)
        titles << m_card.fields.captions[static_cast<size_t>(slot)];
    return titles;
}

DatabaseGridModel::GridRow DatabaseGridModel::gridRow(const cardstore::RecordRow& record) const
{
    GridRow row{record.serial, {}};
    const int slotCount = slotColumns();
    row.cells.reserve(slotCount);
    for (int slot = 0; slot < slotCount; ++slot) {
        // Values missing from the record show as empty cells.
        const QString value = slot < static_cast<int>(record.values.size()) ? record.values[static_cast<size_t>(slot)]
                                                                            : QString();
        // Slot 0 holds the card date in its stored form and is converted to the regional display
        // form; a blank one stays empty instead of being converted.
        if (slot == 0)
            row.cells << (value.trimmed().isEmpty() ? QString()
                                                    : render::StoredToDisplay(value, m_env.regional.countryCode));
        else
            row.cells << value;
    }
    return row;
}

platform::Status DatabaseGridModel::fill(platform::Result<std::vector<cardstore::RecordRow>> rows)
{
    // A failed query leaves the grid and m_hasResult as they were.
    if (!rows)
        return platform::Fail(rows.error());
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.value().size());
    for (const cardstore::RecordRow& record : rows.value())
        m_rows.push_back(gridRow(record));
    m_hasResult = true;
    endResetModel();
    return {};
}

platform::Status DatabaseGridModel::search(int column, const QString& text)
{
    if (!m_card.records)
        return platform::Fail(QStringLiteral("The card has no records open."));
    return fill(m_card.records->FindRecords({column, text, SearchLimit}));
}

platform::Status DatabaseGridModel::displayAll()
{
    if (!m_card.records)
        return platform::Fail(QStringLiteral("The card has no records open."));
    return fill(m_card.records->AllRecords(1, DisplayAllLimit));
}

void DatabaseGridModel::resetQuery()
{
    beginResetModel();
    m_rows.clear();
    m_hasResult = false;
    endResetModel();
}

std::optional<long long> DatabaseGridModel::serialAt(int row) const
{
    if (!m_hasResult || row < 0 || row >= matchCount())
        return std::nullopt;
    const long long serial = m_rows[static_cast<size_t>(row)].serial;
    // A serial of 0 or less counts as no record.
    return serial > 0 ? std::optional<long long>(serial) : std::nullopt;
}

std::vector<long long> DatabaseGridModel::serialsOf(std::vector<int> rows) const
{
    SortUnique(rows);
    std::vector<long long> serials;
    for (const int row : rows)
        if (const auto serial = serialAt(row))
            serials.push_back(*serial);
    return serials;
}

int DatabaseGridModel::deleteRows(std::vector<int> rows)
{
    SortUnique(rows);
    int deleted = 0;
    // From the last row up, so the rows still to come keep their numbers.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto serial = serialAt(*it);
        if (!serial)
            continue;
        // A record whose deletion fails or reports false keeps its row.
        const auto removed = cardstore::DeleteRecord(m_card, m_env, *serial);
        if (!removed || !removed.value())
            continue;
        beginRemoveRows({}, *it, *it);
        m_rows.erase(m_rows.begin() + *it);
        endRemoveRows();
        ++deleted;
    }
    if (deleted > 0) {
        // The summary row moved up with the removals and its count changed, so its cell is
        // refreshed.
        const QModelIndex summary = index(matchCount(), 1);
        emit dataChanged(summary, summary);
    }
    return deleted;
}

void DatabaseGridModel::keepOnly(std::vector<int> rows)
{
    // Without a result there are no data rows to narrow.
    if (!m_hasResult)
        return;
    SortUnique(rows);
    std::vector<GridRow> kept;
    // Out-of-range rows such as the summary row are dropped: keeping rows {2, 0, 9} of five
    // matches leaves rows 0 and 2, in that order.
    for (const int row : rows)
        if (row >= 0 && row < matchCount())
            kept.push_back(m_rows[static_cast<size_t>(row)]);
    beginResetModel();
    m_rows = std::move(kept);
    endResetModel();
}

} // namespace workstation
