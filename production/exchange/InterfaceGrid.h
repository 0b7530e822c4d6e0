#pragma once

#include "cardstore/EntryData.h"
#include "cardstore/LoadedDesign.h"

#include <QString>
#include <QStringList>

#include <vector>

// The interface screen's grid without its window: column 0 the serial
// ("Serial #", width 8), 1 the status text ("Print Status", 15), 2 … n + 1
// the n entry slots by caption (12 each; column 2 the card date), n + 2 a
// narrow " " column. Data rows are numbered from 1.
namespace exchange {

class InterfaceGrid {
public:
    static constexpr int SerialColumn = 0;
    static constexpr int StatusColumn = 1;
    static constexpr int FirstValueColumn = 2;

    explicit InterfaceGrid(const QStringList& slotCaptions);

    int columnCount() const { return static_cast<int>(m_headings.size()); }
    const QString& heading(int column) const { return m_headings[column]; }
    // Widths in characters.
    double width(int column) const;

    // The number of the last row; a new grid has one empty row.
    int rowCount() const { return m_rowCount; }
    void setRowCount(int rows);
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    void clearRow(int row);

    // The value columns whose heading matches caption (the "+" rule).
    std::vector<int> columnsMatching(const QString& caption) const;

    // The captions of the card's entry slots, in slot order.
    static QStringList SlotCaptions(const cardstore::LoadedDesign& design, const cardstore::EntryData& entry);

private:
    QStringList m_headings;
    std::vector<QStringList> m_rows;   // index 0 = row 1
    int m_rowCount = 1;
};

} // namespace exchange
