/*
 * Keeps the interface grid's headings and cell texts in memory. Rows are added on demand as cells
 * are set, and rowCount may be larger than the number of rows actually stored.
 */
#include "exchange/InterfaceGrid.h"

#include "exchange/ImportLine.h"

namespace exchange {

InterfaceGrid::InterfaceGrid(const QStringList& slotCaptions)
{
    // With n captions the grid has n + 3 columns: serial, status, the n slots and the trailing
    // blank one.
    m_headings << QStringLiteral("Serial #") << QStringLiteral("Print Status") << slotCaptions << QStringLiteral(" ");
}

double InterfaceGrid::width(int column) const
{
    if (column == SerialColumn)
        return 8;
    if (column == StatusColumn)
        return 15;
    return column == columnCount() - 1 ? 0.5 : 12;
}

void InterfaceGrid::setRowCount(int rows)
{
    m_rowCount = std::max(rows, 0);
    // Shrinking drops the stored rows beyond the new count, while growing stores nothing.
    if (static_cast<int>(m_rows.size()) > m_rowCount)
        m_rows.resize(m_rowCount);
}

QString InterfaceGrid::cell(int row, int column) const
{
    // Rows never set, cleared rows and columns beyond a row's cells all read as empty.
    if (row < 1 || row > static_cast<int>(m_rows.size()) || column < 0 || column >= m_rows[row - 1].size())
        return QString();
    return m_rows[row - 1][column];
}

void InterfaceGrid::setCell(int row, int column, const QString& text)
{
    if (row < 1 || column < 0 || column >= columnCount())
        return;
    // Setting a cell creates any missing rows and pads this row to the full column count.
    if (static_cast<int>(m_rows.size()) < row)
        m_rows.resize(row);
    QStringList& cells = m_rows[row - 1];
    while (cells.size() < columnCount())
        cells << QString();
    cells[column] = text;
    m_rowCount = std::max(m_rowCount, row);
}

void InterfaceGrid::clearRow(int row)
{
    if (row >= 1 && row <= static_cast<int>(m_rows.size()))
        m_rows[row - 1].clear();
}

QStringList InterfaceGrid::SlotCaptions(const cardstore::LoadedDesign& design, const cardstore::EntryData& entry)
{
    QStringList captions;
    for (int k = 0; k < design.userFieldCount && k < cardstore::MaxSlots; ++k)
        captions << entry.fields.captions[k];
    return captions;
}

std::vector<int> InterfaceGrid::columnsMatching(const QString& caption) const
{
    std::vector<int> columns;
    // The loop stops before the last column, the blank one, so it is never matched.
    for (int c = FirstValueColumn; c < columnCount() - 1; ++c)
        if (CaptionMatches(caption, m_headings[c]))
            columns.push_back(c);
    return columns;
}

} // namespace exchange
