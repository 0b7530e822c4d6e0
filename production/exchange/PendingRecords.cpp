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
        grid.clearRow(row);
        const QStringList values = records.slotValues(r);
        for (int k = 0; k < values.size(); ++k)
            grid.setCell(row, InterfaceGrid::FirstValueColumn + k, values[k]);
        grid.setCell(row, InterfaceGrid::SerialColumn, QString::asprintf("%08lld", r.serial));
        const bool named = r.flags == static_cast<int>(PrintStatus::Ready) || r.flags == static_cast<int>(PrintStatus::PhotoRequired);
        grid.setCell(row, InterfaceGrid::StatusColumn, named ? StatusText(r.flags) : QStringLiteral("  "));
        ++row;
    }
    grid.clearRow(row);
    grid.setCell(row, InterfaceGrid::SerialColumn, QStringLiteral(" "));
    grid.setCell(row, InterfaceGrid::StatusColumn, QStringLiteral("%1 Found").arg(rows.value().size()));
    grid.setRowCount(row);
    return static_cast<int>(rows.value().size());
}

std::vector<long long> ReadySerials(const InterfaceGrid& grid, const QSet<int>& selected, bool selectedOnly)
{
    std::vector<long long> serials;
    for (int row = 1; row <= grid.rowCount(); ++row) {
        if (selectedOnly && !selected.contains(row))
            continue;
        if (grid.cell(row, InterfaceGrid::StatusColumn) != StatusText(static_cast<int>(PrintStatus::Ready)))
            continue;
        bool ok = false;
        const long long serial = grid.cell(row, InterfaceGrid::SerialColumn).trimmed().toLongLong(&ok);
        if (ok && serial >= 1 && serial <= cardstore::MaxSerial)
            serials.push_back(serial);
    }
    return serials;
}

platform::Status MarkPrinted(ExchangeRecords& records, long long serial)
{
    auto changed = records.setPrintStatus(serial, static_cast<int>(PrintStatus::NotNeeded));
    if (!changed)
        return platform::Fail(changed.error());
    return {};
}

BatchPrintOptions ReadBatchPrintOptions(const settings::ProgramSettings& ini)
{
    const bool cardPrinter = ini.paperTypeIndex() == 0;
    BatchPrintOptions o;
    o.printTime = ini.printTime();
    o.pauseAfter = ini.pauseAfter();
    if (o.printTime == -2)
        o.printTime = cardPrinter ? 45 : 10;
    if (o.pauseAfter == -2)
        o.pauseAfter = cardPrinter ? 100 : 10000;
    return o;
}

platform::Status WriteBatchPrintOptions(settings::ProgramSettings& ini, const BatchPrintOptions& typed)
{
    long long time = typed.printTime < 0 ? -typed.printTime : typed.printTime;
    time = time < 1 ? 10 : std::min(time, 200LL);
    const long long pause = typed.pauseAfter < 1 ? -1 : std::min(typed.pauseAfter, 10000LL);
    if (auto written = ini.writePrintTime(static_cast<int>(time)); !written)
        return written;
    return ini.writePauseAfter(static_cast<int>(pause));
}

AfterCard AfterPrintedCard(const BatchPrintOptions& options)
{
    return options.pauseAfter == 1 || options.pauseAfter == -1 ? AfterCard::Pause : AfterCard::Wait;
}

QString BatchPausedText() { return QStringLiteral("Batch printing paused.\n\nPress OK to continue"); }

} // namespace exchange
