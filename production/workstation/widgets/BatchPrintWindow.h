#pragma once

#include <QDialog>

class QLabel;

namespace workstation {

class BatchPrintRun;

// The modeless "Printing card" window of a batch print: the run's texts and
// Cancel. Stays above the production window.
class BatchPrintWindow : public QDialog {
    Q_OBJECT

public:
    BatchPrintWindow(BatchPrintRun& run, QWidget* parent);
    QString text() const;

protected:
    void reject() override;   // Escape and the close box cancel as Cancel does

private:
    BatchPrintRun& m_run;
    QLabel* m_text;
};

} // namespace workstation
