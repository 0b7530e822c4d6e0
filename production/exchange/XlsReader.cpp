/*
 * Reads Excel 97 workbooks through FreeXL. XlsHandle opens a workbook and closes it when the
 * handle goes out of scope, and SheetCount asks FreeXL for the number of worksheets. ReadXlsSheet
 * selects one worksheet and turns each of its cells into text with CellText.
 */
#include "exchange/Worksheet.h"

#include <QFile>

#include <freexl.h>

// Excel 97 (BIFF) workbooks through FreeXL.
namespace exchange {

namespace {

class XlsHandle {
public:
    ~XlsHandle()
    {
        // The handle is closed only when open has set it.
        if (m_handle)
            freexl_close(m_handle);
    }
    platform::Status open(const QString& path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK)
            return platform::Fail(path + QStringLiteral(" is not an Excel 97 workbook (FreeXL error %1).").arg(rc));
        return {};
    }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

platform::Result<int> SheetCount(const XlsHandle& xls)
{
    unsigned int count = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return platform::Fail(QStringLiteral("Cannot read the worksheets of the workbook."));
    return static_cast<int>(count);
}

QString CellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return NumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    // Date, datetime and time cells take the text FreeXL supplies rather than going through
    // DateSerialText, and a null text becomes an empty cell.
    case FREEXL_CELL_TIME: return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default: return QString();
    }
}

} // namespace

platform::Result<int> CountXlsSheets(const QString& path)
{
    XlsHandle xls;
    if (auto opened = xls.open(path); !opened)
        return platform::Fail(opened.error());
    return SheetCount(xls);
}

platform::Result<Worksheet> ReadXlsSheet(const QString& path, int index)
{
    XlsHandle xls;
    if (auto opened = xls.open(path); !opened)
        return platform::Fail(opened.error());
    auto count = SheetCount(xls);
    if (!count)
        return platform::Fail(count.error());
    // The index is checked against the count before the worksheet is selected, and the message
    // numbers worksheets from 1.
    if (index < 0 || index >= count.value())
        return platform::Fail(QStringLiteral("The workbook has no worksheet %1.").arg(index + 1));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
        return platform::Fail(QStringLiteral("Cannot read worksheet %1.").arg(index + 1));
    Worksheet sheet;
    sheet.rows.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            // A cell FreeXL cannot read becomes an empty cell instead of failing the worksheet.
            cells << (freexl_get_cell_value(xls.get(), r, c, &cell) == FREEXL_OK ? CellText(cell) : QString());
        }
        // Trailing empty cells are dropped, so rows may be short; an empty row stays as an empty
        // list, which keeps the row positions.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

} // namespace exchange
