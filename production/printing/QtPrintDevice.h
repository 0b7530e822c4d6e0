#pragma once

#include "printing/PrintDevice.h"

#include <QPageLayout>
#include <QPainter>
#include <QStringList>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPdfWriter;
class QSaveFile;
class QPrinter;

namespace printing {

// The paper the operator picked in the print dialog.
struct PaperChoice {
    QPageSize size;   // portrait
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int copies = 1;   // of each print job (a queue only)
};

// A printer as the command line names it: a CUPS queue, or PDF files.
struct PrinterChoice {
    enum class Kind { Queue, PdfFile };
    // How the documents of a PDF printer are split into files.
    enum class PdfFiles { OnePerDocument, OnePerRun };
    Kind kind = Kind::PdfFile;
    QString target;   // the queue name, or the first PDF file's path
    // The dialog's paper: the sheet of several cards in that orientation.
    // nullopt: the queue's default paper (A4 for PDF files), portrait, one
    // copy.
    std::optional<PaperChoice> paper = std::nullopt;
    PdfFiles pdfFiles = PdfFiles::OnePerDocument;
};

// A print device over QPrinter for a CUPS queue (one job per document), over
// QPdfWriter for PDF files. One file per document: the first is the chosen
// path, the following have "-2", "-3" … before the extension, each written
// under a temporary name and taking its name when the document ends. One
// file per run: every document's pages go into the chosen file, in order,
// each page at its document's size; the file takes its name at finish() (or
// destruction), so fonts and repeated pictures are embedded once.
class QtPrintDevice final : public PrintDevice {
    struct Key {
        explicit Key() = default;
    };

public:
    // Made by Open only.
    QtPrintDevice(Key, PrinterChoice choice, QPageSize defaultSheet);

    // Fails when there is no queue of that name (or no name/path at all).
    static platform::Result<std::unique_ptr<QtPrintDevice>> Open(const PrinterChoice& choice);
    ~QtPrintDevice() override;   // ends an open document

    // The path of the documentNumber-th PDF file (from 1) for the chosen path.
    static QString PdfDocumentPath(const QString& firstPath, int documentNumber);

    const PrinterChoice& choice() const { return m_choice; }
    // The PDF files written so far, in order; empty for a queue.
    const QStringList& writtenFiles() const { return m_written; }

    QPageSize defaultSheet() const override { return m_defaultSheet; }
    platform::Status beginDocument(const DocumentSetup& setup) override;
    void beginPage() override;
    void endPage() override { m_pageEnded = true; }
    platform::Status endDocument() override;
    bool documentOpen() const override { return m_documentOpen; }
    QPainter& painter() override { return m_painter; }
    QPoint printingOffset() const override { return m_printingOffset; }
    QString description() const override;

    // Ends an open document and, for one PDF file per run, writes the file
    // with the pages printed so far (none printed: no file). The device may
    // print again after it: a run of one file starts anew on the same path.
    platform::Status finish();

private:
    // The layout of a page of setup's size: the chosen paper turned as
    // chosen for the sheet, else portrait as given.
    QPageLayout PageLayoutFor(const DocumentSetup& setup) const;
    platform::Status beginPdfFile(const DocumentSetup& setup);
    platform::Status commitPdfFile();
    bool onePdfPerRun() const
    {
        return m_choice.kind == PrinterChoice::Kind::PdfFile && m_choice.pdfFiles == PrinterChoice::PdfFiles::OnePerRun;
    }

    PrinterChoice m_choice;
    QPageSize m_defaultSheet;
    // Of the open document: a printer for a queue, a writer for a PDF file.
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPdfWriter> m_pdf;
    QPagedPaintDevice* m_device = nullptr;
    QPainter m_painter;
    QPoint m_printingOffset;
    bool m_pageEnded = false;
    bool m_documentOpen = false;   // a document begun and not ended (the painter may outlive it)
    int m_documents = 0;                   // documents begun
    std::unique_ptr<QSaveFile> m_pdfFile;  // the open PDF document, written under a unique temporary name
    QString m_finalPath;
    QStringList m_written;
};

} // namespace printing
