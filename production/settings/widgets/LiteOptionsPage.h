#pragma once

#include "workstation/LiteOptions.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace printing {
class PrinterSelector;
}

namespace settings {

// The "Lite options" page: how the simple screen saves, the serial start
// and increment, the function-key macros and the printing layout. It edits
// the working copies of a LiteOptions; the sheet's OK stores them.
class LiteOptionsPage : public QWidget {
    Q_OBJECT

public:
    LiteOptionsPage(workstation::WorkstationSession& session, printing::PrinterSelector& printers,
                    QWidget* parent = nullptr);

    workstation::LiteOptions& options() { return m_options; }

private:
    QWidget* buildSaveGroup();
    QWidget* buildKeysGroup();
    QWidget* buildPrintGroup();
    void showMacro();
    void showPosition();
    void selectPrinter();

    workstation::WorkstationSession& m_session;
    printing::PrinterSelector& m_printers;
    workstation::LiteOptions m_options;
    bool m_busy = false;

    QCheckBox* m_saveAndPrint = nullptr;
    QCheckBox* m_saveOnly = nullptr;
    QCheckBox* m_ctrl = nullptr;
    QCheckBox* m_shift = nullptr;
    QComboBox* m_key = nullptr;
    QLineEdit* m_macro = nullptr;
    QSpinBox* m_position = nullptr;
    QComboBox* m_paperType = nullptr;
};

} // namespace settings
