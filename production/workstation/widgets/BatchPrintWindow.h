#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace workstation {

class BatchPrintRun;

// The modeless "Printing card" window of a batch print: the run's texts and
// Cancel. Stays above the production window.
class BatchPrintWindow : public QDialog {
    Q_OBJECT

public:
    BatchPrintWindow(BatchPrintRun& run, QWidget* parent);
    // A window whose Cancel calls cancel; its text set from outside.
    BatchPrintWindow(std::function<void()> cancel, QWidget* parent);
    QString text() const;
    void setText(const QString& text);

protected:
    void reject() override;   // Escape and the close box cancel as Cancel does

private:
    std::function<void()> m_cancel;
    QLabel* m_text;
};

} // namespace workstation
