/*
 * Turns a worksheet into new card records. MakePreview splits row 1 from the data rows, and
 * MapColumns pairs each entry slot with the first heading that matches its caption.
 * ImportSpreadsheetRows then fills the card state's entry values row by row and writes each row as
 * a record under the next free serial. The card state serves as the working buffer, so its entry
 * values and print status are saved first and put back at the end.
 */
#include "exchange/SpreadsheetImport.h"

#include "cardstore/RecordStore.h"
#include "exchange/ImportLine.h"
#include "render/formats/DateText.h"

namespace exchange {

QString PreviewColumnName(int column)
{
    // Worked: 25 gives "Z", 26 gives "AA" (26/26-1 = 0, 26%26 = 0), and 64 gives "BM" (64/26-1 =
    // 1, 64%26 = 12).
    if (column < 26)
        return QString(QChar('A' + column));
    return QString(QChar('A' + column / 26 - 1)) + QChar('A' + column % 26);
}

QString SpreadsheetCompleteText() { return QStringLiteral("Import from Excel 97 spreadsheet complete."); }

SheetPreview MakePreview(const Worksheet& sheet)
{
    SheetPreview preview;
    // An empty worksheet gives no headings and no rows, so nothing maps and nothing is imported.
    if (sheet.rows.empty())
        return preview;
    preview.headings = sheet.rows.front().mid(0, PreviewColumns);
    preview.rows.reserve(sheet.rows.size() - 1);
    // Headings and rows are cut to PreviewColumns, but a short row stays short; cells past its end
    // read as empty later through QStringList::value.
    for (size_t r = 1; r < sheet.rows.size(); ++r)
        preview.rows.push_back(sheet.rows[r].mid(0, PreviewColumns));
    return preview;
}

ColumnMap MapColumns(const QStringList& headings, const QStringList& slotCaptions)
{
    ColumnMap map;
    map.fill(-1);
    // Slots past MaxSlots and slots with an empty caption keep -1, and one column may feed several
    // slots.
    for (int slot = 0; slot < slotCaptions.size() && slot < cardstore::MaxSlots; ++slot) {
        if (slotCaptions[slot].isEmpty())
            continue;
        for (int c = 0; c < headings.size() && c < PreviewColumns; ++c) {
            if (!headings[c].isEmpty() && CaptionMatches(headings[c], slotCaptions[slot])) {
                map[slot] = c;
                break;
            }
        }
    }
    return map;
}

SpreadsheetReport ImportSpreadsheetRows(ExchangeRecords& records, const SheetPreview& preview,
                                        const SpreadsheetOptions& options)
{
    SpreadsheetReport report;
    cardstore::CardState& s = records.state();
    const cardstore::RecordRun run(s);
    // At least one slot is imported even when the card reports no user fields.
    const int slotCount = std::clamp(s.userFieldCount, 1, cardstore::MaxSlots);
    QStringList captions;
    for (int k = 0; k < slotCount; ++k)
        captions << s.fields.captions[k];
    const ColumnMap map = MapColumns(preview.headings, captions);
    const QString today = render::TodayText(records.env().regional.countryCode);
    const auto saved = s.fields.values;
    const int savedStatus = s.printStatus;

    // Rows are committed in groups: one transaction per row would wait for
    // the disk once per row.
    constexpr int GroupRows = 500;
    size_t groupStart = 0;   // first record of the open group
    int groupRow = 0;        // its worksheet row
    bool open = false;
    const auto commitGroup = [&](int lastRow) {
        if (!open)
            return;
        open = false;
        if (auto committed = records.commit(); !committed) {
            report.failures << QStringLiteral("Rows %1 to %2: %3").arg(groupRow).arg(lastRow).arg(committed.error());
            // A failed commit drops the group's rows from the report, since none of them were
            // stored; failures already listed for those rows stay.
            report.records.resize(groupStart);
        }
    };

    long long from = std::max(options.start, 1LL);
    for (int r = 0; r < static_cast<int>(preview.rows.size()); ++r) {
        // Worked: a group opened at row 2 (r = 0) is committed when r reaches 500, so it covers
        // rows 2 to 501, which is 500 rows.
        if (open && r + 2 - groupRow >= GroupRows)
            commitGroup(r + 1);
        // A dry run never opens a transaction, so commitGroup does nothing and no record is
        // written.
        if (!options.dryRun && !open) {
            if (auto begun = records.begin(); !begun) {
                report.failures << QStringLiteral("Row %1: %2").arg(r + 2).arg(begun.error());
                // Without a transaction no later row is tried, but groups already committed stay.
                break;
            }
            open = true;
            groupStart = report.records.size();
            groupRow = r + 2;
        }
        if (options.progress)
            options.progress(r + 1);
        const QStringList& cells = preview.rows[r];
        const int sheetRow = r + 2;
        bool anything = false;
        QString tooLong;
        for (int k = 0; k < slotCount; ++k) {
            // Slot 0 and date-special slots start from today's date and the others start empty; a
            // mapped cell replaces that start even when the cell is empty.
            const bool dated = k == 0 || s.fields.flags[k] >= cardstore::FieldTables::FeedsDateSpecial;
            s.fields.values[k] = dated ? today : QString();
            if (map[k] < 0)
                continue;
            const QString cell = cells.value(map[k]);
            anything = anything || !cell.isEmpty();
            s.fields.values[k] = cell;
            // Only the first overlong value of a row is reported, and only for slots stored in a
            // record column.
            if (records.columnOf(k) && cell.size() > records.limitOf(k) && tooLong.isEmpty())
                tooLong = QStringLiteral("the value for %1 is longer than %2 characters").arg(captions[k]).arg(records.limitOf(k));
        }
        // A row is skipped when every mapped cell is empty, and also when no slot is mapped at
        // all.
        if (!anything) {
            ++report.skipped;
            continue;
        }
        if (!tooLong.isEmpty()) {
            report.failures << QStringLiteral("Row %1: %2").arg(sheetRow).arg(tooLong);
            continue;
        }
        // A dry run searches serials too; because from still advances, the serials it reports do
        // not repeat.
        auto serial = records.nextFreeSerial(from, options.inc);
        if (!serial) {
            report.failures << QStringLiteral("Row %1: %2").arg(sheetRow).arg(serial.error());
            continue;
        }
        if (!options.dryRun) {
            if (auto written = records.writeNew(serial.value()); !written) {
                report.failures << QStringLiteral("Row %1: %2").arg(sheetRow).arg(written.error());
                continue;
            }
            if (!options.placeholderPhoto.isEmpty())
                records.copyPhoto(options.placeholderPhoto, serial.value());
        }
        // Every serial from the start up to this one is taken now, so the
        // next search may begin after it.
        from = serial.value() + std::max(options.inc, 1LL);
        report.records.push_back({sheetRow, serial.value(), QStringList(s.fields.values.begin(), s.fields.values.begin() + slotCount)});
    }
    // size + 1 is the worksheet row of the last data row, because data row r is worksheet row r +
    // 2.
    commitGroup(static_cast<int>(preview.rows.size()) + 1);
    // The entry values and print status of the card in hand come back whether or not rows failed.
    s.fields.values = saved;
    s.printStatus = savedStatus;
    return report;
}

} // namespace exchange
