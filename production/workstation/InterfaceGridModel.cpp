/*
 * Exposes an exchange::InterfaceGrid to Qt views. Counts and cells come straight from the grid,
 * with grid row 0 left out, so model row r reads grid row r + 1. Replacing the grid through
 * setCaptions is wrapped in a model reset so that attached views drop their old rows.
 */
#include "workstation/InterfaceGridModel.h"

namespace workstation {

InterfaceGridModel::InterfaceGridModel(const QStringList& slotCaptions, QObject* parent)
    : QAbstractTableModel(parent)
    , m_grid(slotCaptions)
{
}

void InterfaceGridModel::setCaptions(const QStringList& slotCaptions)
{
    beginResetModel();
    m_grid = exchange::InterfaceGrid(slotCaptions);
    endResetModel();
}

int InterfaceGridModel::rowCount(const QModelIndex& parent) const
{
    // The table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int InterfaceGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.columnCount();
}

QVariant InterfaceGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // Display and tooltip give the same cell text; model row 0 reads grid row 1.
    return m_grid.cell(index.row() + 1, index.column());
}

QVariant InterfaceGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < m_grid.columnCount() ? m_grid.heading(section) : QVariant();
}

} // namespace workstation
