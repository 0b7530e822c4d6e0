/*
 * Builds the About box as a single vertical column: a bold title label, a horizontal rule, a
 * heading, the dealer's six detail lines as selectable labels, and one OK button.
 */
#include "workstation/widgets/AboutDialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace workstation {

AboutDialog::AboutDialog(const settings::DealerDetails& dealer, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("About Velkarion"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>Velkarion Lite v2.0</b><br>Photo ID card production"), this);
    layout->addWidget(title);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addWidget(new QLabel(tr("Supplied and supported by:"), this));
    const QString lines[] = {dealer.companyName, dealer.address1, dealer.address2,
                             dealer.telFax, dealer.email, dealer.webPage};
    // The count of 6 matches the array above. The labels are named dealerLine1 to dealerLine6 in
    // array order, so the company name is dealerLine1 and the web page is dealerLine6.
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(lines[i], this);
        label->setObjectName(QStringLiteral("dealerLine%1").arg(i + 1));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Only accepted is connected because the box holds just OK. Escape still rejects through
    // QDialog's own handling.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace workstation
