#pragma once

#include <QDialog>

namespace workstation {
class WorkstationSession;
}

namespace settings {

// "Current settings": the card loaded with its cameras, and the serial start
// and increment, taken on OK.
class CurrentSettingsDialog : public QDialog {
    Q_OBJECT

public:
    CurrentSettingsDialog(workstation::WorkstationSession& session, QWidget* parent = nullptr);
};

} // namespace settings
