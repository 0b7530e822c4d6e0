/*
 * Shows a modeless, always-on-top dialog with one centred text label and a Cancel button. The
 * run-based constructor delegates to the callback constructor, then ties the run's textChanged
 * signal to the label. Cancel, Escape and the close box all call the same callback, and none of
 * them hides the window.
 */
#include "workstation/widgets/BatchPrintWindow.h"

#include "workstation/BatchPrintRun.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace workstation {

BatchPrintWindow::BatchPrintWindow(BatchPrintRun& run, QWidget* parent)
    : BatchPrintWindow([&run] { run.cancel(); }, parent)
{
    // This connection comes after delegation because m_text exists only once the other constructor
    // has run.
    connect(&run, &BatchPrintRun::textChanged, m_text, &QLabel::setText);
}

BatchPrintWindow::BatchPrintWindow(std::function<void()> cancel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("batchPrintWindow"));
    setWindowTitle(tr("Printing card"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(BatchPrintWindowText(), this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setAlignment(Qt::AlignCenter);
    // The minimum size is 24 widths of "M" by four line heights.
    m_text->setMinimumSize(m_text->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 24,
                           m_text->fontMetrics().height() * 4);
    layout->addWidget(m_text);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(cancelButton, 0, Qt::AlignHCenter);
    connect(cancelButton, &QPushButton::clicked, this, [this] { m_cancel(); });
    // With a parent, the window is centred across the parent's top-level window and placed 40
    // pixels below its top. For example, an 800-wide frame at x=100 and a 300-wide window give
    // x=350. A window wider than the frame is clamped to the frame's left edge.
    if (parent) {
        const QRect frame = parent->window()->geometry();
        adjustSize();
        move(frame.left() + std::max(0, (frame.width() - width()) / 2), frame.top() + 40);
    }
}

QString BatchPrintWindow::text() const { return m_text->text(); }

void BatchPrintWindow::setText(const QString& text) { m_text->setText(text); }

// This replaces QDialog::reject, so Escape and the close box call the cancel callback without
// hiding the dialog.
void BatchPrintWindow::reject() { m_cancel(); }

} // namespace workstation
