#pragma once

#include <QString>

class QAbstractItemModel;
class QPrinter;

namespace workstation {

// The grid as a table document: the header row, then the model's rows.
QString GridHtml(const QAbstractItemModel& model);
// Prints the table under the job name with margins of half an inch on every
// side. false when the printer could not be started.
bool PrintGridTable(const QAbstractItemModel& model, QPrinter& printer, const QString& jobName);

} // namespace workstation
