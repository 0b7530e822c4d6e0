#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace printing {
class PrinterSelector;
}

namespace workstation {

class WorkstationSession;

// The print preview: the card in hand on the page as the next card would
// print, one page at a time. Print prints the card on the session's printer
// (printers is asked when none is chosen); Print and Close both end the
// preview through ended, which takes the frame back where it came from.
class PrintPreviewView : public QWidget {
    Q_OBJECT

public:
    PrintPreviewView(WorkstationSession& session, printing::PrinterSelector* printers, std::function<void()> ended,
                     QWidget* parent = nullptr);
    ~PrintPreviewView() override;

    int pageCount() const;
    QString pageText() const;

private:
    void paintPages(QPrinter* printer);
    void showPage(int page);
    void print();
    void end();

    WorkstationSession& m_session;
    printing::PrinterSelector* m_printers;
    std::function<void()> m_ended;
    bool m_ending = false;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview;
    QLabel* m_page;
};

} // namespace workstation
