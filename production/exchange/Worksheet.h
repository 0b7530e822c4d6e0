#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

// Worksheets of spreadsheet files as text cells: Excel 97 workbooks (.xls,
// read with FreeXL), Office Open XML workbooks (.xlsx) and comma-separated
// files (.csv, one worksheet). Numbers are written shortest, dates as
// "YYYY-MM-DD", times as "HH:MM:SS", both as "YYYY-MM-DD HH:MM:SS".
namespace exchange {

struct Worksheet {
    std::vector<QStringList> rows;   // rows[0] is the worksheet's row 1; rows may be short
};

enum class WorkbookKind { Xls, Xlsx, Csv };

// The kind by the file's first bytes (a .csv file by its ending); fails for
// a file that is none of them.
platform::Result<WorkbookKind> WorkbookKindOf(const QString& path);

// The number of worksheets.
platform::Result<int> CountWorksheets(const QString& path);
// Worksheet index (from 0).
platform::Result<Worksheet> ReadWorksheet(const QString& path, int index);

// The readers behind them.
platform::Result<int> CountXlsSheets(const QString& path);
platform::Result<Worksheet> ReadXlsSheet(const QString& path, int index);
platform::Result<int> CountXlsxSheets(const QString& path);
platform::Result<Worksheet> ReadXlsxSheet(const QString& path, int index);
platform::Result<Worksheet> ReadCsvSheet(const QString& path);

// Spreadsheet number forms shared by the readers.
QString NumberText(double value);
// A date serial (days since 1899-12-30, the fraction the time of day) as
// text; hasDate/hasTime choose the parts.
QString DateSerialText(double serial, bool hasDate, bool hasTime);

} // namespace exchange
