/*
 * Drives a Qt paged paint device for a print run: Open checks the chosen target and works out the
 * default sheet, beginDocument starts either a QPrinter job or a QPdfWriter writing into a
 * QSaveFile, and the one QPainter draws every page. endPage only marks a page as ended, and the
 * next beginPage turns the page. endDocument hands a queue job over or commits a per-document PDF.
 * A one-file-per-run PDF instead keeps its painter active across documents until finish commits
 * it. m_device points at whichever of m_printer or m_pdf is live.
 */
#include "printing/QtPrintDevice.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <utility>

namespace printing {

namespace {

// Logical units per inch of the layout: thousandths of an inch.
constexpr double ThouPerInch = 1000.0;
// Device units per inch of a PDF page, as a high-resolution printer has.
constexpr int PdfResolution = 1200;

} // namespace

platform::Result<std::unique_ptr<QtPrintDevice>> QtPrintDevice::Open(const PrinterChoice& choice)
{
    // An empty name or path fails before any device is looked at, and the message depends on the
    // kind of target.
    if (choice.target.isEmpty())
        return platform::Fail(choice.kind == PrinterChoice::Kind::Queue ? QStringLiteral("No printer queue was named.")
                                                                        : QStringLiteral("No PDF file was named."));
    // A4 stays the sheet for PDF files and for a queue whose default page size is not valid.
    QPageSize sheet(QPageSize::A4);
    if (choice.kind == PrinterChoice::Kind::Queue) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(choice.target);
        if (info.isNull())
            return platform::Fail(QStringLiteral("There is no printer queue named \"%1\".").arg(choice.target));
        if (info.defaultPageSize().isValid())
            sheet = info.defaultPageSize();
    }
    // The dialog's paper overrides the default. It is held as portrait, so landscape transposes
    // it: 210×297 mm becomes 297×210 mm. ExactMatch keeps that exact size rather than a matching
    // standard one.
    if (choice.paper && choice.paper->size.isValid()) {
        sheet = choice.paper->size;
        if (choice.paper->orientation == QPageLayout::Landscape)
            sheet = QPageSize(sheet.size(QPageSize::Millimeter).transposed(), QPageSize::Millimeter, QString(),
                              QPageSize::ExactMatch);
    }
    // Key is private to the class, so only Open can construct a device.
    return std::make_unique<QtPrintDevice>(Key{}, choice, sheet);
}

QtPrintDevice::QtPrintDevice(Key, PrinterChoice choice, QPageSize defaultSheet)
    : m_choice(std::move(choice))
    , m_defaultSheet(std::move(defaultSheet))
{
}

// finish ends an open document and commits a one-file-per-run PDF; its error cannot be reported
// from here and is dropped.
QtPrintDevice::~QtPrintDevice()
{
    (void)finish();
}

// ("out/cards.pdf", 3) gives "out/cards-3.pdf" and ("out/cards", 2) gives "out/cards-2". Any
// number of 1 or below gives the path unchanged.
QString QtPrintDevice::PdfDocumentPath(const QString& firstPath, int documentNumber)
{
    if (documentNumber <= 1)
        return firstPath;
    const QFileInfo info(firstPath);
    const QString suffix = info.suffix();
    const QString number = QStringLiteral("-%1").arg(documentNumber);
    // A name such as ".pdf" has no base name before its suffix, so the number goes at the end:
    // "out/.pdf-2".
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return firstPath + number;
    return firstPath.left(firstPath.size() - suffix.size() - 1) + number + QLatin1Char('.') + suffix;
}

QString QtPrintDevice::description() const
{
    return m_choice.kind == PrinterChoice::Kind::Queue ? QStringLiteral("printer queue \"%1\"").arg(m_choice.target)
                                                       : QStringLiteral("PDF file %1").arg(m_choice.target);
}

platform::Status QtPrintDevice::beginDocument(const DocumentSetup& setup)
{
    if (documentOpen())
        return platform::Fail(QStringLiteral("A print document is already open on the %1.").arg(description()));
    // A later document of a per-run PDF opens no new file: the writer takes the new page layout
    // first, so the page newPage starts has this document's size.
    if (onePdfPerRun() && m_painter.isActive()) {
        // The run's file is open: the document starts on a new page at its size.
        m_pdf->setPageLayout(PageLayoutFor(setup));
        m_pdf->newPage();
    } else if (m_choice.kind == PrinterChoice::Kind::PdfFile) {
        if (auto begun = beginPdfFile(setup); !begun)
            return begun;
    } else {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPrinterName(m_choice.target);
        // Reading the name back catches a queue the printer object did not actually select.
        if (!printer->isValid() || printer->printerName() != m_choice.target)
            return platform::Fail(QStringLiteral("The %1 cannot be used.").arg(description()));
        printer->setColorMode(QPrinter::Color);
        printer->setDocName(setup.name);
        printer->setCreator(QStringLiteral("Velkarion"));
        printer->setFullPage(false);
        if (m_choice.paper)
            printer->setCopyCount(std::max(m_choice.paper->copies, 1));
        // The page as asked when the printer takes it (a printer that cannot
        // keeps its own paper); the margins are what it cannot print on.
        printer->setPageLayout(PageLayoutFor(setup));
        // The margins become the queue's unprintable edges, so the paint rectangle used below for
        // the printing offset excludes them.
        printer->setPageMargins(printer->pageLayout().minimumMargins(), printer->pageLayout().units());
        if (!m_painter.begin(printer.get()))
            return platform::Fail(
                QStringLiteral("The print document \"%1\" cannot be started on the %2.").arg(setup.name, description()));
        // The printer becomes a member only after the painter began on it; on failure the local
        // unique_ptr destroys it.
        m_printer = std::move(printer);
        m_device = m_printer.get();
    }
    // m_documents is raised after beginPdfFile has read it, so the first document uses number 1,
    // which is the chosen path itself.
    ++m_documents;
    m_documentOpen = true;
    m_pageEnded = false;
    const QPageLayout layout = m_device->pageLayout();
    const int resolution = m_printer ? m_printer->resolution() : m_pdf->resolution();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    // The offset is the paint rectangle's distance from the page corner, converted to thousandths:
    // 60 device pixels at 1200 dpi give 60 × 1000 / 1200 = 50. PDF layouts have zero margins, so a
    // PDF gives (0, 0).
    m_printingOffset = QPoint(static_cast<int>((paint.left() - full.left()) * ThouPerInch / resolution),
                              static_cast<int>((paint.top() - full.top()) * ThouPerInch / resolution));
    return {};
}

