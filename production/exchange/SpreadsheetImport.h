#pragma once

#include "exchange/ExchangeRecords.h"
#include "exchange/Worksheet.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// The spreadsheet import of the database screen: a worksheet's row 1 holds
// the headings that map its columns to the card's entry slots, and every
// further row with a mapped cell becomes a new card record.
namespace exchange {

// The preview grid's data columns: "A" … "Z", "AA" … "AZ", "BA" … "BM"
// (8 wide), followed by a " " column 0.5 wide.
constexpr int PreviewColumns = 65;
QString PreviewColumnName(int column);   // from 0

// The worksheet as the preview grid shows it.
struct SheetPreview {
    QStringList headings;            // row 1, at most PreviewColumns
    std::vector<QStringList> rows;   // rows 2 … as data rows 1 …
};
SheetPreview MakePreview(const Worksheet& sheet);

// For each entry slot, the preview column that feeds it or -1: the first
// column whose heading matches the slot's caption ignoring case, or does so
// once a "+" is appended to the heading.
using ColumnMap = std::array<int, cardstore::MaxSlots>;
ColumnMap MapColumns(const QStringList& headings, const QStringList& slotCaptions);

struct SpreadsheetOptions {
    long long start = 1;   // serial number start
    long long inc = 1;     // serial number increment
    bool dryRun = false;   // find the serials and values, write nothing
    QString placeholderPhoto;   // copied as each new record's photo (dummy.jpg)
    std::function<void(int row)> progress;   // data rows done
};

struct ImportedRecord {
    int sheetRow = 0;   // the worksheet's row number (row 1 holds the headings)
    long long serial = 0;
    QStringList values;   // by entry slot
};

struct SpreadsheetReport {
    std::vector<ImportedRecord> records;
    QStringList failures;   // "Row N: reason"
    int skipped = 0;        // rows whose mapped cells are all empty
};

// Imports every data row of preview as a new record, restoring the entry
// values of the card in hand afterwards.
SpreadsheetReport ImportSpreadsheetRows(ExchangeRecords& records, const SheetPreview& preview,
                                        const SpreadsheetOptions& options);

QString SpreadsheetCompleteText();   // "Import from Excel 97 spreadsheet complete."

} // namespace exchange
