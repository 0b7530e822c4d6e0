#pragma once

#include <QString>

class QAbstractItemModel;
class QPrinter;
class QTableView;
class QWidget;

namespace platform {
class Reporter;
}

namespace workstation {

// A record grid of a screen over model: whole rows selected (several at a
// time), nothing edited, alternate rows shaded, rows one line high.
QTableView* MakeRecordGrid(QAbstractItemModel& model, QWidget* parent);

// The grid as a table document: the header row, then the model's rows.
QString GridHtml(const QAbstractItemModel& model);
// Prints the table under the job name with margins of half an inch on every
// side. false when the printer could not be started.
bool PrintGridTable(const QAbstractItemModel& model, QPrinter& printer, const QString& jobName);

// A screen's grid printed on the printer the operator chooses, as cardName
// + " - data view"; "Failed to select printer." when it cannot be started.
// view is not redrawn meanwhile.
void PrintGridView(const QAbstractItemModel& model, QWidget* view, const QString& cardName,
                   platform::Reporter& reporter);

} // namespace workstation
