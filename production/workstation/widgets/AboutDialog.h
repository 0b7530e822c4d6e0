#pragma once

#include "settings/ProgramSettings.h"

#include <QDialog>

namespace workstation {

// The About box: the program, its version and the dealer's six lines.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog(const settings::DealerDetails& dealer, QWidget* parent = nullptr);
};

} // namespace workstation
