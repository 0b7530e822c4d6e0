#pragma once

#include "exchange/InterfaceGrid.h"

#include <QAbstractTableModel>

namespace workstation {

// The interface screen's grid as a table: model row r is the grid's data row
// r + 1, model column c the grid's column c. Changes to the grid are made
// between beginChange() and endChange(), which redraw the view once.
class InterfaceGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit InterfaceGridModel(const QStringList& slotCaptions, QObject* parent = nullptr);

    exchange::InterfaceGrid& grid() { return m_grid; }
    const exchange::InterfaceGrid& grid() const { return m_grid; }
    // A fresh grid for the card's slots (after the card changed).
    void setCaptions(const QStringList& slotCaptions);

    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    // Width of column in characters of the grid's font.
    double columnWidth(int column) const { return m_grid.width(column); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    exchange::InterfaceGrid m_grid;
};

} // namespace workstation
