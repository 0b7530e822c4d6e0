/*
 * Picks a workbook's reader by the file's content and turns spreadsheet numbers and date serials
 * into the text cells the readers produce.
 */
#include "exchange/Worksheet.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace exchange {

platform::Result<WorkbookKind> WorkbookKindOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::Fail(QStringLiteral("Cannot open ") + path);
    const QByteArray head = file.read(8);
    // The file's first bytes decide first, so a workbook is read by its content whatever its
    // ending; only a file matching neither header falls back to the .csv ending.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return WorkbookKind::Xls;
    if (head.startsWith("PK\x03\x04"))
        return WorkbookKind::Xlsx;
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return WorkbookKind::Csv;
    return platform::Fail(path + QStringLiteral(" is not an Excel workbook or a CSV file."));
}

platform::Result<int> CountWorksheets(const QString& path)
{
    auto kind = WorkbookKindOf(path);
    if (!kind)
        return platform::Fail(kind.error());
    switch (kind.value()) {
    case WorkbookKind::Xls: return CountXlsSheets(path);
    case WorkbookKind::Xlsx: return CountXlsxSheets(path);
    case WorkbookKind::Csv: break;
    }
    // A CSV file counts as one worksheet.
    return 1;
}

platform::Result<Worksheet> ReadWorksheet(const QString& path, int index)
{
    auto kind = WorkbookKindOf(path);
    if (!kind)
        return platform::Fail(kind.error());
    switch (kind.value()) {
    case WorkbookKind::Xls: return ReadXlsSheet(path, index);
    case WorkbookKind::Xlsx: return ReadXlsxSheet(path, index);
    case WorkbookKind::Csv: break;
    }
    if (index != 0)
        return platform::Fail(QStringLiteral("A CSV file has one worksheet."));
    return ReadCsvSheet(path);
}

QString NumberText(double value)
{
    // Infinite and NaN values become empty cells.
    if (!std::isfinite(value))
        return QString();
    // Whole numbers below 1e15 print as integers, so 3.0 gives "3"; other values print with 15
    // significant digits, so 0.1 gives "0.1".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 15);
}

QString DateSerialText(double serial, bool hasDate, bool hasTime)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)   // up to 9999-12-31
        return NumberText(serial);
    const double days = std::floor(serial);
    // Worked: 0.5 gives 1899-12-30 12:00:00, and a fraction that rounds to 86400 seconds moves to
    // 00:00:00 of the next day.
    long long seconds = std::llround((serial - days) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    const QString d = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString t = time.toString(QStringLiteral("HH:mm:ss"));
    if (hasDate && hasTime)
        return d + QLatin1Char(' ') + t;
    // With neither flag set, the date alone is returned.
    return hasTime ? t : d;
}

} // namespace exchange
