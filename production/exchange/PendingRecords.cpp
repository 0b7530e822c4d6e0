/*
 * Fills the interface grid with the flagged records and a footer row, reads back the listed
 * serials whose status is Ready, and marks a printed serial as needing no reprint.
 */
#include "exchange/PendingRecords.h"

#include "exchange/InterfaceConfig.h"

namespace exchange {

platform::Result<int> ListPendingRecords(ExchangeRecords& records, InterfaceGrid& grid)
{
    auto rows = records.flaggedRecords(PendingLimit);
    if (!rows)
        return platform::Fail(rows.error());
    int row = 1;
    for (const cardstore::RecordRow& r : rows.value()) {
        // Each row is cleared first so that cells from an earlier listing do not remain.
        grid.clearRow(row);
        const QStringList values = records.slotValues(r);
        for (int k = 0; k < values.size(); ++k)
            grid.setCell(row, InterfaceGrid::FirstValueColumn + k, values[k]);
        // The serial is zero-padded to eight digits, so 42 becomes 00000042.
        grid.setCell(row, InterfaceGrid::SerialColumn, QString::asprintf("%08lld", r.serial));
        // Only Ready and PhotoRequired are named; any other status shows two blanks.
        const bool named = r.flags == static_cast<int>(PrintStatus::Ready) || r.flags == static_cast<int>(PrintStatus::PhotoRequired);
        grid.setCell(row, InterfaceGrid::StatusColumn, named ? StatusText(r.flags) : QStringLiteral("  "));
        ++row;
    }
    // A footer row follows the records, for example 3 Found in the status column after three
    // records, with a blank serial cell.
    grid.clearRow(row);
    grid.setCell(row, InterfaceGrid::SerialColumn, QStringLiteral(" "));
    grid.setCell(row, InterfaceGrid::StatusColumn, QStringLiteral("%1 Found").arg(rows.value().size()));
    // Rows beyond the footer, left from a longer earlier listing, are dropped.
    grid.setRowCount(row);
    return static_cast<int>(rows.value().size());
}

std::vector<long long> ReadySerials(const InterfaceGrid& grid, const QSet<int>& selected, bool selectedOnly)
{
    std::vector<long long> serials;
    for (int row = 1; row <= grid.rowCount(); ++row) {
        if (selectedOnly && !selected.contains(row))
            continue;
        // Only rows that show the Ready text qualify, which leaves out the footer and the rows
        // with blank statuses.
        if (grid.cell(row, InterfaceGrid::StatusColumn) != StatusText(static_cast<int>(PrintStatus::Ready)))
            continue;
        bool ok = false;
        // The padded serial parses back as a number, so 00000042 gives 42; texts that are not
        // numbers or are out of range are skipped.
        const long long serial = grid.cell(row, InterfaceGrid::SerialColumn).trimmed().toLongLong(&ok);
        if (ok && serial >= 1 && serial <= cardstore::MaxSerial)
            serials.push_back(serial);
    }
    return serials;
}

platform::Status MarkPrinted(ExchangeRecords& records, long long serial)
{
    // A printed record is left at status 0, NotNeeded.
    auto changed = records.setPrintStatus(serial, static_cast<int>(PrintStatus::NotNeeded));
    if (!changed)
        return platform::Fail(changed.error());
    return {};
}

} // namespace exchange
