/*
 * Builds, renders and prints a screen's record grid. MakeRecordGrid makes the read-only table a
 * screen shows. GridHtml turns the same model into an HTML table of the header row and the
 * top-level rows. PrintGridTable lays that HTML out in a QTextDocument and prints it on an already
 * chosen printer. PrintGridView first lets the operator choose the printer, then reports a printer
 * that cannot be started through the Reporter.
 */
#include "workstation/widgets/GridPrinting.h"

#include "platform/core/Reporter.h"

#include <QAbstractItemModel>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrintDialog>
#include <QHeaderView>
#include <QPrinter>
#include <QTableView>
#include <QTextDocument>

namespace workstation {

QTableView* MakeRecordGrid(QAbstractItemModel& model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(&model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    // Row height is the font's line height plus 8 pixels. With a 15 pixel font, each row is 23
    // pixels high.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    return grid;
}

// Only the model's display text is used. Header and cell text are HTML-escaped, so a value such as
// "a<b" prints as written instead of being read as markup.
QString GridHtml(const QAbstractItemModel& model)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        html += QStringLiteral("<th>%1</th>").arg(model.headerData(c, Qt::Horizontal).toString().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    // rowCount() is asked with no parent, so only top-level rows are printed.
    for (int r = 0; r < model.rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            QString cell = model.index(r, c).data().toString().toHtmlEscaped();
            // Escaping leaves line breaks as they are, and HTML would fold them into spaces.
            // Turning them into <br> keeps a two-line value on two lines in its cell.
            cell.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            html += QStringLiteral("<td>%1</td>").arg(cell);
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

bool PrintGridTable(const QAbstractItemModel& model, QPrinter& printer, const QString& jobName)
{
    printer.setDocName(jobName);
    // The margins are set before the validity check, so they are applied even when the function
    // then returns false.
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    if (!printer.isValid())
        return false;
    QTextDocument document;
    document.setHtml(GridHtml(model));
    document.print(&printer);
    return true;
}

void PrintGridView(const QAbstractItemModel& model, QWidget* view, const QString& cardName, platform::Reporter& reporter)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, view);
    dialog.setWindowTitle(QObject::tr("Print Setup"));
    // A cancelled dialog prints nothing and reports nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The view does not repaint while the document is laid out and printed. Updates are turned
    // back on whether or not printing started.
    view->setUpdatesEnabled(false);
    const bool printed = PrintGridTable(model, printer, cardName + QStringLiteral(" - data view"));
    view->setUpdatesEnabled(true);
    if (!printed)
        reporter.show({platform::InternalCaption(),
                       QStringLiteral("Failed to select printer.\n\nPlease check printer is setup correctly."),
                       platform::Message::Icon::Information});
}

} // namespace workstation
