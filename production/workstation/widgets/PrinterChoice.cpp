/*
 * Runs the system print setup dialog and opens a print device for the chosen queue or PDF file; an
 * open failure is reported as a message.
 */
#include "workstation/widgets/PrinterChoice.h"

#include "printing/QtPrintDevice.h"

#include <QPrintDialog>
#include <QPrinter>

namespace workstation {

std::unique_ptr<printing::PrintDevice> PrinterChoice::choosePrinter()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(QObject::tr("Print Setup"));
    // Page size is the only extra option offered.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    printing::PrinterChoice choice;
    // Output to a PDF file counts only with a file name; otherwise the printer's queue name is
    // used.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        choice = {printing::PrinterChoice::Kind::PdfFile, printer.outputFileName(), {}};
    else
        choice = {printing::PrinterChoice::Kind::Queue, printer.printerName(), {}};
    const QPageLayout page = printer.pageLayout();
    choice.paper = printing::PaperChoice{page.pageSize(), page.orientation(), printer.copyCount()};
    auto device = printing::QtPrintDevice::Open(choice);
    // On failure the error goes to the reporter and no device is returned, as on Cancel.
    if (!device) {
        m_reporter.show(platform::Message{platform::ProgramCaption(), device.error(), platform::Message::Icon::Exclamation});
        return nullptr;
    }
    return std::move(device).value();
}

} // namespace workstation
