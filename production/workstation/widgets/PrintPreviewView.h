#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;

namespace workstation {

class WorkstationSession;

// The print preview: the card in hand on the page as the next card would
// print, one page at a time, and Close back to the screen it came from.
class PrintPreviewView : public QWidget {
    Q_OBJECT

public:
    PrintPreviewView(WorkstationSession& session, std::function<void()> closed, QWidget* parent = nullptr);
    ~PrintPreviewView() override;

    int pageCount() const;
    QString pageText() const;

private:
    void paintPages(QPrinter* printer);
    void showPage(int page);

    WorkstationSession& m_session;
    std::function<void()> m_closed;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview;
    QLabel* m_page;
};

} // namespace workstation
