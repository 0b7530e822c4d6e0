#pragma once

#include "platform/core/Reporter.h"
#include "printing/CardPrinting.h"

class QWidget;

namespace workstation {

// The printer choice: the system's print setup dialog over the CUPS queues
// (setup only: no selection, page numbers or print to file).
class PrinterChoice : public printing::PrinterSelector {
public:
    PrinterChoice(QWidget* parent, platform::Reporter& reporter) : m_parent(parent), m_reporter(reporter) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    std::unique_ptr<printing::PrintDevice> choosePrinter() override;

private:
    QWidget* m_parent;
    platform::Reporter& m_reporter;
};

} // namespace workstation
