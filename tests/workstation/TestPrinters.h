/*
 * Test doubles for choosing a printer: one selector yields no device, another opens a PDF file
 * device at a given path, and a helper reads back a PDF's page count by running the pdfinfo tool.
 */
#pragma once

#include "printing/CardPrinting.h"
#include "printing/QtPrintDevice.h"

#include <QProcess>

#include <memory>

namespace testsupport {

// Chooses no printer.
class NoPrinter final : public printing::PrinterSelector {
public:
    std::unique_ptr<printing::PrintDevice> choosePrinter() override { return nullptr; }
};

// Chooses a PDF file as the printer.
class PdfSelector final : public printing::PrinterSelector {
public:
    explicit PdfSelector(QString path) : m_path(std::move(path)) {}
    std::unique_ptr<printing::PrintDevice> choosePrinter() override
    {
        auto device = printing::QtPrintDevice::Open({printing::PrinterChoice::Kind::PdfFile, m_path});
        // A failed open yields null, the same result NoPrinter gives.
        return device ? std::move(device).value() : nullptr;
    }

private:
    QString m_path;
};

// The page count pdfinfo reads.
inline int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // Waits at most 30 seconds; if pdfinfo is missing or prints no Pages line, the result is 0.
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

} // namespace testsupport
