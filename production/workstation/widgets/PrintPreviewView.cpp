/*
 * Shows the session's card as it will print, one page at a time, in a QPrintPreviewWidget, with
 * Print and Close buttons. The preview widget calls paintPages whenever it updates, and showPage
 * keeps the current page in range and the page label in step. print and end share m_ending so that
 * the ended callback runs at most once.
 */
#include "workstation/widgets/PrintPreviewView.h"

#include "workstation/PreviewPages.h"
#include "workstation/SessionPrinting.h"
#include "workstation/WorkstationSession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace workstation {

PrintPreviewView::PrintPreviewView(WorkstationSession& session, printing::PrinterSelector* printers,
                                   std::function<void()> ended, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_printers(printers)
    , m_ended(std::move(ended))
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("printPreview"));
    // Full page puts the painter's origin at the paper's corner rather than at the printable
    // area's.
    m_printer->setPageSize(PreviewPageSize(session.card(), session.print()));
    m_printer->setFullPage(true);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* previous = new QPushButton(tr("&Previous page"), this);
    auto* next = new QPushButton(tr("&Next page"), this);
    auto* print = new QPushButton(tr("&Print"), this);
    print->setObjectName(QStringLiteral("print"));
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("close"));
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("pageText"));
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(m_page, 1);
    bar->addWidget(print);
    bar->addWidget(close);
    layout->addLayout(bar);
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
    layout->addWidget(m_preview, 1);

    // Connected before updatePreview below, so the very first paint already reaches paintPages.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &PrintPreviewView::paintPages);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, [this] { showPage(m_preview->currentPage()); });
    connect(previous, &QPushButton::clicked, this, [this] { showPage(m_preview->currentPage() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(m_preview->currentPage() + 1); });
    connect(print, &QPushButton::clicked, this, &PrintPreviewView::print);
    connect(close, &QPushButton::clicked, this, &PrintPreviewView::end);
    m_preview->updatePreview();
}

PrintPreviewView::~PrintPreviewView() = default;

int PrintPreviewView::pageCount() const { return m_preview->pageCount(); }

QString PrintPreviewView::pageText() const { return m_page->text(); }

void PrintPreviewView::paintPages(QPrinter* printer)
{
    QPainter painter(printer);
    // The page list depends on the print mode; each page after the first starts with newPage.
    const auto pages = PreviewPageList(m_session.print().placement.printMode);
    for (const PreviewPage& page : pages) {
        if (page.number > 1)
            printer->newPage();
        (void)DrawPreviewPage(painter, m_session.card(), m_session.env(), m_session.print(), page);
    }
}

void PrintPreviewView::print()
{
    if (m_ending)
        return;
    m_ending = true;   // a second click while the card prints does nothing
    (void)PrintSessionCard(m_session, m_printers, m_session.env().reporter);   // shows its own message
    // Cleared before end, which would otherwise find it set and never call ended.
    m_ending = false;
    end();
}

void PrintPreviewView::end()
{
    if (m_ending)
        return;
    // Set before calling ended, so a later Close or Print does nothing.
    m_ending = true;
    // ended may be empty; then the view just stops reacting to its buttons.
    if (m_ended)
        m_ended();
}

void PrintPreviewView::showPage(int page)
{
    // A preview with no pages still counts as one page: Previous on page 1 asks for 0 and stays on
    // 1, and Next past the last stays on the last.
    const int count = std::max(1, m_preview->pageCount());
    page = std::clamp(page, 1, count);
    m_preview->setCurrentPage(page);
    // The page text is made one line: outer spaces are trimmed and newlines become dot separators.
    m_page->setText(PreviewPageText(page, count).trimmed().replace(QLatin1Char('\n'), QStringLiteral("  ·  ")));
}

} // namespace workstation
