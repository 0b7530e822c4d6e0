#include "exchange/PendingRecords.h"

#include "exchange/InterfaceConfig.h"

namespace exchange {

namespace {

const QString Section = QStringLiteral("Print");

long long LeadingNumber(const QString& text, long long fallback)
{
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

} // namespace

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

BatchPrintOptions ReadBatchPrintOptions(const platform::ProfileFile& ini)
{
    const bool cardPrinter = ini.readInt(QStringLiteral("PageLayout"), QStringLiteral("Index"), 0) == 0;
    BatchPrintOptions o;
    o.printTime = LeadingNumber(ini.readString(Section, QStringLiteral("PrintTime"), QStringLiteral("-2")), -2);
    o.pauseAfter = LeadingNumber(ini.readString(Section, QStringLiteral("PauseAfter"), QStringLiteral("-2")), -2);
    if (o.printTime == -2)
        o.printTime = cardPrinter ? 45 : 10;
    if (o.pauseAfter == -2)
        o.pauseAfter = cardPrinter ? 100 : 10000;
    return o;
}

platform::Status WriteBatchPrintOptions(platform::ProfileFile& ini, const BatchPrintOptions& typed)
{
    long long time = typed.printTime < 0 ? -typed.printTime : typed.printTime;
    time = time < 1 ? 10 : std::min(time, 200LL);
    const long long pause = typed.pauseAfter < 1 ? -1 : std::min(typed.pauseAfter, 10000LL);
    if (auto written = ini.writeString(Section, QStringLiteral("PrintTime"), QString::number(time)); !written)
        return written;
    return ini.writeString(Section, QStringLiteral("PauseAfter"), QString::number(pause));
}

AfterCard AfterPrintedCard(const BatchPrintOptions& options)
{
    return options.pauseAfter == 1 || options.pauseAfter == -1 ? AfterCard::Pause : AfterCard::Wait;
}

QString BatchPausedText() { return QStringLiteral("Batch printing paused.\n\nPress OK to continue"); }

} // namespace exchange
