#pragma once

#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"
#include "platform/core/Result.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>
#include <vector>

namespace workstation {

// The database screen's grid: the records of the loaded card found by a
// search, one row each, then a summary row ("%d match(s)"). Column 0 is the
// serial ("%08lu"), column k the value of entry slot k − 1 (the card date in
// its display form). Before any search the grid holds one row reading
// "New search".
class DatabaseGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int DisplayAllLimit = 4999;
    static constexpr int SearchLimit = 5000;

    DatabaseGridModel(cardstore::CardState& card, const cardstore::CardEnv& env, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "Serial #" followed by the slot captions: the header and the "Search in"
    // entries.
    QStringList columnTitles() const;

    // column 0: the serial the text reads as; column k: slot k − 1 starts with
    // the text ("*" any run, "?" and an apostrophe any one character, no
    // regard to case). At most SearchLimit rows.
    platform::Status search(int column, const QString& text);
    // Every record in serial order, at most DisplayAllLimit rows.
    platform::Status displayAll();
    // One row reading "New search".
    void resetQuery();

    // The data rows shown (the summary row and "New search" are none).
    int matchCount() const { return static_cast<int>(m_rows.size()); }
    bool hasResult() const { return m_hasResult; }
    // The serial a row shows; nullopt for the summary row, "New search" and
    // rows outside the grid.
    std::optional<long long> serialAt(int row) const;
    // The serials of the given rows in row order, each row once.
    std::vector<long long> serialsOf(std::vector<int> rows) const;

    // Deletes the records of the given rows with their files and removes
    // those rows; returns how many were deleted. Rows without a record are
    // left alone.
    int deleteRows(std::vector<int> rows);
    // Removes every data row not among rows.
    void keepOnly(std::vector<int> rows);

private:
    struct GridRow {
        long long serial = 0;
        QStringList cells;   // columns 1 … n
    };
    platform::Status fill(platform::Result<std::vector<cardstore::RecordRow>> rows);
    GridRow gridRow(const cardstore::RecordRow& record) const;
    int slotColumns() const;

    cardstore::CardState& m_card;
    const cardstore::CardEnv& m_env;
    std::vector<GridRow> m_rows;
    bool m_hasResult = false;
};

// "%d match(s)"
QString MatchCountText(int count);
// "New search"
QString NewSearchText();

} // namespace workstation