QPageLayout QtPrintDevice::PageLayoutFor(const DocumentSetup& setup) const
{
    // Open already turned m_defaultSheet, so a document of that size is laid out as the portrait
    // paper in Landscape orientation rather than as a wide portrait page.
    const bool turnedSheet = m_choice.paper && m_choice.paper->orientation == QPageLayout::Landscape
                          && setup.pageSize.isEquivalentTo(m_defaultSheet);
    if (turnedSheet)
        return QPageLayout(m_choice.paper->size, QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
    return QPageLayout(setup.pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// A writer of its own: a printer object would ask the print system for its
// printers first.
platform::Status QtPrintDevice::beginPdfFile(const DocumentSetup& setup)
{
    // A per-run file always uses the target path; per-document files are numbered from the count
    // of documents begun so far plus one.
    m_finalPath = onePdfPerRun() ? m_choice.target : PdfDocumentPath(m_choice.target, m_documents + 1);
    // QSaveFile writes to a temporary file, and the target path changes only when it is committed.
    auto file = std::make_unique<QSaveFile>(m_finalPath);
    if (!file->open(QIODevice::WriteOnly))
        return platform::Fail(QStringLiteral("The PDF file %1 cannot be written.").arg(m_finalPath));
    auto pdf = std::make_unique<QPdfWriter>(file.get());
    pdf->setTitle(setup.name);
    pdf->setCreator(QStringLiteral("Velkarion"));
    pdf->setResolution(PdfResolution);
    pdf->setPageLayout(PageLayoutFor(setup));
    // If the painter cannot start, the writer is destroyed before the file is cancelled, because
    // the writer writes into that file.
    if (!m_painter.begin(pdf.get())) {
        pdf.reset();
        file->cancelWriting();
        return platform::Fail(QStringLiteral("The print document \"%1\" cannot be started on the PDF file %2.")
                                  .arg(setup.name, m_finalPath));
    }
    m_pdfFile = std::move(file);
    m_pdf = std::move(pdf);
    m_device = m_pdf.get();
    return {};
}

void QtPrintDevice::beginPage()
{
    // The first page of a document is the one beginDocument opened, so a page is turned only after
    // endPage. While no document is open, the flag set by endDocument is ignored here.
    if (!documentOpen() || !m_pageEnded)
        return;
    m_device->newPage();
    m_pageEnded = false;
}

platform::Status QtPrintDevice::endDocument()
{
    if (!documentOpen())
        return {};
    // The open state is cleared before anything can fail, so the device is closed and can begin a
    // new document even when ending fails.
    m_documentOpen = false;
    m_printingOffset = QPoint();
    if (onePdfPerRun()) {
        // The file stays open for the run's next document.
        m_pageEnded = true;
        return {};
    }
    m_pageEnded = false;
    if (m_choice.kind == PrinterChoice::Kind::PdfFile)
        return commitPdfFile();
    // The painter's end hands the job over; the printer is released whether or not that succeeded.
    const bool ended = m_painter.end();
    m_device = nullptr;
    m_printer.reset();
    if (!ended)
        return platform::Fail(QStringLiteral("The print job could not be handed to the %1.").arg(description()));
    return {};
}

platform::Status QtPrintDevice::finish()
{
    // For per-document PDFs and queues the painter is already ended here, so only a per-run file
    // with at least one document begun is committed. The first failure wins: a commit error
    // replaces only a success.
    platform::Status ended = endDocument();
    if (m_painter.isActive() && m_choice.kind == PrinterChoice::Kind::PdfFile) {
        if (auto committed = commitPdfFile(); !committed && ended)
            ended = committed;
    }
    m_pageEnded = false;
    return ended;
}

platform::Status QtPrintDevice::commitPdfFile()
{
    // The painter ends and the writer is destroyed before commit, so everything the writer
    // produced is in the file when it replaces the target.
    const bool ended = m_painter.end();
    m_device = nullptr;
    m_pdf.reset();
    // The writer is gone; the file replaces any earlier one only when every
    // byte of it reached the disk.
    const std::unique_ptr<QSaveFile> file = std::move(m_pdfFile);
    // m_pdfFile is always released here, so a later document starts a fresh file even after a
    // failure.
    if (!ended || !file || !file->commit()) {
        if (file)
            file->cancelWriting();
        return platform::Fail(QStringLiteral("The PDF file %1 could not be written.").arg(m_finalPath));
    }
    // Only committed files are listed, in the order they were committed.
    m_written << m_finalPath;
    return {};
}

} // namespace printing
